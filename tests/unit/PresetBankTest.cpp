// Slot operations of the preset bank: lookup, save, rename, load with its preserved
// values and migrations, and the exchange form used by preset files and the clipboard.

#include "processor/state/ExternalXml.h"
#include "processor/state/StateTrees.h"
#include "processor/state/StateXmlFilter.h"
#include "tests/helpers/FileSizeLimit.h"
#include "tests/helpers/ProcessorState.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using namespace pulsotrope::testing;

// Not part of a slot's exchange form: the receiving instance keeps its own.
const char* const exchangeExcluded[] = { "bypass", "sendMode", "inGainA", "inGainB", "scGainA", "scGainB",
                                         "scHpA", "scLpA", "scHpB", "scLpB", "dryGainA", "dryGainB",
                                         "wetGainA", "wetGainB", "dryGainLink", "wetGainLink" };

// Builds a preset text in the exchange shape: an XML declaration, then a Slot element with the
// given attributes around one PulsotropeParams element holding the given PARAM elements. Passing
// an empty attributes string yields a Slot with no name.
juce::String slotText (const juce::String& attributes, const juce::String& params)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Slot " + attributes + "><PulsotropeParams>" + params
         + "</PulsotropeParams></Slot>";
}

// Values are inserted as raw text, so tests can pass unreadable values such as "nan" or "much" to
// see how a load treats them.
juce::String param (const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// Switches all five sticky flags together. A new instance has all of them on, so tests that expect
// slot values to win turn them off first.
void setAllStickyFlags (PulsotropeProcessor& processor, bool on)
{
    for (auto* flag : { &processor.stickyScSelect, &processor.stickySend, &processor.stickyScGain,
                        &processor.stickyScFilter, &processor.stickyScSensitivity })
        flag->store (on);
}

// Creates a directory at a fresh temp file path and removes it, with everything inside, when the
// test's scope ends. Export and import tests therefore leave no files behind.
class TempFolder
{
public:
    TempFolder() : folder (juce::File::createTempFile ("pulsotrope-presets")) { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};
} // namespace

// Valid slot numbers run from 0 to 127. Numbers 128 and -1 give an empty name and count as unused,
// while 60 and 50 are in range but hold nothing.
TEST (PresetBank, LookupOfSlotZeroAndOutOfRangeNumbers)
{
    PulsotropeProcessor processor;

    // Slot zero reports a name and counts as used, yet findSlotChild(0) is invalid below, so its
    // contents are not a child of presetBank.
    EXPECT_EQ (processor.getSlotName (0), "Sane Default (play with the fractions)");
    EXPECT_EQ (processor.getSlotName (128), "");
    EXPECT_EQ (processor.getSlotName (-1), "");
    EXPECT_EQ (processor.getSlotName (60), "");
    EXPECT_EQ (processor.getSlotName (1), "Sane: Triplets");
    EXPECT_TRUE (processor.isSlotUsed (0));
    EXPECT_TRUE (processor.isSlotUsed (127));
    EXPECT_FALSE (processor.isSlotUsed (128));
    EXPECT_FALSE (processor.isSlotUsed (-1));
    EXPECT_FALSE (processor.isSlotUsed (50));
    EXPECT_FALSE (processor.findSlotChild (0).isValid());
    // Factory slot 49 is found, and its index property matches the number asked for.
    EXPECT_EQ ((int) processor.findSlotChild (49).getProperty ("index"), 49);

    // Each call below is refused: saving to slot zero, saving and renaming 128, renaming the empty
    // slot 60, and loading 128 or -1. Comparing the whole bank text proves none of them wrote
    // anything, and the current slot stays 0.
    const auto bankBefore = processor.presetBank.toXmlString();
    processor.saveToSlot (0);
    processor.saveToSlot (128);
    processor.renameSlot (128, "x");
    processor.renameSlot (60, "x");
    processor.loadFromSlot (128);
    processor.loadFromSlot (-1);
    EXPECT_EQ (processor.presetBank.toXmlString(), bankBefore);
    EXPECT_EQ (processor.getCurrentSlot(), 0);
}

// Saves into an empty slot, then re-saves it after a rename to show that a save keeps the existing
// name and moves the entry behind all others.
TEST (PresetBank, SavingNamesKeepsNamesAndMovesTheSlotToTheEnd)
{
    PulsotropeProcessor processor;
    ChangeCounter changes (processor);
    // bypass is set so that its absence from the saved list below proves a save leaves it out.
    setPlain (processor, "feedbackA", 0.61f);
    setPlain (processor, "bypass", 1.0f);

    processor.saveToSlot (70);

    auto saved = processor.findSlotChild (70);
    ASSERT_TRUE (saved.isValid());
    // A slot saved without a name gets "Slot " followed by its number.
    EXPECT_EQ (saved.getProperty ("name").toString(), "Slot 70");
    // With lockDelay off, no frozen delay times are written.
    EXPECT_FALSE (saved.hasProperty ("frozenDelMsA"));
    EXPECT_EQ (saved.getNumChildren(), 1);
    // The slot's single child is the parameter list, with 106 entries and no bypass among them.
    EXPECT_EQ (saved.getChild (0).getNumChildren(), 106);
    EXPECT_FALSE (holdsParam (saved.getChild (0), "bypass"));
    EXPECT_FLOAT_EQ ((float) storedValue (saved.getChild (0), "feedbackA"), 0.61f);
    EXPECT_EQ (processor.getCurrentSlot(), 70);
    // A fresh save makes the current values the clean ones, so the preset is not modified and
    // exactly one change is counted.
    EXPECT_FALSE (processor.isPresetModified());
    EXPECT_EQ (changes.take(), 1);

    processor.renameSlot (70, "Seventy");
    EXPECT_EQ (changes.take(), 1);
    // Slot 1 and slot 70 both already exist, so each save replaces the old entry rather than
    // adding one.
    processor.saveToSlot (1);
    processor.saveToSlot (70);

    // The last child is slot 70 with its new name, because it was saved last.
    const auto last = processor.presetBank.getChild (processor.presetBank.getNumChildren() - 1);
    EXPECT_EQ ((int) last.getProperty ("index"), 70);
    EXPECT_EQ (last.getProperty ("name").toString(), "Seventy");
    EXPECT_EQ (processor.getSlotName (1), "Sane: Triplets");
    // The 50 factory entries plus the new slot 70 make 51; re-saving slot 1 added none.
    EXPECT_EQ (processor.presetBank.getNumChildren(), 51);
    // Neither saving nor renaming leaves an undo step.
    EXPECT_TRUE (processor.undoStack.empty());
}

TEST (PresetBank, WritingASlotNumberTheBankHoldsTwiceReplacesBoth)
{
    // A bank from a host state or a file is taken over unchecked, duplicates and all.
    const auto bankWithSlotFiveTwice = stateBlockWithText (
        "<PulsotropeParams schemaVersion=\"4\"><PresetBank currentSlot=\"5\">"
        "<Slot index=\"5\" name=\"first\"><PulsotropeParams>" + param ("feedbackA", "0.2") + "</PulsotropeParams></Slot>"
        "<Slot index=\"5\" name=\"second\"><PulsotropeParams>" + param ("feedbackA", "0.3") + "</PulsotropeParams></Slot>"
        "</PresetBank></PulsotropeParams>");

    // restore takes the bank over with both slot-5 entries, and getSlotName then reports the first
    // of them.
    PulsotropeProcessor processor;
    restore (processor, bankWithSlotFiveTwice);
    ASSERT_EQ (processor.getSlotName (5), "first");

    setPlain (processor, "feedbackA", 0.61f);
    // Saving slot 5 must remove both duplicates and write one entry; the name of the first one
    // found is carried over.
    processor.saveToSlot (5);
    setPlain (processor, "feedbackA", 0.1f);
    // Loading after the save gives 0.61, not 0.2 or 0.3, so no stale duplicate is picked up.
    processor.loadFromSlot (5);
    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.61f);
    EXPECT_EQ (processor.getSlotName (5), "first");
    EXPECT_EQ (processor.presetBank.getNumChildren(), 1);

    // Same check for import: starting from the duplicated bank, an import into 5 leaves one entry
    // with the imported name and values.
    restore (processor, bankWithSlotFiveTwice);
    ASSERT_TRUE (processor.importSlotFromXmlString (5, slotText ("name=\"imported\"", param ("feedbackA", "0.45"))));
    processor.loadFromSlot (5);
    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.45f);
    EXPECT_EQ (processor.getSlotName (5), "imported");
    EXPECT_EQ (processor.presetBank.getNumChildren(), 1);
}

