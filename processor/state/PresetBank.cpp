// The preset bank: slots 1 to 127 stored in `presetBank`, the built-in slot 0, loading
// and saving, and the exchange form of one slot (preset files and clipboard text).

#include "processor/PulsotropeProcessor.h"

#include "processor/state/ExternalFiles.h"
#include "processor/state/ExternalXml.h"
#include "processor/state/StateTrees.h"

#include <PulsotropeResources.h>

#include <functional>

namespace
{
using P = PulsotropeProcessor;
using SlotLookup = std::function<juce::ValueTree (int)>;

const juce::Identifier bankType ("PresetBank");
const juce::Identifier slotType ("Slot");
const juce::Identifier indexProperty ("index");
const juce::Identifier nameProperty ("name");
const juce::Identifier frozenDelayAProperty ("frozenDelMsA");
const juce::Identifier frozenDelayBProperty ("frozenDelMsB");
const juce::Identifier currentSlotProperty ("currentSlot");
const juce::Identifier valueProperty ("value");

// The delay lines hold ten seconds: no stored frozen delay can be longer.
constexpr float longestFrozenDelayMs = 10000.0f;

bool isStoredSlotNumber (int slot) { return slot >= 1 && slot <= P::LAST_SLOT; }

juce::String newSlotName (int slot) { return "Slot " + juce::String (slot); }

/** Removes slot `slot` from `bank` before it is written anew. A bank taken over from a
    host state or a file may hold a number more than once, and as the lookup finds only
    the first, every one goes: otherwise an older one would hide the slot just written. */
void removeStoredSlot (juce::ValueTree& bank, int slot, const SlotLookup& find)
{
    for (auto stored = find (slot); bank.indexOf (stored) >= 0; stored = find (slot))
        bank.removeChild (stored, nullptr);
}

/** The exchange form of a slot: a copy of the "Slot" element whose parameter state lacks
    bypass, send mode and the gains, filters and links the receiving instance keeps. */
juce::ValueTree buildSlotSnapshot (int slot, juce::AudioProcessorValueTreeState& parameters, const SlotLookup& find)
{
    if (slot < 0 || slot > P::LAST_SLOT)
        return {};

    juce::ValueTree snapshot;

    if (slot == 0)
    {
        snapshot = juce::ValueTree (slotType);
        snapshot.setProperty (indexProperty, 0, nullptr);
        snapshot.setProperty (nameProperty, P::SLOT_ZERO_NAME, nullptr);

        auto state = parameters.copyState();

        for (auto child : state)
            if (child.hasType ("PARAM"))
                if (auto* parameter = parameters.getParameter (child.getProperty ("id").toString()))
                    child.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);

        snapshot.appendChild (state, nullptr);
    }
    else
    {
        const auto stored = find (slot);

        if (! stored.isValid())
            return {};

        snapshot = stored.createCopy();
    }

    if (snapshot.getNumChildren() > 0)
        stripParamsFromState (snapshot.getChild (0),
                              { P::PID_BYPASS, P::PID_SEND_MODE, P::PID_IN_GAIN_A, P::PID_IN_GAIN_B,
                                P::PID_SC_GAIN_A, P::PID_SC_GAIN_B, P::PID_SC_HP_A, P::PID_SC_LP_A,
                                P::PID_SC_HP_B, P::PID_SC_LP_B, P::PID_DRY_GAIN_A, P::PID_DRY_GAIN_B,
                                P::PID_WET_GAIN_A, P::PID_WET_GAIN_B, P::PID_DRY_GAIN_LINK, P::PID_WET_GAIN_LINK });

    return snapshot;
}

/** Stores an exchange-form slot as slot `slot` of `bank`. Only its name and what a state
    keeps of its parameter state (`parameters`) are taken over; anything that is not a
    slot with a parameter state is refused and leaves the bank as it was. */
