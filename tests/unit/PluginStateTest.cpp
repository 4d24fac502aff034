// The state the host keeps in its project: block layout, round trip, migration of old
// versions, and refusal of everything it cannot use.

#include "processor/state/ExternalXml.h"
#include "tests/helpers/HangWatchdog.h"
#include "tests/helpers/MalformedTexts.h"
#include "tests/helpers/ProcessorState.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace pulsotrope::testing;

/** A state document holding the given root attributes and PARAM elements. */
juce::String stateText (const juce::String& rootAttributes, const juce::String& params,
                        const juce::String& rootTag = "PulsotropeParams")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootTag + " " + rootAttributes + ">" + params
         + "</" + rootTag + ">";
}

juce::String param (const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

void restoreText (PulsotropeProcessor& processor, const juce::String& text)
{
    restore (processor, stateBlockWithText (text));
}

/** `depth` elements "<n>" inside each other. */
juce::String nestedElements (int depth)
{
    juce::MemoryOutputStream text;

    for (int i = 0; i < depth; ++i)
        text << "<n>";

    for (int i = 0; i < depth; ++i)
        text << "</n>";

    return text.toString();
}
} // namespace

TEST (PluginState, BlockIsJucesXmlFrameWithASingleLineDocument)
{
    PulsotropeProcessor processor;
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Checked before any byte is read: the frame alone takes 9 bytes, which are 4 magic bytes, a
    // 4-byte length and 1 closing zero, so a smaller block could not be indexed below.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length field counts only the text between the 8-byte header and the closing zero, so it
    // must equal the block size minus 9.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOfState (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PulsotropeParams"));
    // The whole document is expected on one line, with neither carriage returns nor line feeds
    // anywhere in it.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PulsotropeParams");
    EXPECT_EQ (xml->getIntAttribute ("schemaVersion"), 4);
    // 107 PARAM elements followed by the bank, which is why the bank is looked up at index 107 and
    // holds 50 children of its own.
    EXPECT_EQ (xml->getNumChildElements(), 108);
    EXPECT_EQ (xml->getChildElement (107)->getTagName(), "PresetBank");
    EXPECT_EQ (xml->getChildElement (107)->getNumChildElements(), 50);
}

TEST (PluginState, RoundTripIntoAFreshInstanceReproducesParametersAndBank)
{
    PulsotropeProcessor original;
    randomiseParameters (original, 7);
    original.saveToSlot (5);
    // The name carries an ampersand, quotes and angle brackets, so it only survives the round trip
    // if the writer escapes them and the reader unescapes them.
    original.renameSlot (5, "Hall & \"Oates\" <live>");
    original.renameSlot (12, "Swiper renamed");

    PulsotropeProcessor restored;
    restore (restored, stateOf (original));

    for (const auto& [id, value] : allValues (original))
        EXPECT_NEAR (plain (restored, id), value, tolerance (restored, id)) << id;

    EXPECT_EQ (restored.presetBank.toXmlString(), original.presetBank.toXmlString());
    EXPECT_EQ (restored.getCurrentSlot(), 5);
    EXPECT_EQ (restored.getSlotName (5), "Hall & \"Oates\" <live>");
    EXPECT_EQ (restored.getSlotName (12), "Swiper renamed");
    EXPECT_FALSE (restored.isPresetModified());

    // A second trip changes nothing more.
    EXPECT_EQ (textOfState (stateOf (restored)), textOfState (stateOf (original)));
}

TEST (PluginState, RestoreRecordsNoUndoStepAndKeepsTheHistory)
{
    PulsotropeProcessor processor;
    // Two drags and one undo leave one step on each stack; the restore below must leave both
    // counts as they were and must not mark the preset modified.
    dragTo (processor, "feedbackA", 0.7f);
    const auto saved = stateOf (processor);

    dragTo (processor, "feedbackA", 0.2f);
    processor.undo();
    ASSERT_EQ (processor.undoStack.size(), 1u);
    ASSERT_EQ (processor.redoStack.size(), 1u);

    restore (processor, saved);

    EXPECT_EQ (processor.undoStack.size(), 1u);
    EXPECT_EQ (processor.redoStack.size(), 1u);
    EXPECT_FALSE (processor.isPresetModified());
}