// A slot saved with lockDelay on records both delay times and gives them back on load.
TEST (PresetBank, FrozenDelayTimesTravelWithALockedSlot)
{
    PulsotropeProcessor processor;
    setPlain (processor, "lockDelay", 1.0f);
    processor.delayMsA = 123.5f;
    processor.delayMsB = 456.0f;
    // delayMsA and delayMsB are set directly before saving, and the saved slot stores them as
    // frozenDelMsA and frozenDelMsB.
    processor.saveToSlot (80);

    const auto saved = processor.findSlotChild (80);
    EXPECT_FLOAT_EQ ((float) saved.getProperty ("frozenDelMsA"), 123.5f);
    EXPECT_FLOAT_EQ ((float) saved.getProperty ("frozenDelMsB"), 456.0f);

    processor.delayMsA = 10.0f;
    processor.delayMsB = 20.0f;
    processor.loadFromSlot (80);
    EXPECT_FLOAT_EQ (processor.delayMsA.load(), 123.5f);
    EXPECT_FLOAT_EQ (processor.delayMsB.load(), 456.0f);

    // The frozen times apply only while the loaded slot's own lock is on.
    processor.importSlotFromXmlString (81, slotText ("name=\"unlocked\"", param ("lockDelay", "0") + param ("lockAudio", "0")));
    // The frozen times are added by hand to a slot whose lockDelay and lockAudio are both 0, so
    // loading it must leave delayMsA at 10.
    processor.findSlotChild (81).setProperty ("frozenDelMsA", 900.0, nullptr).setProperty ("frozenDelMsB", 901.0, nullptr);
    processor.delayMsA = 10.0f;
    processor.loadFromSlot (81);
    EXPECT_FLOAT_EQ (processor.delayMsA.load(), 10.0f);

    // Unreadable or impossible times never reach the published delays.
    processor.importSlotFromXmlString (82, slotText ("name=\"locked\"", param ("lockAudio", "1")));
    // An unreadable A time sits beside a valid B time, and delayMsA stays at the 10 it held
    // before.
    processor.findSlotChild (82).setProperty ("frozenDelMsA", "nan", nullptr).setProperty ("frozenDelMsB", 300.0, nullptr);
    processor.loadFromSlot (82);
    EXPECT_FLOAT_EQ (processor.delayMsA.load(), 10.0f);

    // Out-of-range times are clamped rather than refused: 1e30 ms becomes 10000 and -5 ms becomes
    // 0.
    processor.findSlotChild (82).setProperty ("frozenDelMsA", 1.0e30, nullptr).setProperty ("frozenDelMsB", -5.0, nullptr);
    processor.loadFromSlot (82);
    EXPECT_FLOAT_EQ (processor.delayMsA.load(), 10000.0f);
    EXPECT_FLOAT_EQ (processor.delayMsB.load(), 0.0f);
}

