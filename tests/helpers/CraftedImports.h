#pragma once

// Preset and bank documents as a user may import them: real ones made from the factory
// bank, and crafted ones that carry many attributes no slot has.

#include "processor/PulsotropeProcessor.h"

#include <juce_core/juce_core.h>

namespace pulsotrope::testing
{
/** The element of a preset document that carries the crafted attributes. */
enum class AttributeHolder
{
    slot,           ///< the document's root
    parameterState, ///< the slot's parameter state
    param,          ///< a parameter's element
    unknownElement  ///< an element in the parameter state that names nothing
};

inline const char* describe (AttributeHolder holder)
{
    switch (holder)
    {
        case AttributeHolder::slot:           return "on Slot";
        case AttributeHolder::parameterState: return "on PulsotropeParams";
        case AttributeHolder::param:          return "on PARAM";
        case AttributeHolder::unknownElement: return "on an unknown element";
    }

    return "";
}

/** `count` empty attributes, each of its own name. */
inline juce::String emptyAttributes (int count)
{
    juce::MemoryOutputStream text;

    for (int i = 0; i < count; ++i)
        text << " a" << i << "=\"\"";

    return text.toUTF8();
}

/** A slot element, without its end tag's newline, holding one real value, with `count`
    empty attributes on `holder`. */
inline juce::String slotWithAttributes (AttributeHolder holder, int count, const juce::String& slotAttributes = "name=\"large\"")
{
    const auto on = [holder, count] (AttributeHolder h) { return h == holder ? emptyAttributes (count) : juce::String(); };

    return "<Slot " + slotAttributes + on (AttributeHolder::slot) + ">"
         + "<PulsotropeParams schemaVersion=\"4\"" + on (AttributeHolder::parameterState) + ">"
         + "<PARAM id=\"feedbackA\" value=\"0.5\"" + on (AttributeHolder::param) + "/>"
         + "<u" + on (AttributeHolder::unknownElement) + "/>"
         + "</PulsotropeParams></Slot>";
}

inline juce::String presetWithAttributes (AttributeHolder holder, int count)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + slotWithAttributes (holder, count);
}

/** A bank whose first slot carries `count` empty attributes, followed by a real slot. */
inline juce::String bankWithAttributes (int count)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PresetBank currentSlot=\"0\">"
         + slotWithAttributes (AttributeHolder::slot, count, "index=\"1\" name=\"large\"")
         + slotWithAttributes (AttributeHolder::slot, 0, "index=\"2\" name=\"small\"")
         + "</PresetBank>";
}

/** Every slot of `processor`'s bank as a bank file holds them. */
inline juce::String bankDocumentOf (const PulsotropeProcessor& processor)
{
    juce::ValueTree bank ("PresetBank");

    for (int slot = 1; slot <= PulsotropeProcessor::LAST_SLOT; ++slot)
        if (const auto stored = processor.findSlotChild (slot); stored.isValid())
            bank.appendChild (stored.createCopy(), nullptr);

    return bank.toXmlString();
}
} // namespace pulsotrope::testing
