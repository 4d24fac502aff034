#pragma once

// Helpers shared by the processor's state, preset and undo code for working on parameter
// state trees ("PulsotropeParams" with one "PARAM" child per parameter).

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <initializer_list>
#include <optional>
#include <string_view>

/** The type of the parameter tree and of the parameter state every slot holds. */
inline constexpr const char* PARAMETER_STATE_TYPE = "PulsotropeParams";

/** Removes, in place, every direct "PARAM" child whose "id" is one of `ids`. */
void stripParamsFromState (juce::ValueTree tree, std::initializer_list<juce::StringRef> ids);

/** The first direct "PARAM" child of `state` whose "id" is `id`, or an invalid tree. */
juce::ValueTree findParamChild (const juce::ValueTree& state, juce::StringRef id);

/** A stored number as a float, or nothing when it is absent, not a number written in
    full ("0.5", "-1", "1e3") or not finite. Unreadable values count as missing. */
std::optional<float> readStoredNumber (const juce::var& value);

/** A number written in full, as readStoredNumber reads a text, but without white space
    around it. */
std::optional<float> readNumberText (std::string_view text);

/** Whether a "PARAM" child can be applied: it has no "value" (the parameter then takes
    its layout default) or a readable one. */
bool hasUsableValue (const juce::ValueTree& paramChild);

/** A new "PARAM" child of parameter `id` holding `value`. */
juce::ValueTree makeParamChild (juce::StringRef id, float value);

/** Sets the "value" of parameter `id` in `state`, adding its "PARAM" child if needed. */
void setParamValue (juce::ValueTree state, juce::StringRef id, float value);

/** Raises an atomic flag for its lifetime (exchanged, so other threads see it at once). */
class ScopedAtomicFlag
{
public:
    explicit ScopedAtomicFlag (std::atomic<bool>& flagToRaise) : flag (flagToRaise) { flag.exchange (true); }
    ~ScopedAtomicFlag() { flag.exchange (false); }

private:
    std::atomic<bool>& flag;

    JUCE_DECLARE_NON_COPYABLE (ScopedAtomicFlag)
};