// Runs once with all sticky flags on and once with all off. The always-kept ids must equal the
// current values exactly, the sticky ids follow the flags, and ordinary ids such as feedbackA come
// from the slot.
TEST (PresetBank, LoadingKeepsBypassTheGainsAndTheStickyValues)
{
    const char* const alwaysKept[] = { "bypass", "inGainA", "inGainB", "dryGainA", "dryGainB", "wetGainA", "wetGainB" };
    const char* const keptWhileSticky[] = { "sendMode", "onsetSource", "scGainA", "scGainB", "scHpA",
                                            "scLpA", "scHpB", "scLpB", "sensitivityA", "sensitivityB" };

    for (const bool sticky : { true, false })
    {
        PulsotropeProcessor processor;
        // Seed 11 fills the values that get saved; seed 12 sets different current values that the
        // load must override or keep.
        randomiseParameters (processor, 11);
        processor.saveToSlot (90);
        const auto stored = allValues (processor);

        randomiseParameters (processor, 12);
        const auto current = allValues (processor);
        setAllStickyFlags (processor, sticky);

        processor.loadFromSlot (90);

        // Exact equality is required because a kept value is never written, while loaded values go
        // through storage and are compared within tolerance.
        for (const auto* id : alwaysKept)
            EXPECT_EQ (plain (processor, id), current.at (id)) << id;

        for (const auto* id : keptWhileSticky)
            EXPECT_NEAR (plain (processor, id), sticky ? current.at (id) : stored.at (id), tolerance (processor, id))
                << id << (sticky ? " sticky" : " not sticky");

        EXPECT_NEAR (plain (processor, "feedbackA"), stored.at ("feedbackA"), tolerance (processor, "feedbackA"));
        EXPECT_NEAR (plain (processor, "panB"), stored.at ("panB"), tolerance (processor, "panB"));
        // After a load the preset reads as unmodified, loadingPreset is cleared again, and the
        // loaded slot becomes current.
        EXPECT_FALSE (processor.isPresetModified());
        EXPECT_FALSE (processor.loadingPreset.load());
        EXPECT_EQ (processor.getCurrentSlot(), 90);
    }
}

