#pragma once

#include "ui/controls/DualHandleSlider.h"
#include "ui/controls/FittedText.h"
#include "ui/controls/ParameterWatcher.h"
#include "ui/controls/TextButtons.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** The sidechain range row: for each channel the band of the detector filter, a
    high-pass and a low-pass frequency, as one DualHandleSlider (A above B), and an "L"
    link button by which channel B follows channel A.

    The row writes its four parameters directly (host-notifying, outside gestures) when
    the user moves a thumb or the link copies, and follows them: a change made anywhere
    else moves the thumbs and writes nothing back. The link button's double click resets
    the four as one undo step.

    Building the row writes nothing: it starts linked only when A's and B's bands already
    agree. The stored link ("scFilterLink") is applied by the owner, with setLinked for a
    user's link and showLinked after a replacement of the whole state.
*/
class DualHandleFilterRow : public juce::Component
{
public:
    DualHandleFilterRow (const juce::String& label, juce::AudioProcessorValueTreeState&,
                         const juce::String& highPassIdA, const juce::String& lowPassIdA,
                         const juce::String& highPassIdB, const juce::String& lowPassIdB);
    ~DualHandleFilterRow() override;

    /** Called at the end of every setLinked and showLinked with the new state. */
    std::function<void (bool)> onLinkChanged;

    const juce::String label;
    DualHandleSlider sliderA, sliderB; // channel A above; B hidden while linked
    DoubleClickTextButton linkButton { "L" };

    /** Channel B follows channel A; read it, change it through setLinked or showLinked. */
    bool linked = true;

    /** Channel B's band remembered when linking, restored when unlinking. */
    float savedBLow = 0.0f, savedBHigh = 0.0f;

    /** The user's link: on saves B's band and copies A's band to B; off restores B's
        saved band. The copies are host-notifying writes outside gestures. */
    void setLinked (bool on);

    /** Re-applies a link after the whole state was replaced, without an edit: sets the
        link state, the toggle and B's visibility, and takes B's current band as its saved
        band; writes nothing. */
    void showLinked (bool on);

    /** True when B's band equals A's (what linking would copy is already in B). */
    bool channelsAgree() const;

    /** The label as paint() draws it, beside channel A's slider: its box in the row and its
        font, shrunk where the design's 25.5 px do not fit the row. */
    FittedText labelText() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct Band
    {
        juce::RangedAudioParameter* highPass = nullptr;
        juce::RangedAudioParameter* lowPass = nullptr;
    };

    void copyBand (DualHandleSlider& from, DualHandleSlider& to);
    void resetToDefaults();
    void refreshFromParameters();
    static void write (juce::RangedAudioParameter*, double plainValue);
    static double plainOr (const juce::RangedAudioParameter*, double fallback);
    static double defaultOf (const juce::RangedAudioParameter&);

    juce::AudioProcessorValueTreeState& parameterTree;
    Band bandA, bandB;
    bool syncing = false; // set while the row copies one slider to the other
    std::unique_ptr<ParameterWatcher> watcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualHandleFilterRow)
};
