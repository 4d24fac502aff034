/*
 * Counts, per parameter ID, the value-change notifications and the gesture begins and ends that
 * the watched parameters send to their listeners. The constructor adds itself as a listener to
 * each matching parameter, and the destructor removes it from the same list, so an instance must
 * not outlive the processor. Tests read writesTo, totalWrites and the two gesture counters, and
 * call clear between cases.
 */
#pragma once

// Records what controls do to parameters: every host-notifying write and every gesture,
// on the thread that made them.

#include "processor/PulsotropeProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace pulsotrope::testing
{
class ParameterActivity : private juce::AudioProcessorParameter::Listener
{
public:
    /** Watches the given parameters, or every parameter when `ids` is empty. */
    explicit ParameterActivity (PulsotropeProcessor& processor, const juce::StringArray& ids = {})
    {
        for (auto* p : processor.getParameters())
        {
            // Only parameters with an ID can be keyed in writes, so the others are skipped even
            // when ids is empty.
            auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);

            if (withId != nullptr && (ids.isEmpty() || ids.contains (withId->paramID)))
            {
                p->addListener (this);
                watched.push_back (withId);
            }
        }
    }

    ~ParameterActivity() override
    {
        for (auto* p : watched)
            p->removeListener (this);
    }

    int writesTo (const juce::String& id) const
    {
        const auto found = writes.find (id);
        return found != writes.end() ? found->second : 0;
    }

    int totalWrites() const
    {
        int total = 0;
        for (const auto& entry : writes)
            total += entry.second;
        return total;
    }

    void clear()
    {
        writes.clear();
        gesturesBegun = gesturesEnded = 0;
    }

    int gesturesBegun = 0, gesturesEnded = 0;

private:
    // Counts by ID rather than by index, and an index missing from watched would be counted under
    // an empty string.
    void parameterValueChanged (int index, float) override { ++writes[idOf (index)]; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? gesturesBegun : gesturesEnded); }

    juce::String idOf (int index) const
    {
        for (auto* p : watched)
            if (p->getParameterIndex() == index)
                return p->paramID;
        return {};
    }

    std::vector<juce::AudioProcessorParameterWithID*> watched;
    std::map<juce::String, int> writes;
};
} // namespace pulsotrope::testing