// Turns on one sticky flag at a time, so each case shows that a flag keeps exactly its own ids and
// lets all others load from the slot.
TEST (PresetBank, EachStickyFlagGuardsItsOwnValues)
{
    struct Guarded
    {
        const char* id;
        // inSlot is saved to slot 91 and current is set afterwards; the two differ for every id,
        // so the result shows which one won.
        float inSlot, current;
    };

    const Guarded values[] = {
        { "onsetSource", 2.0f, 1.0f }, { "sendMode", 1.0f, 0.0f },
        { "scGainA", 2.0f, 0.5f }, { "scGainB", 3.0f, 0.25f },
        { "scHpA", 100.0f, 300.0f }, { "scLpA", 5000.0f, 7000.0f },
        { "scHpB", 200.0f, 400.0f }, { "scLpB", 6000.0f, 8000.0f },
        { "sensitivityA", 5.0f, 15.0f }, { "sensitivityB", 6.0f, 16.0f },
    };

    struct Case
    {
        // Pointer to an atomic member, applied to each fresh processor with .*.
        std::atomic<bool> PulsotropeProcessor::*flag;
        juce::StringArray guarded;
    };

    // One flag each for onsetSource, sendMode, the two side-chain gains, the four side-chain
    // filters and the two sensitivities.
    const Case cases[] = {
        { &PulsotropeProcessor::stickyScSelect, { "onsetSource" } },
        { &PulsotropeProcessor::stickySend, { "sendMode" } },
        { &PulsotropeProcessor::stickyScGain, { "scGainA", "scGainB" } },
        { &PulsotropeProcessor::stickyScFilter, { "scHpA", "scLpA", "scHpB", "scLpB" } },
        { &PulsotropeProcessor::stickyScSensitivity, { "sensitivityA", "sensitivityB" } },
    };

    for (const auto& c : cases)
    {
        PulsotropeProcessor processor;

        for (const auto& v : values)
            setPlain (processor, v.id, v.inSlot);

        processor.saveToSlot (91);

        for (const auto& v : values)
            setPlain (processor, v.id, v.current);

        // All flags go off, then only this case's flag goes on.
        setAllStickyFlags (processor, false);
        (processor.*c.flag).store (true);
        processor.loadFromSlot (91);

        // For example, with stickyScGain on, scGainA stays 0.5 while scHpA loads 100 from the
        // slot.
        for (const auto& v : values)
            EXPECT_FLOAT_EQ (plain (processor, v.id), c.guarded.contains (v.id) ? v.current : v.inSlot)
                << v.id << " with " << c.guarded.joinIntoString (",") << " sticky";
    }
}

// Loading slot zero writes each parameter's layout default except the seven always-kept ones.
// Sticky flags are off, so the sticky ids are reset too.
TEST (PresetBank, SlotZeroLoadsTheLayoutDefaults)
{
    PulsotropeProcessor processor;
    setAllStickyFlags (processor, false);
    randomiseParameters (processor, 21);
    const auto before = allValues (processor);

    processor.loadFromSlot (0);

    for (auto* p : processor.getParameters())
    {
        const auto id = idOf (p);
        // These are the same seven ids the load keeps in every case.
        const bool kept = juce::StringArray { "bypass", "inGainA", "inGainB", "dryGainA", "dryGainB", "wetGainA", "wetGainB" }.contains (id);

        if (kept)
            EXPECT_EQ (plain (processor, id), before.at (id)) << id;
        else
            EXPECT_EQ (plain (processor, id), parameter (processor, id).convertFrom0to1 (p->getDefaultValue())) << id;
    }

    // The layout default gives chain order 1 here, while a new instance starts at 3.
    EXPECT_EQ (plain (processor, "outFiltChainOrderA"), 1.0f);
    EXPECT_EQ (processor.getCurrentSlot(), 0);
    // Unlike selecting an empty slot, a real load adds one undo step.
    EXPECT_EQ (processor.undoStack.size(), 1u);
    EXPECT_FALSE (processor.isPresetModified());
}

