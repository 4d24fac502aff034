// The embedded factory bank: its slots, their names and what each slot stores.

#include "tests/helpers/ProcessorState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace pulsotrope::testing;

// One expected slot of the factory bank: its stored index and its name as UTF-8 bytes.
struct FactorySlot
{
    int index;
    const char* name;
};

// Order matters: entry i is compared with the bank's child i, so the indices run 1 to 49 and then
// 127, as the bank stores them.
const FactorySlot factorySlots[] = {
    { 1, "Sane: Triplets" },
    { 2, "Sane: Dotted Feel" },
    { 3, "Sane: Living Slapback" },
    { 4, "FAFO: simple polymeter (SC)" },
    { 5, "FAFO: run away!" },
    { 6, "FAFO Quorle steps away. hit lock once when you have something you like" },
    { 7, "FAFO: Chimey Natural Doubler" },
    { 8, "FAFO: unreliable chorus always on time" },
    { 9, "fafo; drum subber" },
    { 10, "FAFO drum smaq" },
    { 11, "FAFO: Ghost Note Drums" },
    { 12, "FAFO: swiper 1" },
    { 13, "FAFO: swiper 2" },
    { 14, "FAFO Drum play the small fractions" },
    { 15, "FAFO Comb your drums" },
    { 16, "FAFO: Drums: knock it back" },
    { 17, "FAFO busy Drummer" },
    { 18, "Primes: Lead drums" },
    { 19, "Prime: singing room" },
    { 20, "Prime: Bright Moving Verb" },
    { 21, "Prime: Ting Mod" },
    { 22, "SC the drums put a pad on main." },
    { 23, "MIDI notes set delay. try on drums or anything" },
    { 24, "FAFO SC Pellix's Snare" },
    { 25, "FAFO: 21st century feedback sustain" },
    { 26, "FAFO:  the 1s drift" },
    { 27, "FAFO, Don't play much on SC, then wait for it." },
    { 28, "Sane: Smoov Duck" },
    { 29, "FAFO: Trem; SC controls anything sustained" },
    { 30, "FAFO: SC for Fake reverse" },
    { 31, "FAFO how to chill" },
    { 32, "FAFO: Zembrox lavalampoline" },
    { 33, "FAFO: send it over and I'll slowly kill it" },
    { 34, "FAFO: Patience. Shhh!" },
    { 35, "FAFO drum swiper 2" },
    { 36, "FAFO: HP to LP" },
    { 37, "FAFO: LP to HP" },
    { 38, "FAFO  LP to HP 02" },
    { 39, "FAFO Sensitive New Age Man" },
    { 40, "FAFO: trippy background: try with different sidechain in on L and R" },
    { 41, "multipolymeter v1" },
    { 42, "FAFO m/s multipolymeter v2" },
    { 43, "FAFO: queer doubler" },
    { 44, "FAFO: m/s ambience...mix down so can't hear, then bypass. adjust" },
    { 45, "FAFO Samish a/b less subtle mix higher." },
    { 46, "FAFO your guitar might like this" },
    { 47, "FAFO but your cat wont." },
    { 48, "FAFO queer infinitizer (see queer doubler)" },
    { 49, "FAFO: Vamoosh" },
    { 127, "TMP" },
};

// Parameter ids that only slots 48 and 49 store, as the second test checks.
const char* const relativeEnvelopeIds[] = { "fadeRelativeA", "fadeRelativeB", "fadeFractionA",
                                            "fadeFractionB", "swellFractionA", "swellFractionB" };
// Parameter ids that only slot 127 stores.
const char* const retiredIds[] = { "outFiltHpSteepA", "outFiltHpSteepB", "outFiltLpSteepA", "outFiltLpSteepB" };
} // namespace

TEST (FactoryBank, HoldsTheFiftySlotsInOrderWithTheirNames)
{
    PulsotropeProcessor processor;
    const auto& bank = processor.presetBank;

    // ASSERT rather than EXPECT, so the loop below cannot index factorySlots out of bounds.
    ASSERT_EQ (bank.getNumChildren(), (int) std::size (factorySlots));

    for (int i = 0; i < bank.getNumChildren(); ++i)
    {
        const auto slot = bank.getChild (i);
        EXPECT_TRUE (slot.hasType ("Slot"));
        EXPECT_EQ ((int) slot.getProperty ("index"), factorySlots[i].index);
        EXPECT_EQ (slot.getProperty ("name").toString(), juce::String::fromUTF8 (factorySlots[i].name));
        EXPECT_EQ (slot.getNumProperties(), 2) << "only index and name";
        // getSlotName is looked up by the slot's index, not by its position in the bank, so 127 is
        // checked as 127.
        EXPECT_EQ (processor.getSlotName (factorySlots[i].index), juce::String::fromUTF8 (factorySlots[i].name));
    }
}