TEST (PluginState, UnusableBlocksChangeNothing)
{
    // A saved block differing from the defaults in one value, from which the broken variants below
    // are made.
    const auto valid = [] { PulsotropeProcessor p; setPlain (p, "feedbackA", 0.9f); return stateOf (p); }();

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };

    // Overwrites bytes 4 to 7, the length field, stored little-endian whatever the machine's byte
    // order.
    auto withLength = [] (juce::MemoryBlock block, juce::uint32 length)
    {
        static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return block;
    };

    auto truncated = valid;
    // Halving keeps the header but cuts the text, so the length field then claims more bytes than
    // the block holds.
    truncated.setSize (valid.getSize() / 2);

    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    auto invalidUtf8 = stateBlockWithText (stateText ("", param ("feedbackA", "0.5")));
    // 0xff can never occur in UTF-8, so the text becomes undecodable while the frame stays intact.
    static_cast<juce::uint8*> (invalidUtf8.getData())[20] = 0xff;

    // Three levels of entities, each repeating the one below ten times, so &c; would expand to 10
    // × 10 × 10 = 1000 characters. The case expects the document type to be refused outright, not
    // expanded.
    const juce::String laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE PulsotropeParams [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.5\" note=\"&c;\"/></PulsotropeParams>";

    const Case cases[] = {
        { "no bytes", {} },
        { "only the header", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic number", wrongMagic },
        { "zero length", withLength (valid, 0) },
        { "negative length", withLength (valid, 0xffffffffu) },
        { "text that is not XML", stateBlockWithText ("feedbackA=0.5") },
        { "cut off in the middle", truncated },
        { "invalid UTF-8", invalidUtf8 },
        { "a bank as root", stateBlockWithText ("<PresetBank currentSlot=\"3\"/>") },
        { "a slot as root", stateBlockWithText ("<Slot index=\"1\"><PulsotropeParams/></Slot>") },
        { "a document type with entities", stateBlockWithText (laughs) },
        { "an entity declaration", stateBlockWithText (stateText ("", "<!ENTITY x \"y\">" + param ("feedbackA", "0.5"))) },
        { "elements nested too deeply", stateBlockWithText (stateText ("", param ("feedbackA", "0.5") + nestedElements (300))) },
        // Not well-formed UTF-8: refused at the gate, before any reader looks.
        { "a reference ending in an overlong ';'", stateBlockWithBytes (malformed::stateWithOverlongReferenceEnd) },
        { "an overlong '<'", stateBlockWithBytes (malformed::stateWithOverlongTagStart) },
        { "a lone lead byte", stateBlockWithBytes ("<PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.5\xC9\"/></PulsotropeParams>") },
        { "a surrogate", stateBlockWithBytes ("<PulsotropeParams><PARAM id=\"\xED\xA0\x80\" value=\"1\"/></PulsotropeParams>") },
        { "above U+10FFFF", stateBlockWithBytes ("<PulsotropeParams><PARAM id=\"\xF4\x90\x80\x80\" value=\"1\"/></PulsotropeParams>") },
        { "a sequence cut short at the end", stateBlockWithBytes ("<PulsotropeParams/>\xE2\x82") },
        // References to no character, and binary data for a value tree.
        { "a reference to 0", stateBlockWithText (stateText ("", param ("feedbackA", "0.5&#0;"))) },
        { "a reference beyond U+10FFFF", stateBlockWithText (stateText ("", param ("feedbackA", "&#4294967345;"))) },
        { "a binary value", stateBlockWithText (stateText ("", "<PARAM base64:value=\"0.\" id=\"feedbackA\" value=\"0.5\"/>")) },
    };

    // Each case starts from a processor whose parameters are randomised and whose slot 9 is
    // stored. A refused block that reset anything to defaults would therefore change the saved
    // state compared below.
    for (const auto& c : cases)
    {
        PulsotropeProcessor processor;
        randomiseParameters (processor, 3);
        processor.saveToSlot (9);
        const auto before = stateOf (processor);
        ChangeCounter changes (processor);

        {
            // Scoped to the one call, so a case whose parsing never ends is reported under its own
            // name.
            const HangWatchdog watchdog (c.what);
            processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        }

        EXPECT_EQ (stateOf (processor), before) << c.what;
        // Besides the saved state being identical, no change notification may fire at all.
        EXPECT_EQ (changes.take(), 0) << c.what;
    }

    PulsotropeProcessor processor;
    // A null pointer with a nonzero size must be ignored, leaving the default 0.33 in place.
    processor.setStateInformation (nullptr, 100);
    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.33f);
}