// Loading a slot without fadeRelative values converts its envelopes, and whether relative mode
// ends up on depends on its fixed fade time.
TEST (PresetBank, OldSlotsGetTheirEnvelopesMigrated)
{
    PulsotropeProcessor processor;

    // Factory slot 1 predates relative envelopes; its fade and swell are at the minimum.
    setPlain (processor, "fadeRelativeA", 0.0f);
    // The fractions are set to non-zero values first, which shows that the load writes 0 to them
    // rather than finding them already 0.
    setPlain (processor, "fadeFractionA", 5.0f);
    setPlain (processor, "swellFractionB", 9.0f);
    processor.loadFromSlot (1);
    EXPECT_EQ (plain (processor, "fadeFractionA"), 0.0f);
    EXPECT_EQ (plain (processor, "swellFractionA"), 0.0f);
    EXPECT_EQ (plain (processor, "swellFractionB"), 0.0f);
    EXPECT_EQ (plain (processor, "fadeRelativeA"), 0.0f);
    // Channel B turns relative mode on, while A stays off.
    EXPECT_EQ (plain (processor, "fadeRelativeB"), 1.0f);

    // An old slot with a longer fixed fade switches relative mode off on that channel.
    ASSERT_TRUE (processor.importSlotFromXmlString (92, slotText ("name=\"old\"", param ("fadeMsA", "100"))));
    // fadeRelativeA starts on, so the 0 after loading comes from the 100 ms fade. Channel B has no
    // fixed fade in the slot and gets relative mode with fraction 0.
    setPlain (processor, "fadeRelativeA", 1.0f);
    setPlain (processor, "fadeFractionB", 4.0f);
    processor.loadFromSlot (92);
    EXPECT_EQ (plain (processor, "fadeRelativeA"), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, "fadeMsA"), 100.0f);
    EXPECT_EQ (plain (processor, "fadeFractionB"), 0.0f);
    EXPECT_EQ (plain (processor, "fadeRelativeB"), 1.0f);
    // A migrated load still counts as clean.
    EXPECT_FALSE (processor.isPresetModified());

    // The times are judged as loaded: 6.254 ms lies on the 6.25 ms step of the minimum.
    ASSERT_TRUE (processor.importSlotFromXmlString (95, slotText ("name=\"old, just above\"",
                                                                 param ("fadeMsA", "6.254") + param ("swellMsA", "3"))));
    // Relative mode is set on beforehand and stays on, since 6.254 loads as 6.25, the minimum
    // step; swellFractionA is written as 0.
    setPlain (processor, "fadeRelativeA", 1.0f);
    setPlain (processor, "swellFractionA", 6.0f);
    processor.loadFromSlot (95);
    EXPECT_FLOAT_EQ (plain (processor, "fadeMsA"), 6.25f);
    EXPECT_EQ (plain (processor, "fadeRelativeA"), 1.0f);
    EXPECT_EQ (plain (processor, "swellFractionA"), 0.0f);

    // A slot that stores the relative setting is taken as it is.
    ASSERT_TRUE (processor.importSlotFromXmlString (93, slotText ("name=\"new\"", param ("fadeMsA", "100")
                                                                     + param ("fadeRelativeA", "1")
                                                                     + param ("fadeFractionA", "7"))));
    // Slot 93 stores fadeRelativeA itself, so its 1 and fraction 7 load unchanged despite the 100
    // ms fade.
    processor.loadFromSlot (93);
    EXPECT_EQ (plain (processor, "fadeRelativeA"), 1.0f);
    EXPECT_EQ (plain (processor, "fadeFractionA"), 7.0f);
}

// A slot that lacks a parameter, or stores an unreadable value for it, leaves that parameter where
// it was.
TEST (PresetBank, ParametersASlotLacksOrCannotReadKeepTheirValues)
{
    PulsotropeProcessor processor;
    setPlain (processor, "panA", 0.5f);
    setPlain (processor, "feedbackB", 0.9f);
    setPlain (processor, "xFeedbackA", 0.3f);

    ASSERT_TRUE (processor.importSlotFromXmlString (94, slotText ("name=\"partial\"",
                                                                 param ("feedbackA", "0.1") + param ("feedbackB", "nan")
                                                                     + param ("xFeedbackA", "much"))));
    // feedbackB holds "nan", xFeedbackA holds "much", and panA is absent.
    processor.loadFromSlot (94);

    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.1f);
    EXPECT_FLOAT_EQ (plain (processor, "feedbackB"), 0.9f);
    EXPECT_FLOAT_EQ (plain (processor, "xFeedbackA"), 0.3f);
    EXPECT_FLOAT_EQ (plain (processor, "panA"), 0.5f);

    // The kept values are in the tree, so saving the state keeps them too.
    EXPECT_FLOAT_EQ ((float) storedValue (processor.apvts.copyState(), "panA"), 0.5f);
    EXPECT_FLOAT_EQ ((float) storedValue (processor.apvts.copyState(), "feedbackB"), 0.9f);
}

// An empty slot, and one whose only child is not a parameter list, are selected but not loaded.
TEST (PresetBank, EmptyOrBrokenSlotIsOnlySelected)
{
    PulsotropeProcessor processor;
    setPlain (processor, "feedbackA", 0.77f);
    // The snapshot marks 0.77 as clean before any load is tried.
    processor.captureCleanSnapshot();
    ChangeCounter changes (processor);

    // Slot 100 has no entry. The current slot moves to 100, values and the undo stack stay as they
    // were, and one change is counted for the new selection.
    processor.loadFromSlot (100);
    EXPECT_EQ (processor.getCurrentSlot(), 100);
    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.77f);
    EXPECT_TRUE (processor.undoStack.empty());
    EXPECT_EQ (changes.take(), 1);

    // Appended straight to presetBank, with a child of type Something where the parameter list
    // belongs.
    juce::ValueTree broken ("Slot");
    broken.setProperty ("index", 101, nullptr).setProperty ("name", "broken", nullptr);
    broken.appendChild (juce::ValueTree ("Something"), nullptr);
    processor.presetBank.appendChild (broken, nullptr);

    processor.loadFromSlot (101);
    EXPECT_EQ (processor.getCurrentSlot(), 101);
    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.77f);
    EXPECT_TRUE (processor.undoStack.empty());
}

