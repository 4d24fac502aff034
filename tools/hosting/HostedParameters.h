#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace pulsotrope::hosting
{
/** Finds a plug-in's parameter by the identifier the plug-in declared for it
    ("feedbackA"), or returns null. A format that reports identifiers is matched directly.
    VST3 and CLAP show a host only a number per parameter: JUCE's VST3 client and our CLAP
    wrapper make it from the hash of the identifier with the top bit cleared, so that
    number is matched as well. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& identifier);

/** A value typed in a parameter's own units, turned into the parameter's normalised value. */
struct TypedValue
{
    float normalised = 0.0f;
    juce::String shownAs;   // the parameter's own text for the value it will take
    juce::String error;     // empty when the value is valid

    explicit operator bool() const noexcept { return error.isEmpty(); }
};

/** Converts `typed` through the parameter's own text conversion, as a host's generic
    editor does when a user types a value. Continuous and whole-number parameters take a
    number within the range the parameter shows at its two ends ("0.6"); switches and
    choices take one of their texts or its index ("MIDI" or "2", "on" or "1"). Anything
    else, or a number outside the range, gives an error that says what would be valid. */
TypedValue normalisedValueFor (const juce::AudioProcessorParameter& parameter, const juce::String& typed);
} // namespace pulsotrope::hosting