TEST (PluginState, StatesLongerThanAnyRealOneAreRefusedUnparsed)
{
    // `bytes` bytes of text: a value, then a comment that fills it up.
    const auto stateOfSize = [] (size_t bytes)
    {
        // The value comes first and a comment fills the rest of the document, so the size can be
        // chosen freely without adding elements.
        const auto head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PulsotropeParams>" + param ("feedbackA", "0.9") + "<!--";
        const juce::String tail ("--></PulsotropeParams>");
        // Every character is ASCII, so the text's byte count equals the requested `bytes` exactly.
        const auto padding = bytes - head.getNumBytesAsUTF8() - tail.getNumBytesAsUTF8();
        return stateBlockWithText (head + juce::String::repeatedString ("x", (int) padding) + tail);
    };

    PulsotropeProcessor processor;
    randomiseParameters (processor, 11);
    processor.saveToSlot (9);
    const auto before = stateOf (processor);

    // A block is no longer than JUCE's frame around the longest text, whatever its length field says.
    auto trailingBytes = stateBlockWithText (stateText ("", param ("feedbackA", "0.9")));
    // The extra bytes are zero-filled and the length field still names the short text. The block
    // is refused for its total size even though the text it frames is small.
    trailingBytes.setSize (PulsotropeProcessor::MAX_STATE_BLOCK_BYTES + 1, true);

    for (const auto& block : { stateOfSize (maxExternalXmlBytes + 1), trailingBytes })
    {
        ChangeCounter changes (processor);
        // The returning variant of the restore is used here, so the test can check that it reports
        // failure.
        EXPECT_FALSE (processor.restoreStateInformation (block.getData(), (int) block.getSize()));
        EXPECT_EQ (stateOf (processor), before);
        EXPECT_EQ (changes.take(), 0);
    }

    const auto largest = stateOfSize (maxExternalXmlBytes);
    // This ties the two limits together: the longest accepted text in its frame fills a block of
    // exactly MAX_STATE_BLOCK_BYTES.
    ASSERT_EQ (largest.getSize(), PulsotropeProcessor::MAX_STATE_BLOCK_BYTES);
    EXPECT_TRUE (processor.restoreStateInformation (largest.getData(), (int) largest.getSize()));
    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.9f);
}