TEST (FactoryBank, EverySlotStoresAPlausibleParameterState)
{
    PulsotropeProcessor processor;

    for (const auto& slot : processor.presetBank)
    {
        const auto index = (int) slot.getProperty ("index");
        // Each slot holds exactly one child, its parameter state.
        ASSERT_EQ (slot.getNumChildren(), 1) << index;

        const auto params = slot.getChild (0);
        EXPECT_TRUE (params.hasType ("PulsotropeParams")) << index;
        // The number of stored parameters must lie between 68 and 106, and bypass is never among
        // them.
        EXPECT_GE (params.getNumChildren(), 68) << index;
        EXPECT_LE (params.getNumChildren(), 106) << index;
        EXPECT_FALSE (holdsParam (params, "bypass")) << index;

        const bool newest = index == 48 || index == 49;
        for (const auto* id : relativeEnvelopeIds)
            EXPECT_EQ (holdsParam (params, id), newest) << index << " " << id;

        // Only slots 39 and 40 carry schemaVersion "1" and slot 127 carries "2"; every other slot
        // lacks the property, and a missing JUCE property reads as an empty string.
        const juce::String expectedSchema = index == 39 || index == 40 ? "1" : index == 127 ? "2" : "";
        EXPECT_EQ (params.getProperty ("schemaVersion").toString(), expectedSchema) << index;

        for (const auto* id : retiredIds)
            EXPECT_EQ (holdsParam (params, id), index == 127) << index << " " << id;

        // Every stored value is a legal value of its parameter.
        for (const auto& child : params)
        {
            const auto id = child.getProperty ("id").toString();
            auto* p = processor.apvts.getParameter (id);

            // Children whose id names no current parameter (for example the ids in retiredIds) or
            // that hold no value cannot be range-checked and are skipped.
            if (p == nullptr || ! child.hasProperty ("value"))
                continue;

            // Values are stored as text and compared in plain units against the parameter's full
            // range.
            const auto value = child.getProperty ("value").toString().getFloatValue();
            const auto& range = p->getNormalisableRange();
            EXPECT_GE (value, range.start) << index << " " << id;
            EXPECT_LE (value, range.end) << index << " " << id;

            // Only stepped ranges are checked for snapping: with an interval of 1, a stored 2.0
            // snaps to itself, and anything more than 1e-4 away from a step fails.
            if (range.interval > 0.0f)
            {
                EXPECT_NEAR (range.snapToLegalValue (value), value, 1.0e-4f) << index << " " << id;
            }
        }
    }
}

TEST (FactoryBank, EverySlotLoadsAsAnUnmodifiedPreset)
{
    PulsotropeProcessor processor;

    for (const auto& entry : factorySlots)
    {
        processor.loadFromSlot (entry.index);
        EXPECT_EQ (processor.getCurrentSlot(), entry.index);
        // A freshly loaded slot must not count as modified.
        EXPECT_FALSE (processor.isPresetModified()) << entry.index;

        for (auto* p : processor.getParameters())
            EXPECT_TRUE (std::isfinite (plain (processor, idOf (p)))) << entry.index;
    }

    // The undo stack ends up with one entry per load in this test, 50 for the 50 slots.
    EXPECT_EQ (processor.undoStack.size(), std::size (factorySlots));
}

TEST (FactoryBank, SlotsMatchTheirNames)
{
    PulsotropeProcessor processor;
    // Both flags are set false before any load; the onsetSource and sendMode checks below read
    // those values after loading.
    processor.stickyScSelect = false;
    processor.stickySend = false;

    // Loads the slot, then reads the named parameter's plain value through the helper.
    const auto loaded = [&processor] (int slot, const char* id) { processor.loadFromSlot (slot); return plain (processor, id); };

    EXPECT_EQ (loaded (1, "denominatorIndex"), 2.0f) << "triplets divide by 3";
    EXPECT_EQ (loaded (2, "numeratorIndex"), 2.0f) << "dotted: three quarters";
    EXPECT_EQ (loaded (3, "maxDelayMs"), 251.0f) << "a slapback stays short";
    EXPECT_EQ (loaded (4, "onsetSource"), 1.0f) << "polymeter (SC) listens to the sidechain";
    EXPECT_EQ (loaded (23, "onsetSource"), 2.0f) << "MIDI notes set the delay";
    EXPECT_EQ (loaded (33, "sendMode"), 1.0f) << "send it over";
    EXPECT_EQ (loaded (42, "msMode"), 1.0f) << "m/s";
    EXPECT_EQ (loaded (44, "msMode"), 1.0f) << "m/s ambience";
    EXPECT_EQ (loaded (1, "fafoMode"), 0.0f) << "Sane";
    EXPECT_EQ (loaded (5, "fafoMode"), 1.0f) << "FAFO";
    // Feedback is checked as a lower bound, not an exact value.
    EXPECT_GE (loaded (25, "feedbackA"), 0.99f) << "feedback sustain";
    // 10000 ms is the largest delay any of these checks expects, against 251 ms for the slapback.
    EXPECT_EQ (loaded (34, "maxDelayMs"), 10000.0f) << "patience";
}
