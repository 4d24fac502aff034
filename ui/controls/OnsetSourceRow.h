#pragma once

#include "ui/controls/ParameterWatcher.h"
#include "ui/controls/SafeParameterAttachments.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The onset source row: radio buttons "Main", "Ext SC" and "MIDI" over the choice
    parameter of where both channels' onset detectors listen (0, 1, 2), and the "SC Mon"
    toggle bound to the sidechain monitor switch.

    A source click writes the choice host-notifying, outside any gesture; an "SC Mon"
    click is one complete gesture. The row follows the choice from any thread and reports
    every source change to its owner on the message thread.
*/
class OnsetSourceRow : public juce::Component
{
public:
    static constexpr int sourceRadioGroup = 20547;

    OnsetSourceRow (juce::AudioProcessorValueTreeState&, const juce::String& sourceId, const juce::String& monitorId);
    ~OnsetSourceRow() override;

    /** Called with the new source (0, 1, 2) after a click on a source button and after
        every change of the source parameter. */
    std::function<void (int)> onSourceChanged;

    juce::TextButton mainButton { "Main" }, extScButton { "Ext SC" }, midiButton { "MIDI" }, monitorButton { "SC Mon" };

    /** The source shown last, 0..2. */
    int currentSource = 0;

    /** True while onSourceChanged runs for a change that came with a replacement of the
        processor's whole state (slot load, reset, undo, redo, host restore): no edit, so
        the owner must not force other values because of it. */
    bool isDeliveringStateReplacement() const noexcept { return deliveringReplacement; }

    void resized() override;

private:
    void pickSource (int source);
    void showSource (int source);
    void followSourceParameter (ParameterWatcher::Changes);

    juce::AudioProcessorValueTreeState& tree;
    const juce::String sourceId;
    std::unique_ptr<SafeButtonAttachment> monitorAttachment; // null without the monitor parameter
    std::unique_ptr<ParameterWatcher> sourceWatcher;
    bool deliveringReplacement = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnsetSourceRow)
};