TEST (PluginState, OnlyParametersComeAlongAndTheLastReadableValueWins)
{
    PulsotropeProcessor processor;
    setPlain (processor, "panB", 0.25f);

    // A state from elsewhere may carry any number of elements of its own, and values of
    // parameters of another version.
    constexpr int numNotes = 100000;
    juce::MemoryOutputStream params;
    // feedbackA appears three times: 0.1, then 0.2, then "loud". Being unreadable, "loud" is
    // skipped, so 0.2 is the last readable value and wins. The PARAM without an id is expected to
    // be dropped.
    params << param ("feedbackA", "0.1") << "<note n=\"0\"/>" << param ("futureParam", "7")
           << param ("feedbackA", "0.2") << param ("feedbackA", "loud") << "<PARAM value=\"3\"/>";

    // 100000 foreign elements between the parameters, which the restore must skip without refusing
    // the state.
    for (int i = 1; i <= numNotes; ++i)
        params << "<note n=\"" << i << "\"/>";

    params << param ("xFeedbackB", "0.3");
    restoreText (processor, stateText ("schemaVersion=\"4\"", params.toString()));

    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.2f);
    EXPECT_FLOAT_EQ (plain (processor, "xFeedbackB"), 0.3f);
    // panB is absent from the state, so it keeps the 0.25 set before the restore.
    EXPECT_FLOAT_EQ (plain (processor, "panB"), 0.25f);

    // The tree holds one element per parameter, of this version or another: the winning
    // ones in their order, then the values of the parameters the state lacks.
    const auto state = processor.apvts.state;
    const auto xmlOfChild = [&state] (int index)
    {
        return state.getChild (index).toXmlString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    };

    // 108 children: the unknown futureParam plus one child for each of the 107 parameters.
    ASSERT_EQ (state.getNumChildren(), 1 + 107);
    // The order follows where each winning element sat in the document. futureParam (fourth
    // element) comes before feedbackA's 0.2 (fifth), and xFeedbackB (last) comes third, even
    // though feedbackA's first element came earlier.
    EXPECT_EQ (xmlOfChild (0), param ("futureParam", "7"));
    EXPECT_EQ (state.getChild (1).getProperty ("id").toString(), "feedbackA");
    EXPECT_FLOAT_EQ ((float) state.getChild (1).getProperty ("value"), 0.2f);
    EXPECT_EQ (state.getChild (2).getProperty ("id").toString(), "xFeedbackB");

    // The remaining parameters follow from position 3 in the order getParameters() gives, skipping
    // the two the state supplied.
    int position = 3;

    for (auto* p : processor.getParameters())
    {
        if (idOf (p) == "feedbackA" || idOf (p) == "xFeedbackB")
            continue;

        const auto child = state.getChild (position++);
        EXPECT_EQ (child.getProperty ("id").toString(), idOf (p));
        EXPECT_EQ ((float) child.getProperty ("value"), plain (processor, idOf (p))) << idOf (p);
    }

    // Nothing of the rest travels on into the next save: the parameters and the bank.
    const auto saved = juce::parseXML (textOfState (stateOf (processor)));
    ASSERT_NE (saved, nullptr);
    // The notes are gone; only the 108 parameter elements and the bank remain.
    EXPECT_EQ (saved->getNumChildElements(), 1 + 107 + 1);

    for (auto* child : saved->getChildIterator())
        EXPECT_TRUE (child->hasTagName ("PARAM") ? child->getStringAttribute ("id").isNotEmpty() : child->hasTagName ("PresetBank"))
            << child->toString();

    PulsotropeProcessor next;
    restore (next, stateOf (processor));
    // Restoring that save into a new instance reproduces the whole tree, futureParam included.
    EXPECT_TRUE (next.apvts.state.isEquivalentTo (state));
}

TEST (PluginState, StateHoldingTheDeepestImportableSlotLoadsAgain)
{
    // The slot document nests exactly as deeply as an import allows; inside the state's
    // bank it sits two levels deeper.
    const auto slotDocument = [] (int depth)
    {
        // Slot and PulsotropeParams take two levels, so depth - 2 nested elements make the
        // document exactly `depth` deep.
        return "<Slot name=\"deep\"><PulsotropeParams>" + param ("feedbackA", "0.25") + nestedElements (depth - 2)
             + "</PulsotropeParams></Slot>";
    };

    PulsotropeProcessor original;
    ASSERT_TRUE (original.importSlotFromXmlString (7, slotDocument (maxExchangedXmlDepth)));
    // One level more than maxExchangedXmlDepth must be refused by the import, which fixes where
    // the limit lies.
    ASSERT_FALSE (original.importSlotFromXmlString (8, slotDocument (maxExchangedXmlDepth + 1)));

    // The state loads; of the slot's nested elements, which are no part of a slot, it keeps none.
    PulsotropeProcessor restored;
    restore (restored, stateOf (original));
    ASSERT_TRUE (restored.isSlotUsed (7));
    const auto slotState = restored.findSlotChild (7).getChild (0);
    // Only the PARAM survives the restore; the chain of nested elements is dropped.
    EXPECT_EQ (slotState.getNumChildren(), 1);
    EXPECT_EQ (storedValue (slotState, "feedbackA").toString(), "0.25");

    auto expected = original.presetBank.createCopy();
    // The original bank still holds the nested chain as child 1 of the slot's parameters. Removing
    // it gives the bank that the restore is expected to produce.
    expected.getChildWithProperty ("index", 7).getChild (0).removeChild (1, nullptr);
    EXPECT_EQ (restored.presetBank.toXmlString(), expected.toXmlString());
}