// Slot zero has no bank entry, yet its exchange text is built from the layout defaults under its
// fixed name.
TEST (PresetBank, ExchangeFormOfSlotZeroHoldsTheLayoutDefaults)
{
    PulsotropeProcessor processor;
    // Random current values show that the text holds defaults, not the live state.
    randomiseParameters (processor, 4);

    const auto text = processor.slotToXmlString (0);
    // The text starts with a declaration ending in CRLF.
    ASSERT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const auto slot = juce::ValueTree::fromXml (text);

    ASSERT_TRUE (slot.hasType ("Slot"));
    EXPECT_EQ ((int) slot.getProperty ("index"), 0);
    EXPECT_EQ (slot.getProperty ("name").toString(), "Sane Default (play with the fractions)");
    ASSERT_EQ (slot.getNumChildren(), 1);

    const auto params = slot.getChild (0);
    EXPECT_TRUE (params.hasType ("PulsotropeParams"));
    // 107 minus the 16 ids of exchangeExcluded gives 91 PARAM children.
    EXPECT_EQ (params.getNumChildren(), 107 - 16);
    EXPECT_EQ ((int) storedValue (params, "outFiltChainOrderA"), 1);

    for (const auto* id : exchangeExcluded)
        EXPECT_FALSE (holdsParam (params, id)) << id;

    for (const auto& child : params)
    {
        auto& p = parameter (processor, child.getProperty ("id").toString());
        // Each stored value is a plain value, compared within 0.001 of the default converted from
        // normalised form.
        EXPECT_NEAR ((float) child.getProperty ("value"), p.convertFrom0to1 (p.getDefaultValue()), 1.0e-3f);
    }
}

// Saves slot 5 in one instance, exports it to a file, and imports it into slot 9 of another.
TEST (PresetBank, ExportAndImportRoundTrip)
{
    TempFolder folder;
    PulsotropeProcessor processor;
    randomiseParameters (processor, 31);
    // lockAudio is on and the delays are set, so the import can show that frozen times are dropped
    // from the exchange form.
    setPlain (processor, "lockAudio", 1.0f);
    processor.delayMsA = 250.0f;
    processor.delayMsB = 375.0f;
    processor.saveToSlot (5);
    processor.renameSlot (5, "Export me");
    const auto savedValues = allValues (processor);

    const auto file = folder.file ("Export_me.ptrope.xml");
    ASSERT_TRUE (processor.exportSlotToFile (5, file));
    // The written file uses CRLF line breaks.
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));

    PulsotropeProcessor other;
    // Sticky flags are off in the receiving instance, so only exchangeExcluded ids keep the
    // receiver's values.
    setAllStickyFlags (other, false);
    randomiseParameters (other, 32);
    const auto otherValues = allValues (other);
    ChangeCounter changes (other);

    ASSERT_TRUE (other.importSlotFromFile (9, file));
    // A successful import counts as one change.
    EXPECT_EQ (changes.take(), 1);

    const auto imported = other.findSlotChild (9);
    EXPECT_EQ ((int) imported.getProperty ("index"), 9);
    EXPECT_EQ (imported.getProperty ("name").toString(), "Export me");
    // The index becomes 9, the name comes from the file, and no frozen times arrive.
    EXPECT_FALSE (imported.hasProperty ("frozenDelMsA"));
    EXPECT_EQ (imported.getChild (0).getNumChildren(), 107 - 16);

    other.loadFromSlot (9);

    for (const auto& [id, value] : savedValues)
    {
        const bool excluded = std::any_of (std::begin (exchangeExcluded), std::end (exchangeExcluded),
                                           [&, name = id] (const char* e) { return name == e; });
        // Excluded ids keep the receiver's random value; all others take the exported one.
        EXPECT_NEAR (plain (other, id), excluded ? otherValues.at (id) : value, tolerance (other, id)) << id;
    }

    // The clipboard form is the same text.
    EXPECT_EQ (processor.slotToXmlString (5), file.loadFileAsString());
    // The clipboard text imports just as the file did.
    EXPECT_TRUE (other.importSlotFromXmlString (10, processor.slotToXmlString (5)));
}

// The number passed to the import wins over the index in the text; the name is kept and frozen
// times are dropped.
TEST (PresetBank, ImportTakesTheTargetNumberAndTheFilesName)
{
    PulsotropeProcessor processor;

    ASSERT_TRUE (processor.importSlotFromXmlString (3, slotText ("index=\"70\" name=\"Seventy\" frozenDelMsA=\"5\" frozenDelMsB=\"6\"",
                                                                param ("feedbackA", "0.2"))));
    const auto three = processor.findSlotChild (3);
    EXPECT_EQ ((int) three.getProperty ("index"), 3);
    EXPECT_EQ (three.getProperty ("name").toString(), "Seventy");
    EXPECT_FALSE (three.hasProperty ("frozenDelMsA"));
    // No entry is made under the text's index 70.
    EXPECT_FALSE (processor.isSlotUsed (70));

    // A Slot with no name attribute gets the default name "Slot 60".
    ASSERT_TRUE (processor.importSlotFromXmlString (60, slotText ("", param ("feedbackA", "0.2"))));
    EXPECT_EQ (processor.getSlotName (60), "Slot 60");
}