bool writeSlotFromValueTree (int slot, const juce::ValueTree& source, const juce::ValueTree& parameters,
                             juce::ValueTree& bank, const SlotLookup& find)
{
    if (! isStoredSlotNumber (slot) || ! source.isValid() || ! source.hasType (slotType) || ! parameters.isValid())
        return false;

    removeStoredSlot (bank, slot, find);

    juce::ValueTree written (slotType);
    written.setProperty (indexProperty, slot, nullptr);
    written.setProperty (nameProperty,
                         source.hasProperty (nameProperty) ? source.getProperty (nameProperty).toString() : newSlotName (slot),
                         nullptr);
    written.appendChild (parameters, nullptr);
    bank.appendChild (written, nullptr);
    return true;
}

/** Stores what a state keeps of a preset document (readExchangedSlot) as slot `slot`. */
bool importSlot (PulsotropeProcessor& processor, int slot, const juce::ValueTree& source)
{
    const auto parameters = source.getChild (0).hasType (PARAMETER_STATE_TYPE) ? source.getChild (0) : juce::ValueTree();
    bool written = false;

    {
        const juce::ScopedLock lock (processor.presetBankLock);
        written = writeSlotFromValueTree (slot, source, parameters, processor.presetBank,
                                          [&processor] (int n) { return processor.findSlotChild (n); });
    }

    if (written)
        processor.sendBankChangeMessage();

    return written;
}

/** Old slots have fixed fade and swell times only. Fixed times at the minimum become the
    smallest fractions; any other fixed times switch relative mode off so that they apply. */
void migrateEnvelopeOfOldSlot (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters,
                               const char* fadeMs, const char* swellMs,
                               const char* fadeFraction, const char* swellFraction, const char* fadeRelative)
{
    // The times as the parameters hold them once loaded: within their range, on their step.
    const auto valueOf = [&state, &parameters] (const char* id)
    {
        const auto* parameter = parameters.getParameter (id);
        const auto stored = readStoredNumber (findParamChild (state, id).getProperty (valueProperty)).value_or (0.0f);
        return parameter->convertFrom0to1 (parameter->convertTo0to1 (stored));
    };

    if (valueOf (fadeMs) <= 6.25f && valueOf (swellMs) <= 6.25f)
    {
        setParamValue (state, fadeFraction, 0.0f);
        setParamValue (state, swellFraction, 0.0f);
    }
    else
    {
        setParamValue (state, fadeRelative, 0.0f);
    }
}

std::optional<float> readFrozenDelay (const juce::ValueTree& slot, const juce::Identifier& property)
{
    if (const auto* stored = slot.getPropertyPointer (property))
        if (const auto ms = readStoredNumber (*stored))
            return juce::jlimit (0.0f, longestFrozenDelayMs, *ms);

    return std::nullopt;
}
} // namespace

//==============================================================================
void PulsotropeProcessor::loadFactoryBank()
{
    // Our own resource, built into the module: it comes from no one else, so JUCE's
    // parser reads it whole.
    const auto text = juce::String::fromUTF8 (PulsotropeResources::default_bank_xml,
                                              PulsotropeResources::default_bank_xmlSize);
    const auto xml = juce::parseXML (text);

    if (xml == nullptr)
        return;

    const auto bank = juce::ValueTree::fromXml (*xml);

    if (! bank.hasType (bankType))
        return;

    const juce::ScopedLock lock (presetBankLock);

    for (const auto& slot : bank)
        if (slot.hasType (slotType))
            presetBank.appendChild (slot.createCopy(), nullptr);
}

int PulsotropeProcessor::getCurrentSlot() const
{
    const juce::ScopedLock lock (presetBankLock);
    return (int) presetBank.getProperty (currentSlotProperty, 0);
}

void PulsotropeProcessor::setCurrentSlot (int slot)
{
    const juce::ScopedLock lock (presetBankLock);
    presetBank.setProperty (currentSlotProperty, slot, nullptr);
}

