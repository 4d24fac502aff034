#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Reading and writing on/off parameters of the tree from the editor's controls. */
namespace SwitchParameters
{
/** True when the parameter exists and its raw value is above 0.5. */
bool isOn (const juce::AudioProcessorValueTreeState&, const juce::String& parameterId);

/** Writes 1 or 0 through the host-notifying setter, outside any change gesture, so the
    write records no undo step; does nothing when the tree lacks the parameter. */
void write (juce::AudioProcessorValueTreeState&, const juce::String& parameterId, bool on);
} // namespace SwitchParameters