// A preset file or clipboard text that holds more than a slot does: the slot keeps what a
// host state keeps of a parameter state, so that nothing else travels on into the bank
// and every later save.
TEST (PresetBank, AnImportKeepsOnlyWhatASlotHolds)
{
    // Builds 200 PARAM entries under ids the layout does not have.
    juce::String foreign;

    for (int i = 0; i < 200; ++i)
        foreign << param ("fromAnotherVersion" + juce::String (i), "1");

    // The Slot carries an extra colour attribute and a trailing Junk element. Inside are three
    // feedbackA entries, a feedbackB inside Junk, a nested bank with a slot named hidden, the
    // foreign entries, and trailing text and a comment.
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Slot name=\"Crowded\" colour=\"red\">"
                      "<PulsotropeParams schemaVersion=\"4\" junk=\"1\">"
                    + param ("feedbackA", "0.1") + param ("feedbackA", "0.2") + "<Junk>" + param ("feedbackB", "0.9") + "</Junk>"
                    + "<PresetBank><Slot index=\"4\" name=\"hidden\"><PulsotropeParams/></Slot></PresetBank>"
                    + foreign + param ("feedbackA", "0.3") + "some text<!-- a comment --></PulsotropeParams><Junk/></Slot>";

    PulsotropeProcessor processor;
    // feedbackB is set to 0.4 so that a load which read the copy hidden in Junk would show.
    setPlain (processor, "feedbackB", 0.4f);
    ASSERT_TRUE (processor.importSlotFromXmlString (3, text));

    const auto slot = processor.findSlotChild (3);
    ASSERT_EQ (slot.getNumChildren(), 1);
    const auto parameters = slot.getChild (0);
    // Of the parameter list's attributes, only schemaVersion stays.
    EXPECT_EQ (parameters.getNumProperties(), 1);
    EXPECT_EQ ((int) parameters.getProperty ("schemaVersion"), 4);
    // There is one entry for feedbackA plus the foreign ones, held to maxForeignParamsPerState out
    // of the 200 given.
    ASSERT_EQ (parameters.getNumChildren(), 1 + (int) maxForeignParamsPerState);

    for (const auto& child : parameters)
        EXPECT_TRUE (child.hasType ("PARAM")) << child.getType().toString();

    // Of the three feedbackA entries, the kept one holds 0.3, the last in the text.
    EXPECT_EQ (findParamChild (parameters, "feedbackA").getProperty ("value").toString(), "0.3") << "the last one counts";

    processor.loadFromSlot (3);
    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.3f);
    EXPECT_FLOAT_EQ (plain (processor, "feedbackB"), 0.4f) << "hidden in an element that is no parameter";

    // Saving the full state afterwards shows the dropped parts did not reach the bank.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto savedXml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (savedXml, nullptr);
    EXPECT_FALSE (savedXml->toString().contains ("Junk"));
    EXPECT_FALSE (savedXml->toString().contains ("hidden"));
}