juce::ValueTree PulsotropeProcessor::findSlotChild (int slot) const
{
    const juce::ScopedLock lock (presetBankLock);

    for (const auto& child : presetBank)
        if (child.hasType (slotType) && (int) child.getProperty (indexProperty, -1) == slot)
            return child;

    return {};
}

bool PulsotropeProcessor::isSlotUsed (int slot) const
{
    if (slot == 0)
        return true;

    return isStoredSlotNumber (slot) && findSlotChild (slot).isValid();
}

juce::String PulsotropeProcessor::getSlotName (int slot) const
{
    if (slot == 0)
        return SLOT_ZERO_NAME;

    if (! isStoredSlotNumber (slot))
        return {};

    const juce::ScopedLock lock (presetBankLock);
    return findSlotChild (slot).getProperty (nameProperty).toString();
}

void PulsotropeProcessor::sendBankChangeMessage()
{
    sendChangeMessage();
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

void PulsotropeProcessor::renameSlot (int slot, const juce::String& name)
{
    if (! isStoredSlotNumber (slot))
        return;

    {
        const juce::ScopedLock lock (presetBankLock);
        auto stored = findSlotChild (slot);

        if (! stored.isValid())
            return;

        stored.setProperty (nameProperty, name, nullptr);
    }

    sendBankChangeMessage();
}

void PulsotropeProcessor::saveToSlot (int slot)
{
    if (! isStoredSlotNumber (slot))
        return;

    auto parameters = apvts.copyState();
    stripParamsFromState (parameters, { PID_BYPASS });

    const bool delayLocked = apvts.getRawParameterValue (PID_LOCK_DELAY)->load() > 0.5f
                          || apvts.getRawParameterValue (PID_LOCK_AUDIO)->load() > 0.5f;

    {
        const juce::ScopedLock lock (presetBankLock);

        const auto existing = findSlotChild (slot);
        const auto name = existing.isValid() ? existing.getProperty (nameProperty).toString() : newSlotName (slot);
        removeStoredSlot (presetBank, slot, [this] (int n) { return findSlotChild (n); });

        juce::ValueTree saved (slotType);
        saved.setProperty (indexProperty, slot, nullptr);
        saved.setProperty (nameProperty, name, nullptr);

        if (delayLocked)
        {
            saved.setProperty (frozenDelayAProperty, delayMsA.load(), nullptr);
            saved.setProperty (frozenDelayBProperty, delayMsB.load(), nullptr);
        }

        saved.appendChild (parameters, nullptr);
        presetBank.appendChild (saved, nullptr);
        presetBank.setProperty (currentSlotProperty, slot, nullptr);
    }

    captureCleanSnapshot();
    sendBankChangeMessage();
}

void PulsotropeProcessor::loadFromSlot (int slot)
{
    if (slot < 0 || slot > LAST_SLOT)
        return;

    const ScopedStateReplacement replacing (*this);
    const ScopedAtomicFlag loading (loadingPreset);
    const auto preserved = readPreservedValues();

    juce::ValueTree stored;
    std::optional<float> frozenA, frozenB;

    if (slot == 0)
    {
        stored = factoryDefaultState.createCopy();
    }
    else
    {
        const juce::ScopedLock lock (presetBankLock);
        const auto slotTree = findSlotChild (slot);

        if (slotTree.isValid() && slotTree.getNumChildren() > 0 && slotTree.getChild (0).hasType (PARAMETER_STATE_TYPE))
        {
            stored = slotTree.getChild (0).createCopy();
            frozenA = readFrozenDelay (slotTree, frozenDelayAProperty);
            frozenB = readFrozenDelay (slotTree, frozenDelayBProperty);
        }
    }

    // An empty slot, or one that holds no parameter state, is only selected.
    if (! stored.isValid())
    {
        setCurrentSlot (slot);
        sendBankChangeMessage();
        return;
    }

    pushUndoSnapshot();

    // Slots saved before relative envelopes existed lack "fadeRelativeA".
    const auto fadeRelativeStored = findParamChild (stored, PID_FADE_RELATIVE_A);
    const bool isOldSlot = slot != 0 && (! fadeRelativeStored.isValid() || ! hasUsableValue (fadeRelativeStored));

    // Everything the load changes is worked out on the copy, so the parameters go from
    // the old values to the final ones in one step.
    auto state = completeParameterState (std::move (stored));

    if (isOldSlot)
    {
        migrateEnvelopeOfOldSlot (state, apvts, PID_FADE_MS_A, PID_SWELL_MS_A, PID_FADE_FRACTION_A, PID_SWELL_FRACTION_A, PID_FADE_RELATIVE_A);
        migrateEnvelopeOfOldSlot (state, apvts, PID_FADE_MS_B, PID_SWELL_MS_B, PID_FADE_FRACTION_B, PID_SWELL_FRACTION_B, PID_FADE_RELATIVE_B);
    }

    for (const auto& value : preserved)
        setParamValue (state, value.id, value.value);

    apvts.replaceState (state);

    const bool delayLocked = apvts.getRawParameterValue (PID_LOCK_DELAY)->load() > 0.5f
                          || apvts.getRawParameterValue (PID_LOCK_AUDIO)->load() > 0.5f;

    if (frozenA && frozenB && delayLocked)
    {
        delayMsA.store (*frozenA, std::memory_order_relaxed);
        delayMsB.store (*frozenB, std::memory_order_relaxed);
    }

    captureCleanSnapshot();
    setCurrentSlot (slot);
    sendBankChangeMessage();
}

//==============================================================================
namespace
{
std::unique_ptr<juce::XmlElement> exchangeXmlOfSlot (const PulsotropeProcessor& processor, int slot)
{
    // copyState only flushes pending parameter values into the tree before copying it.
    auto& parameters = const_cast<juce::AudioProcessorValueTreeState&> (processor.apvts);

    const auto snapshot = buildSlotSnapshot (slot, parameters, [&processor] (int n)
    {
        const juce::ScopedLock lock (processor.presetBankLock);
        return processor.findSlotChild (n).createCopy();
    });

    return snapshot.isValid() ? snapshot.createXml() : nullptr;
}
} // namespace

bool PulsotropeProcessor::exportSlotToFile (int slot, const juce::File& file)
{
    const auto xml = exchangeXmlOfSlot (*this, slot);
    return xml != nullptr && replaceFileWithText (file, xml->toString());
}

juce::String PulsotropeProcessor::slotToXmlString (int slot) const
{
    const auto xml = exchangeXmlOfSlot (*this, slot);
    return xml != nullptr ? xml->toString() : juce::String();
}

bool PulsotropeProcessor::importSlotFromFile (int slot, const juce::File& file)
{
    const auto text = readExternalTextFile (file);
    return text.has_value() && importSlot (*this, slot, readExchangedSlot (*text));
}

bool PulsotropeProcessor::importSlotFromXmlString (int slot, const juce::String& text)
{
    const auto gated = OutsideText::fromUncheckedString (text);
    return gated.has_value() && importSlot (*this, slot, readExchangedSlot (*gated));
}

bool PulsotropeProcessor::importBankFromFile (const juce::File& file)
{
    const auto text = readExternalTextFile (file);
    const auto bank = text.has_value() ? readExchangedBank (*text) : juce::ValueTree();

    if (! bank.isValid())
        return false;

    {
        const juce::ScopedLock lock (presetBankLock);
        presetBank.removeAllChildren (nullptr);

        for (const auto& child : bank)
        {
            if (! child.hasType (slotType))
                continue;

            auto slot = child.createCopy();

            if (slot.getNumChildren() > 0)
                stripParamsFromState (slot.getChild (0), { PID_BYPASS });

            presetBank.appendChild (slot, nullptr);
        }

        presetBank.setProperty (currentSlotProperty, 0, nullptr);
    }

    sendBankChangeMessage();
    return true;
}
