#pragma once

// The faces an open editor's text is drawn in: what JUCE resolves the fonts of its text
// boxes and of its look-and-feel's menus and message boxes to.

#include "ui/editor/PulsotropeEditor.h"

#include <gtest/gtest.h>

namespace pulsotrope::testing
{
inline juce::String faceOf (const juce::Font& font)
{
    return font.getTypefacePtr()->getName();
}

template <typename ChildType>
ChildType* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<ChildType*> (child))
            return found;

    return nullptr;
}

inline void forEachDescendant (juce::Component& parent, const std::function<void (juce::Component&)>& visit)
{
    for (auto* child : parent.getChildren())
    {
        visit (*child);
        forEachDescendant (*child, visit);
    }
}

/** Every font that regular and bold text of the editor takes resolves to the embedded
    Averia face: the slot selector's, the popup menus', the message boxes' and every
    text box's. */
inline void expectAveriaEverywhere (PulsotropeEditor& editor)
{
    auto& lookAndFeel = editor.lookAndFeel;
    ASSERT_NE (lookAndFeel.averiaTypeface, nullptr);
    const auto averia = lookAndFeel.averiaTypeface->getName();

    auto* selector = findChild<juce::ComboBox> (editor.topPanel);
    ASSERT_NE (selector, nullptr);
    auto* selectorText = findChild<juce::Label> (*selector);
    ASSERT_NE (selectorText, nullptr);

    struct Case
    {
        const char* what;
        juce::Font font;
    };

    const Case cases[] = {
        { "the slot selector's text", selectorText->getFont() },
        { "the slot selector's font", lookAndFeel.getComboBoxFont (*selector) },
        { "the popup menus' font", lookAndFeel.getPopupMenuFont() },
        { "the message boxes' message font", lookAndFeel.getAlertWindowMessageFont() },
        { "the message boxes' field font", lookAndFeel.getAlertWindowFont() },
        { "the message boxes' title font", lookAndFeel.getAlertWindowTitleFont() },
        { "a plain default font", juce::Font() },
        { "a plain font", juce::Font (15.0f) },
        { "a bold font", juce::Font (15.0f, juce::Font::bold) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (faceOf (c.font), averia) << c.what;

    forEachDescendant (editor, [&] (juce::Component& c)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&c))
        {
            EXPECT_EQ (faceOf (label->getFont()), averia) << "the text box \"" << label->getText() << "\"";
        }
    });
}
} // namespace pulsotrope::testing
