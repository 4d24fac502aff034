#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The centre panel's mode button: "This is " and the current mode word ("FAFO" or
    "SANE"), cross-faded by hintFade into the hint "Click for " and the other word.

    Its owners write the three members; the paint reads isFafo and hintFade.
*/
class ModeButton : public juce::TextButton
{
public:
    ModeButton();

    bool isFafo = false;     // true: FAFO, false: SANE
    float hintPhase = 0.0f;  // seconds into the hint cycle, kept here for its driver
    float hintFade = 0.0f;   // 0: mode text only .. 1: hint text only

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeButton)
};
