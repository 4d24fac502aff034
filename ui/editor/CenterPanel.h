#pragma once

#include "ui/controls/ClearHoldButton.h"
#include "ui/controls/DelayReadout.h"
#include "ui/controls/LockButton.h"
#include "ui/controls/ModeButton.h"
#include "ui/controls/SafeParameterAttachments.h"
#include "ui/controls/TextButtons.h"
#include "ui/controls/ComponentImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class PulsotropeProcessor;

/** The narrow column between the onset-side and the echo-side panels: the two delay
    readouts, the FAFO/SANE mode button with its slowly alternating hint, Clear/Hold and
    Lock (FAFO only), the maker-initials logo (FAFO only) that dims on every onset of
    channel A, "Link All", "Reset", and the credit and version lines at the bottom.

    Positions scale with the height against a design height of 802; widths follow the
    width. The panel wires Clear to the processor's clear request and the mode button to
    "fafoMode"; the editor wires the mode button's and "Link All"'s clicks and onReset.
*/
class CenterPanel : public juce::Component,
                    public juce::Timer
{
public:
    explicit CenterPanel (PulsotropeProcessor&);
    ~CenterPanel() override;

    /** Run by every click on "Reset"; set by the editor. */
    std::function<void()> onReset;

    DelayReadout readoutA { "A" }, readoutB { "B" };
    ModeButton modeButton;
    ClearHoldButton clearButton;
    DoubleClickTextButton linkAllButton { "Link All" };
    LockButton lockButton;
    juce::TextButton resetButton { "Reset" };

    /** Shows (FAFO) or hides (SANE) Clear/Hold, Lock and the logo, puts the mode button's
        text on the mode at once, and lays the panel out again. */
    void showFafoControls (bool on);

    /** The colour the panel lies on. When it is opaque, the panel paints it into its
        rounded corners too, so that it can count as opaque (the editor sets it). */
    juce::Colour backdrop;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Every 33 ms: the logo's dimming and the mode button's hint cycle. */
    void timerCallback() override;

    const juce::ImageComponent& getInitialsLogo() const noexcept { return initialsLogo; }

private:
    std::unique_ptr<SafeButtonAttachment> modeAttachment; // null without a "fafoMode" parameter
    CachedImageComponent initialsLogo; // scaled once, not on every step of its dimming
    const std::atomic<int>* onsetCounter; // channel A's, owned by the processor
    int lastOnsetCount = 0;
    float logoFlash = 0.0f;               // 1 right after an onset, decaying

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CenterPanel)
};
