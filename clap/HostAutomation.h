#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace pulsotrope::clap
{
/** Values the host sends on the audio thread (in process(), or a flush while active),
    applied there without a lock or an allocation, and announced on the main thread.

    JUCE's setValueNotifyingHost would call the parameter's listeners at once, under the
    parameter's listener lock, and the parameter tree's adapter would take a lock of its
    own. Instead, on the audio thread the parameter takes the value and the tree's raw
    value (which processBlock reads) follows it at once; a flag per parameter notes the
    change. On the main thread deliverPending() writes the value into the tree, so that
    a saved state holds it, and calls the parameter's listeners (the editor's
    attachments and watchers, the wrapper itself) with it.

    The tree's adapter never sees these changes, because its raw value is already the
    new one by then: listeners of the tree itself (AudioProcessorValueTreeState::Listener)
    do not hear host automation through this path, the parameter's own listeners do. */
class HostAutomation
{
public:
    /** `tree` holds the parameters' raw values and state, or is null when the processor
        keeps its parameters without one (then only the parameters are set). */
    HostAutomation (juce::AudioProcessor&, juce::AudioProcessorValueTreeState* tree);

    /** Any thread the host processes on; lock-free and allocation-free. */
    void apply (int parameterIndex, float normalisedValue) noexcept;

    /** Main thread. Tells the tree and the listeners of every parameter applied since the
        last delivery about its current value. */
    void deliverPending();

    bool hasPending() const noexcept { return anyPending.load (std::memory_order_acquire); }

private:
    struct Parameter
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::RangedAudioParameter* ranged = nullptr;
        std::atomic<float>* raw = nullptr; // the tree's value processBlock reads
        juce::String id;
        juce::ValueTree child;             // the tree's entry, looked up again when replaced
    };

    void deliver (Parameter&);
    juce::ValueTree findChild (const Parameter&) const;

    juce::AudioProcessorValueTreeState* const tree;
    std::vector<Parameter> parameters;
    std::unique_ptr<std::atomic<bool>[]> pending;
    std::atomic<bool> anyPending { false };

    JUCE_DECLARE_NON_COPYABLE (HostAutomation)
};
} // namespace pulsotrope::clap
