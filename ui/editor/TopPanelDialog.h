#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

/** A dialog of the top bar: a juce::AlertWindow with text fields and buttons, described
    as data so that what the user sees can be built, checked and answered on its own.

    show() builds the window, tied to no component, puts it into the modal state
    asynchronously with keyboard focus and places it over the window of the component it
    is given; it is deleted when dismissed. Escape answers 0.
*/
struct TopPanelDialog
{
    struct Field
    {
        juce::String name, label, text;
    };

    struct Button
    {
        juce::String text;
        int result = 0;
        juce::KeyPress shortcut;
        bool enabled = true;
    };

    /** The button's result (0 for Escape) and the texts of the fields when it was dismissed. */
    struct Answer
    {
        int result = 0;
        std::map<juce::String, juce::String> fields;

        juce::String field (const juce::String& name) const;
    };

    using AnswerCallback = std::function<void (const Answer&)>;

    juce::String title, message;
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::QuestionIcon;
    std::vector<Field> fields;
    std::vector<Button> buttons;

    /** The field that takes keyboard focus shortly after the dialog opens; empty for none. */
    juce::String focusField;

    /** How long after opening the focus field takes the keyboard focus. */
    static constexpr int focusDelayMs = 150;

    /** The window as show() puts it on the desktop (which needs a display). */
    std::unique_ptr<juce::AlertWindow> createWindow() const;

    /** Shows the dialog over the window that holds `over` (where juce::AlertWindow puts
        it when that is null); `onAnswer` runs on the message thread when it is dismissed. */
    static void show (const TopPanelDialog&, const juce::Component* over, AnswerCallback onAnswer);
};