TEST (PluginState, OldVersionsAreMigrated)
{
    struct Case
    {
        const char* schemaAttribute;
        float slewSpeed, slewFraction;
        float expectedSlewSpeed, expectedSlewFraction;
        int expectedSchema;
    };

    // Worked numbers from the table: with no version, version 0 or version 1, a speed of 400
    // becomes 100 and 10 becomes 2.5, a quarter each time. With version 2 the speed is kept.
    // Fractions go 3 → 7 and 12 → 14, while 13 and 20 stay, at versions up to 2. Version 3 keeps
    // both values.
    const Case cases[] = {
        { "", 400.0f, 3.0f, 100.0f, 7.0f, 3 },
        { "schemaVersion=\"0\"", 400.0f, 3.0f, 100.0f, 7.0f, 3 },
        { "schemaVersion=\"1\"", 400.0f, 3.0f, 100.0f, 7.0f, 3 },
        { "schemaVersion=\"2\"", 400.0f, 3.0f, 400.0f, 7.0f, 3 },
        { "schemaVersion=\"3\"", 400.0f, 3.0f, 400.0f, 3.0f, 3 },
        { "schemaVersion=\"4\"", 400.0f, 3.0f, 400.0f, 3.0f, 4 },
        { "schemaVersion=\"1\"", 10.0f, 12.0f, 2.5f, 14.0f, 3 },
        { "schemaVersion=\"1\"", 10.0f, 13.0f, 2.5f, 13.0f, 3 },
        { "schemaVersion=\"2\"", 0.0f, 20.0f, 0.0f, 20.0f, 3 },
    };

    // Each case writes the same values to both the A and B parameter pairs, so both pairs must be
    // migrated alike.
    for (const auto& c : cases)
    {
        PulsotropeProcessor processor;
        restoreText (processor, stateText (c.schemaAttribute,
                                           param ("slewSpeedA", juce::String (c.slewSpeed))
                                               + param ("throwDistB", juce::String (c.slewSpeed))
                                               + param ("slewFractionA", juce::String (c.slewFraction))
                                               + param ("throwFractionB", juce::String (c.slewFraction))));

        EXPECT_FLOAT_EQ (plain (processor, "slewSpeedA"), c.expectedSlewSpeed) << c.schemaAttribute;
        EXPECT_FLOAT_EQ (plain (processor, "throwDistB"), c.expectedSlewSpeed) << c.schemaAttribute;
        EXPECT_EQ (plain (processor, "slewFractionA"), c.expectedSlewFraction) << c.schemaAttribute;
        EXPECT_EQ (plain (processor, "throwFractionB"), c.expectedSlewFraction) << c.schemaAttribute;
        // After a migration the tree records version 3 while a version 4 state keeps 4, yet every
        // save writes 4, as the next line checks.
        EXPECT_EQ ((int) processor.apvts.state.getProperty ("schemaVersion"), c.expectedSchema) << c.schemaAttribute;
        EXPECT_EQ (juce::parseXML (textOfState (stateOf (processor)))->getIntAttribute ("schemaVersion"), 4);
    }
}

TEST (PluginState, ParametersTheStateLacksKeepTheirValuesAndTheNextSaveStoresThem)
{
    PulsotropeProcessor processor;
    setPlain (processor, "feedbackA", 0.8f);
    setPlain (processor, "panB", 0.25f);

    // Only feedbackB is in the state, so feedbackA and panB must keep their values rather than
    // fall back to defaults.
    restoreText (processor, stateText ("schemaVersion=\"4\"", param ("feedbackB", "0.1")));

    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.8f);
    EXPECT_FLOAT_EQ (plain (processor, "panB"), 0.25f);
    EXPECT_FLOAT_EQ (plain (processor, "feedbackB"), 0.1f);

    PulsotropeProcessor next;
    restore (next, stateOf (processor));
    EXPECT_FLOAT_EQ (plain (next, "feedbackA"), 0.8f);
    EXPECT_FLOAT_EQ (plain (next, "panB"), 0.25f);
    EXPECT_FLOAT_EQ (plain (next, "feedbackB"), 0.1f);
}

