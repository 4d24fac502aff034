// The plug-in state the host keeps in its project: the parameter tree with its schema
// version and a copy of the preset bank, as XML inside JUCE's binary wrapper.

#include "processor/PulsotropeProcessor.h"

#include "processor/state/ExternalXml.h"
#include "processor/state/StateTrees.h"
#include "processor/state/StateXmlFilter.h"

namespace
{
constexpr juce::uint32 stateMagicNumber = 0x21324356;
constexpr int currentSchemaVersion = 4;

const juce::Identifier schemaVersionProperty ("schemaVersion");
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");
const juce::Identifier bankType ("PresetBank");

/** The parameter tree inside a state block (magic number, 32-bit length, UTF-8 text), with
    only the parts a restore uses (filterStateXml), or an invalid tree. Blocks longer than
    any real state are refused before the text is looked at. */
juce::ValueTree readStateTree (const void* data, int sizeInBytes, const juce::StringArray& parameterIds)
{
    if (data == nullptr || sizeInBytes <= 8 || (size_t) sizeInBytes > PulsotropeProcessor::MAX_STATE_BLOCK_BYTES
        || juce::ByteOrder::littleEndianInt (data) != stateMagicNumber)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto textBytes = juce::jmin (length, sizeInBytes - 8);

    if ((size_t) textBytes > maxExternalXmlBytes)
        return {};

    const auto gated = OutsideText::fromUtf8 (text, (size_t) textBytes);

    if (! gated.has_value())
        return {};

    const auto kept = filterStateXml (gated->c_str(), parameterIds, maxStateXmlDepth);
    return kept.has_value() ? treeOfKeptStateXml (*kept) : juce::ValueTree();
}

int schemaVersionOf (const juce::ValueTree& state)
{
    return (int) state.getProperty (schemaVersionProperty, 0);
}

template <typename Function>
void forEachParam (juce::ValueTree& state, std::initializer_list<const char*> ids, Function&& function)
{
    for (auto child : state)
    {
        if (! child.hasType (paramType))
            continue;

        const auto childId = child.getProperty (idProperty).toString();

        for (const auto* id : ids)
            if (childId == id)
                if (const auto value = readStoredNumber (child.getProperty (valueProperty)))
                    function (child, *value);
    }
}

/** Versions 0 and 1 stored the fixed glide and throw times four times larger. */
void migrateToSchema2 (juce::ValueTree& state)
{
    if (schemaVersionOf (state) > 1)
        return;

    using P = PulsotropeProcessor;
    forEachParam (state, { P::PID_SLEW_MS_A, P::PID_SLEW_MS_B, P::PID_THROW_MS_A, P::PID_THROW_MS_B },
                  [] (juce::ValueTree& param, float value) { param.setProperty (valueProperty, value * 0.25f, nullptr); });

    state.setProperty (schemaVersionProperty, 2, nullptr);
}

/** Versions 0 to 2 stored the glide and throw fractions as indices into a list of 13. */
void migrateToSchema3 (juce::ValueTree& state)
{
    if (schemaVersionOf (state) > 2)
        return;

    static constexpr int oldToNew[13] = { 0, 5, 6, 7, 8, 9, 10, 11, 11, 12, 13, 13, 14 };

    using P = PulsotropeProcessor;
    forEachParam (state, { P::PID_SLEW_FRACTION_A, P::PID_SLEW_FRACTION_B, P::PID_THROW_FRACTION_A, P::PID_THROW_FRACTION_B },
                  [] (juce::ValueTree& param, float value)
                  {
                      if (value > -1.0f && value < 13.0f)
                          param.setProperty (valueProperty, oldToNew[(int) value], nullptr);
                  });

    state.setProperty (schemaVersionProperty, 3, nullptr);
}
} // namespace

void PulsotropeProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();

    // A restored state or a loaded slot can bring banks of its own into the parameter
    // tree; only the live bank may follow, or a restore would take a stale one first.
    for (auto stale = state.getChildWithName (bankType); stale.isValid(); stale = state.getChildWithName (bankType))
        state.removeChild (stale, nullptr);

    {
        const juce::ScopedLock lock (presetBankLock);
        state.appendChild (presetBank.createCopy(), nullptr);
    }

    state.setProperty (schemaVersionProperty, currentSchemaVersion, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

juce::StringArray PulsotropeProcessor::getParameterIds() const
{
    juce::StringArray parameterIds;

    for (auto* parameter : getParameters())
        parameterIds.add (dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID);

    return parameterIds;
}

namespace
{
/** What a host state keeps of a document from a file or the clipboard, or an invalid tree. */
juce::ValueTree readExchangedDocument (const OutsideText& text, StateDocument document, const juce::StringArray& parameterIds)
{
    if (! passesExternalXmlChecks (text))
        return {};

    const auto kept = filterStateXml (text.c_str(), parameterIds, maxExchangedXmlDepth, document);
    return kept.has_value() ? treeOfKeptStateXml (*kept) : juce::ValueTree();
}
} // namespace

juce::ValueTree PulsotropeProcessor::readExchangedSlot (const OutsideText& text) const
{
    return readExchangedDocument (text, StateDocument::presetSlot, getParameterIds());
}

juce::ValueTree PulsotropeProcessor::readExchangedBank (const OutsideText& text) const
{
    return readExchangedDocument (text, StateDocument::presetBank, getParameterIds());
}

void PulsotropeProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreStateInformation (data, sizeInBytes);
}

bool PulsotropeProcessor::restoreStateInformation (const void* data, int sizeInBytes)
{
    auto state = readStateTree (data, sizeInBytes, getParameterIds());

    if (! state.isValid())
        return false;

    auto bank = state.getChildWithName (bankType);

    if (bank.isValid())
    {
        state.removeChild (bank, nullptr);

        if (! bank.hasProperty ("currentSlot"))
            bank.setProperty ("currentSlot", 0, nullptr);

        for (const auto& slot : bank)
            if (slot.hasType ("Slot") && slot.getNumChildren() > 0)
                stripParamsFromState (slot.getChild (0), { PID_BYPASS });
    }

    migrateToSchema2 (state);
    migrateToSchema3 (state);

    const ScopedStateReplacement replacing (*this);

    if (bank.isValid())
    {
        const juce::ScopedLock lock (presetBankLock);
        presetBank.copyPropertiesAndChildrenFrom (bank, nullptr);
    }

    apvts.replaceState (completeParameterState (std::move (state)));

    captureCleanSnapshot();
    sendChangeMessage();
    return true;
}
