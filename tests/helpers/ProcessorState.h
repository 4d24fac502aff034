#pragma once

// Helpers for tests that work on a PulsotropeProcessor's parameters, state and bank.

#include "processor/PulsotropeProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <string_view>

namespace pulsotrope::testing
{
inline juce::RangedAudioParameter& parameter (PulsotropeProcessor& processor, const juce::String& id)
{
    auto* p = processor.apvts.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

/** The parameter's plain value, as the audio thread reads it. */
inline float plain (PulsotropeProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

/** Sets a plain value the way a host or a control does (notifying the host). */
inline void setPlain (PulsotropeProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

/** A complete change gesture, as a control makes one. */
inline void dragTo (PulsotropeProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.beginChangeGesture();
    p.setValueNotifyingHost (p.convertTo0to1 (value));
    p.endChangeGesture();
}

inline juce::String idOf (juce::AudioProcessorParameter* p)
{
    return dynamic_cast<juce::AudioProcessorParameterWithID&> (*p).paramID;
}

/** Every parameter's plain value by identifier. */
inline std::map<juce::String, float> allValues (PulsotropeProcessor& processor)
{
    std::map<juce::String, float> values;

    for (auto* p : processor.getParameters())
        values[idOf (p)] = plain (processor, idOf (p));

    return values;
}

/** Gives every parameter a random legal value. */
inline void randomiseParameters (PulsotropeProcessor& processor, juce::int64 seed)
{
    juce::Random random (seed);

    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (random.nextFloat());
}

/** How far two plain values of a parameter may differ after a trip through text: a
    millionth of its range. */
inline float tolerance (PulsotropeProcessor& processor, const juce::String& id)
{
    const auto& range = parameter (processor, id).getNormalisableRange();
    return 1.0e-6f * (range.end - range.start);
}

inline juce::MemoryBlock stateOf (PulsotropeProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restore (PulsotropeProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

/** A state block around arbitrary text, the way JUCE frames XML state. The text is given
    as bytes, which need not be well-formed UTF-8. */
inline juce::MemoryBlock stateBlockWithBytes (std::string_view text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return block;
}

inline juce::MemoryBlock stateBlockWithText (const juce::String& text)
{
    return stateBlockWithBytes (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

/** The XML text inside a state block. */
inline juce::String textOfState (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    return juce::String::fromUTF8 (bytes + 8, (int) block.getSize() - 9);
}

/** The value of a "PARAM" child, or a void var when there is none. */
inline juce::var storedValue (const juce::ValueTree& state, const juce::String& id)
{
    for (const auto& child : state)
        if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
            return child.getProperty ("value");

    return {};
}

inline bool holdsParam (const juce::ValueTree& state, const juce::String& id)
{
    for (const auto& child : state)
        if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
            return true;

    return false;
}

/** Counts the change messages a broadcaster delivers; JUCE coalesces messages sent
    before the next delivery into one. */
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (PulsotropeProcessor& p) : processor (p) { processor.addChangeListener (this); }
    ~ChangeCounter() override { processor.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    /** Delivers what is pending and returns how many deliveries there were since the
        last call. */
    int take()
    {
        processor.dispatchPendingMessages();
        const auto result = count;
        count = 0;
        return result;
    }

    PulsotropeProcessor& processor;
    int count = 0;
};
} // namespace pulsotrope::testing