TEST (PluginState, UnreadableValuesCountAsMissing)
{
    PulsotropeProcessor processor;
    // Taken before xFeedbackB is set, so `before` holds the starting values the unreadable entries
    // must leave alone.
    const auto before = allValues (processor);
    setPlain (processor, "xFeedbackB", 0.4f);

    // nan, inf, -inf, a word, an empty string, a number with a unit, and 1e999 are all expected to
    // be read as missing. 1e999 is beyond any float. "12ms" must not be read as 12 from its
    // numeric prefix.
    restoreText (processor, stateText ("schemaVersion=\"4\"",
                                       param ("feedbackA", "nan") + param ("feedbackB", "inf")
                                           + param ("xFeedbackA", "-inf") + param ("xFeedbackB", "loud")
                                           + param ("minDelA", "") + param ("minDelB", "12ms")
                                           + param ("panA", "1e999") + param ("panB", "0.25")));

    EXPECT_EQ (plain (processor, "feedbackA"), before.at ("feedbackA"));
    EXPECT_EQ (plain (processor, "feedbackB"), before.at ("feedbackB"));
    EXPECT_EQ (plain (processor, "xFeedbackA"), before.at ("xFeedbackA"));
    EXPECT_FLOAT_EQ (plain (processor, "xFeedbackB"), 0.4f);
    EXPECT_EQ (plain (processor, "minDelA"), before.at ("minDelA"));
    EXPECT_EQ (plain (processor, "minDelB"), before.at ("minDelB"));
    EXPECT_EQ (plain (processor, "panA"), before.at ("panA"));
    EXPECT_FLOAT_EQ (plain (processor, "panB"), 0.25f);

    // What was kept is stored as a number, so the next restore reads it.
    PulsotropeProcessor next;
    restore (next, stateOf (processor));
    EXPECT_FLOAT_EQ (plain (next, "xFeedbackB"), 0.4f);
}

TEST (PluginState, ElementWithoutValueGivesTheLayoutDefault)
{
    PulsotropeProcessor processor;
    // The processor starts this parameter at 3, while the value-less element below gives 1. So the
    // restore uses the layout's default, not the current value; the B counterpart is untouched and
    // stays 3.
    ASSERT_EQ (plain (processor, "outFiltChainOrderA"), 3.0f);

    restoreText (processor, stateText ("schemaVersion=\"4\"", "<PARAM id=\"outFiltChainOrderA\"/>"));

    EXPECT_EQ (plain (processor, "outFiltChainOrderA"), 1.0f);
    EXPECT_EQ (plain (processor, "outFiltChainOrderB"), 3.0f);
}

TEST (PluginState, RootTagInAnyCaseKeepsTheTreeTypeExact)
{
    PulsotropeProcessor processor;
    // The root tag is written all in lower case; it must still be accepted.
    restoreText (processor, stateText ("schemaVersion=\"4\"", param ("feedbackA", "0.6"), "pulsotropeparams"));

    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.6f);
    // The tree keeps its exact mixed-case type, so the next save writes the usual tag.
    EXPECT_TRUE (processor.apvts.state.hasType ("PulsotropeParams"));

    const auto saved = stateOf (processor);
    EXPECT_EQ (juce::parseXML (textOfState (saved))->getTagName(), "PulsotropeParams");

    PulsotropeProcessor next;
    restore (next, saved);
    EXPECT_FLOAT_EQ (plain (next, "feedbackA"), 0.6f);
}

