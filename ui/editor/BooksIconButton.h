#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button that draws a small row of books instead of its text: the books emoji of
    its label lies outside every embedded face. The text stays the button's name and
    accessible title. */
class BooksIconButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The icon as a path in a 16 x 16 box. */
    static juce::Path createIcon();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BooksIconButton)
};