// Every refused case, tried both as text and as a file, returns false, leaves the bank text
// unchanged and counts no change.
TEST (PresetBank, RefusedImportsChangeNothing)
{
    TempFolder folder;
    const auto valid = slotText ("name=\"fine\"", param ("feedbackA", "0.2"));

    struct Case
    {
        const char* what;
        juce::String text;
        int slot;
    };

    // Covers unparsable input, a wrong root or child element, a lower-case tag name, DTD and
    // entity declarations, the slot numbers 0 and 128, and text longer than maxExternalXmlBytes.
    const Case cases[] = {
        { "empty text", "", 3 },
        { "not XML", "feedbackA = 0.2", 3 },
        { "malformed XML", "<Slot name=\"x\"><PulsotropeParams>", 3 },
        { "a slot without parameters", "<Slot name=\"x\"/>", 3 },
        { "a bank", "<PresetBank><Slot index=\"3\"><PulsotropeParams/></Slot></PresetBank>", 3 },
        { "a slot holding something else", "<Slot name=\"x\"><PresetBank/></Slot>", 3 },
        { "a slot holding a bare state", "<Slot name=\"x\"><PARAM id=\"feedbackA\" value=\"1\"/></Slot>", 3 },
        { "a lower-case slot", "<slot name=\"x\"><PulsotropeParams/></slot>", 3 },
        { "a document type", "<!DOCTYPE Slot [<!ENTITY n \"x\">]>" + valid.fromFirstOccurrenceOf ("\n", false, false), 3 },
        { "an entity declaration in the body", valid.replace ("<PulsotropeParams>", "<PulsotropeParams><!ENTITY e \"x\">"), 3 },
        { "slot zero", valid, 0 },
        { "slot 128", valid, 128 },
        { "longer than any real preset",
          valid.replace ("<PulsotropeParams>", "<PulsotropeParams><!--" + juce::String::repeatedString ("x", (int) maxExternalXmlBytes) + "-->"), 3 },
    };

    // Each case gets a fresh processor, so one refused text cannot be hidden by an earlier one.
    for (const auto& c : cases)
    {
        PulsotropeProcessor processor;
        const auto before = processor.presetBank.toXmlString();
        ChangeCounter changes (processor);

        EXPECT_FALSE (processor.importSlotFromXmlString (c.slot, c.text)) << c.what;

        const auto file = folder.file ("case.ptrope.xml");
        // The same text goes through the file path.
        file.replaceWithText (c.text);
        EXPECT_FALSE (processor.importSlotFromFile (c.slot, file)) << c.what;

        EXPECT_EQ (processor.presetBank.toXmlString(), before) << c.what;
        EXPECT_EQ (changes.take(), 0) << c.what;
    }

    PulsotropeProcessor processor;
    // A missing file, a directory, and /dev/zero, which reads as endless zeros, are refused as
    // well.
    EXPECT_FALSE (processor.importSlotFromFile (3, folder.file ("missing.ptrope.xml")));
    EXPECT_FALSE (processor.importSlotFromFile (3, juce::File::getSpecialLocation (juce::File::tempDirectory)));
    EXPECT_FALSE (processor.importSlotFromFile (3, juce::File ("/dev/zero")));
}

// Export fails for an empty slot, an out-of-range slot, and a target whose parent folder does not
// exist, and no file appears.
TEST (PresetBank, ExportOfNothingFails)
{
    TempFolder folder;
    PulsotropeProcessor processor;

    EXPECT_FALSE (processor.exportSlotToFile (60, folder.file ("a.xml")));
    EXPECT_FALSE (processor.exportSlotToFile (128, folder.file ("b.xml")));
    EXPECT_FALSE (folder.file ("a.xml").exists());
    // The text form of an empty or invalid slot is the empty string.
    EXPECT_EQ (processor.slotToXmlString (60), "");
    EXPECT_EQ (processor.slotToXmlString (-1), "");
    EXPECT_FALSE (processor.exportSlotToFile (1, folder.file ("no-such-folder").getChildFile ("c.xml")));
}

// Under a write limit, an export fails and the earlier file survives unchanged, with no temporary
// file left beside it.
TEST (PresetBank, ExportTheDiskTakesOnlyInPartFailsAndKeepsTheEarlierFile)
{
    TempFolder folder;
    PulsotropeProcessor processor;
    const auto file = folder.file ("Run_away.ptrope.xml");
    // The first export of factory slot 5 must exceed 1000 bytes, so the limited export below
    // cannot be written whole.
    ASSERT_TRUE (processor.exportSlotToFile (5, file));
    const auto earlier = file.loadFileAsString();
    ASSERT_GT (earlier.getNumBytesAsUTF8(), 1000u);

    // The rename changes the text, so an unchanged file later shows that the failed export wrote
    // nothing over it.
    processor.renameSlot (5, "Run further");

    {
        // The limit is scoped to this block so the checks below run without it.
        const FileSizeLimit nearlyFullDisk (1000);
        EXPECT_FALSE (processor.exportSlotToFile (5, file));
    }

    EXPECT_EQ (file.loadFileAsString(), earlier);
    // Only one file is in the folder, so the export left no other file behind.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left";
}

// A directory and a named pipe at the target path are left as they are, and the export fails.
TEST (PresetBank, ExportReplacesOnlyARegularFile)
{
    TempFolder folder;
    PulsotropeProcessor processor;

    const auto emptyFolder = folder.file ("folder.ptrope.xml");
    ASSERT_TRUE (emptyFolder.createDirectory());
    const auto pipe = folder.file ("pipe.ptrope.xml");
    // mkfifo creates a named pipe with mode 0644 and returns 0 on success.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);

    const auto fileType = [] (const juce::File& file)
    {
        struct stat info {};
        // S_IFMT masks the file-type bits of st_mode, and 0 stands for a failed stat.
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & S_IFMT : 0u;
    };

    for (const auto& target : { emptyFolder, pipe })
    {
        const auto typeBefore = fileType (target);
        EXPECT_FALSE (processor.exportSlotToFile (5, target)) << target.getFileName();
        // An unchanged type means the target was not replaced by a regular file.
        EXPECT_EQ (fileType (target), typeBefore) << target.getFileName();
    }
}