TEST (PluginState, BankFromTheStateLosesBypassAndMissingSlotDefaultsToZero)
{
    PulsotropeProcessor processor;
    setPlain (processor, "bypass", 1.0f);

    // The state's top-level bypass of 0 applies; the bypass stored inside slot 3 must be stripped.
    // The bank has no currentSlot attribute and also holds an element that is not a Slot.
    restoreText (processor, stateText ("schemaVersion=\"4\"",
                                       param ("bypass", "0")
                                           + "<PresetBank><Slot index=\"3\" name=\"Three\"><PulsotropeParams>"
                                           + param ("bypass", "1") + param ("feedbackA", "0.2")
                                           + "</PulsotropeParams></Slot><Other index=\"4\"/></PresetBank>"));

    EXPECT_EQ (plain (processor, "bypass"), 0.0f);
    // Without a currentSlot attribute the current slot becomes 0.
    EXPECT_EQ (processor.getCurrentSlot(), 0);

    // Only slots are part of a bank.
    EXPECT_EQ (processor.presetBank.getNumChildren(), 1);
    ASSERT_TRUE (processor.isSlotUsed (3));
    EXPECT_FALSE (processor.isSlotUsed (1));
    EXPECT_FALSE (holdsParam (processor.findSlotChild (3).getChild (0), "bypass"));
    EXPECT_TRUE (holdsParam (processor.findSlotChild (3).getChild (0), "feedbackA"));

    // The bank is not part of the parameter tree.
    EXPECT_FALSE (processor.apvts.state.getChildWithName ("PresetBank").isValid());
}

TEST (PluginState, OnlyTheLiveBankIsSaved)
{
    const auto bank = [] (const juce::String& name)
    {
        return "<PresetBank currentSlot=\"5\"><Slot index=\"5\" name=\"" + name + "\"><PulsotropeParams/></Slot></PresetBank>";
    };

    PulsotropeProcessor processor;
    // Three banks in one state; the test expects the first, named "live", to be the one taken. The
    // later two must not reach the next save.
    restoreText (processor, stateText ("schemaVersion=\"4\"", bank ("live") + bank ("stale 1") + bank ("stale 2")));
    ASSERT_EQ (processor.getSlotName (5), "live");
    processor.renameSlot (5, "renamed");

    PulsotropeProcessor next;
    restore (next, stateOf (processor));
    EXPECT_EQ (next.getSlotName (5), "renamed");
    // The new instance's bank matches the renamed live bank exactly, so no stale bank came along.
    EXPECT_EQ (next.presetBank.toXmlString(), processor.presetBank.toXmlString());
}

TEST (PluginState, StateWithoutBankChangesOnlyTheParameters)
{
    PulsotropeProcessor processor;
    processor.saveToSlot (60);
    processor.renameSlot (60, "Mine");
    const auto bankBefore = processor.presetBank.toXmlString();

    // The state has no PresetBank, so the bank, the current slot 60 and the unmodified flag must
    // all survive.
    restoreText (processor, stateText ("schemaVersion=\"4\"", param ("feedbackA", "0.15")));

    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.15f);
    EXPECT_EQ (processor.presetBank.toXmlString(), bankBefore);
    EXPECT_EQ (processor.getCurrentSlot(), 60);
    EXPECT_FALSE (processor.isPresetModified());
}

TEST (PluginState, HostThreadSavesAndRestoresWhileTheEditorWorksOnTheBank)
{
    PulsotropeProcessor processor;
    std::atomic<bool> done { false };

    // Ten save-and-restore round trips, as a host would make them, run on their own thread while
    // the loop below keeps changing the bank.
    std::thread host ([&]
    {
        for (int i = 0; i < 10; ++i)
        {
            const auto block = stateOf (processor);
            restore (processor, block);
        }

        done = true;
    });

    for (int i = 0; ! done; ++i)
    {
        // Cycles through slots 50 to 69, so each slot is saved and renamed many times while the
        // host thread works.
        const auto slot = 50 + i % 20;
        processor.saveToSlot (slot);
        processor.renameSlot (slot, "take " + juce::String (i));
        // Readers run alongside the writes; their results are discarded, since only running them
        // at the same time matters here.
        juce::ignoreUnused (processor.getSlotName (slot), processor.isPresetModified(), processor.slotToXmlString (slot));
    }

    host.join();

    // The bank is whole: every stored slot has its index, a name and its parameters.
    for (const auto& slot : processor.presetBank)
    {
        EXPECT_TRUE (slot.hasProperty ("index"));
        EXPECT_TRUE (slot.hasProperty ("name"));
        EXPECT_EQ (slot.getNumChildren(), 1);
    }
}
