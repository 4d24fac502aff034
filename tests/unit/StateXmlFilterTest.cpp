// What a restore keeps of a state's XML text before anything is parsed: every part of a
// real state, and nothing else.

#include "processor/state/ExternalXml.h"
#include "processor/state/StateTrees.h"
#include "processor/state/StateXmlFilter.h"
#include "tests/helpers/JuceXmlReading.h"
#include "tests/helpers/ProcessorState.h"

#include <gtest/gtest.h>

namespace
{
using namespace pulsotrope::testing;

// The ids the case tests treat as this version's parameters; any other id counts as a parameter of
// another version.
const juce::StringArray someIds { "feedbackA", "xFeedbackB", "bypass" };

std::optional<std::string> filtered (const juce::String& text, const juce::StringArray& ids = someIds)
{
    // An empty optional means the filter refused the whole text.
    return filterStateXml (text.toRawUTF8(), ids, maxStateXmlDepth);
}

juce::StringArray parameterIdsOf (PulsotropeProcessor& processor)
{
    juce::StringArray ids;

    for (auto* p : processor.getParameters())
        ids.add (idOf (p));

    return ids;
}

// JUCE's own reading of the text, the reference that the filter's output is compared against.
juce::ValueTree treeOf (const juce::String& text) { return treeByJucesReading (text); }
} // namespace

TEST (StateXmlFilter, KeepsEveryPartOfARealState)
{
    PulsotropeProcessor processor;
    // A fixed seed gives every parameter a value that is neither default nor random from run to
    // run. The slot is then saved and given a name full of characters that XML must escape, plus
    // non-ASCII bytes, and slot 127 gets an empty name.
    randomiseParameters (processor, 21);
    setPlain (processor, "bypass", 0.0f);
    setPlain (processor, "lockDelay", 1.0f);
    processor.delayMsA.store (480.5f);
    processor.delayMsB.store (960.25f);
    processor.saveToSlot (9);
    processor.renameSlot (9, "Hall & \"Oates\" <live> 'quoted' \xc3\xa9");
    processor.renameSlot (127, "");

    const auto text = textOfState (stateOf (processor));
    const auto kept = filtered (text, parameterIdsOf (processor));
    ASSERT_TRUE (kept.has_value());

    // All of it, with the values of the parameters that no longer exist, which the factory
    // bank's last slot holds.
    const auto expected = treeOf (text);
    // Makes sure the stored state really holds a parameter with no current id, so the comparison
    // below covers keeping one.
    ASSERT_TRUE (holdsParam (expected.getChildWithName ("PresetBank").getChildWithProperty ("index", "127").getChild (0), "outFiltHpSteepA"));

    // The kept text is checked three ways: as an equivalent tree, as the same XML text, and
    // through the filter's own tree builder.
    const auto keptTree = treeOf (juce::String::fromUTF8 (kept->data(), (int) kept->size()));
    EXPECT_TRUE (keptTree.isEquivalentTo (expected));
    EXPECT_EQ (keptTree.toXmlString(), expected.toXmlString());
    EXPECT_EQ (treeOfKeptStateXml (*kept).toXmlString(), expected.toXmlString());
}

TEST (StateXmlFilter, LeavesOutEverythingElse)
{
    struct Case
    {
        const char* what;
        const char* text;
        const char* expected;
    };

    // In these expectations the root keeps its name's case, the first schemaVersion is kept with
    // its quotes as written, and the XML declaration is dropped. An element without an identifier
    // is dropped; one with a repeated id keeps the first id, keeps its value quoted as written,
    // and loses its children and other attributes.
    const Case cases[] = {
        { "an empty root", "<PulsotropeParams/>", "<PulsotropeParams></PulsotropeParams>" },
        { "the root in another case, with other attributes and a second schema version",
          "<?xml version=\"1.0\"?> <pulsotropeParams a=\"1\" schemaVersion='2' schemaVersion=\"3\" b=\"2\"></pulsotropeParams>",
          "<pulsotropeParams schemaVersion='2'></pulsotropeParams>" },
        { "text, comments, CDATA and processing instructions",
          "<PulsotropeParams>text &amp; more<!-- <PARAM id=\"feedbackA\" value=\"1\"/> --><![CDATA[<x/>]]><?pi x?>"
          "<PARAM id=\"feedbackA\" value=\"0.5\"/></PulsotropeParams>",
          "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.5\"/></PulsotropeParams>" },
        { "elements of other names, with what they hold",
          "<PulsotropeParams><u/><Param id=\"feedbackA\" value=\"1\"/><x><PARAM id=\"feedbackA\" value=\"1\"/></x>"
          "<PARAM id=\"bypass\" value=\"1\"/></PulsotropeParams>",
          "<PulsotropeParams><PARAM id=\"bypass\" value=\"1\"/></PulsotropeParams>" },
        { "elements without an identifier, other attributes and children",
          "<PulsotropeParams><PARAM value=\"2\"/>"
          "<PARAM note=\"x\" value = '0.25' id=\"feedbackA\" id=\"bypass\" valueB=\"x\"><n><n/></n></PARAM></PulsotropeParams>",
          "<PulsotropeParams><PARAM value='0.25' id=\"feedbackA\"/></PulsotropeParams>" },
        { "parameters of another version like those of this one",
          "<PulsotropeParams><PARAM id=\"futureParam\" value=\"1\"/><PARAM id=\"feedbackA\" value=\"0.5\"/><PARAM id=\"futureParam\" value=\"2\" x=\"y\"/>"
          "<PARAM id=\"futureParam\" value=\"x\"/><PARAM id=\"\" value=\"3\"/></PulsotropeParams>",
          "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.5\"/><PARAM id=\"futureParam\" value=\"2\"/><PARAM id=\"\" value=\"3\"/></PulsotropeParams>" },
        { "the last readable element of each parameter, in their order",
          "<PulsotropeParams><PARAM id=\"xFeedbackB\" value=\"0.1\"/><PARAM id=\"feedbackA\" value=\"0.2\"/>"
          "<PARAM id=\"xFeedbackB\" value=\"0.3\"/><PARAM id=\"xFeedbackB\" value=\"loud\"/><PARAM id=\"xFeedbackB\" value=\"1e999\"/>"
          "<PARAM id=\"bypass\" value=\"1\"/><PARAM id=\"bypass\"/></PulsotropeParams>",
          "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.2\"/><PARAM id=\"xFeedbackB\" value=\"0.3\"/><PARAM id=\"bypass\"/></PulsotropeParams>" },
        { "identifiers and values written with references, as they stand",
          "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.1\"/><PARAM id=\"feedback&#65;\" value=\"0&#x2E;5\"/>"
          "<PARAM id=\"xFeedbackB\" value=\"0.2\"/><PARAM id=\"xFeedback&#x42;\" value=\"0&#46;x\"/></PulsotropeParams>",
          "<PulsotropeParams><PARAM id=\"feedback&#65;\" value=\"0&#x2E;5\"/><PARAM id=\"xFeedbackB\" value=\"0.2\"/></PulsotropeParams>" },
        { "the first bank only, with its current slot, and no bank inside a slot",
          "<PulsotropeParams><PresetBank currentSlot=\"3\" x=\"1\"><Slot index=\"3\" name=\"A\"><PulsotropeParams>"
          "<PresetBank currentSlot=\"4\"/></PulsotropeParams></Slot></PresetBank><PresetBank currentSlot=\"5\"/></PulsotropeParams>",
          "<PulsotropeParams><PresetBank currentSlot=\"3\"><Slot index=\"3\" name=\"A\"><PulsotropeParams></PulsotropeParams></Slot></PresetBank></PulsotropeParams>" },
        { "slots of the numbers 1 to 127, the first of each, read as the bank reads them",
          "<PulsotropeParams><PresetBank><Slot index=\"0\"/><Slot index=\"128\"/><Slot index=\"-1\"/><Slot index=\"abc\"/><Slot name=\"no number\"/>"
          "<Slot index=\" 7 \" name=\"first\"/><Slot index=\"7\" name=\"second\"/><Slot index=\"12.9\"/><Slot index=\"1&#50;7\"/><Other index=\"4\"/></PresetBank></PulsotropeParams>",
          "<PulsotropeParams><PresetBank><Slot index=\" 7 \" name=\"first\"></Slot><Slot index=\"12.9\"></Slot><Slot index=\"1&#50;7\"></Slot></PresetBank></PulsotropeParams>" },
        { "a slot's attributes and its first element when that is a parameter state",
          "<PulsotropeParams><PresetBank><Slot frozenDelMsB=\"2\" index=\"1\" colour=\"red\" name=\"a &quot;b&quot;\" frozenDelMsA=\"1\">"
          "<PulsotropeParams schemaVersion=\"1\" x=\"y\"><PARAM id=\"feedbackA\" value=\"0.7\"/><u/></PulsotropeParams><PulsotropeParams/></Slot>"
          "<Slot index=\"2\"><u/><PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.7\"/></PulsotropeParams></Slot></PresetBank></PulsotropeParams>",
          "<PulsotropeParams><PresetBank><Slot frozenDelMsB=\"2\" index=\"1\" name=\"a &quot;b&quot;\" frozenDelMsA=\"1\">"
          "<PulsotropeParams schemaVersion=\"1\"><PARAM id=\"feedbackA\" value=\"0.7\"/></PulsotropeParams></Slot><Slot index=\"2\"></Slot></PresetBank></PulsotropeParams>" },
    };

    for (const auto& c : cases)
    {
        const auto kept = filtered (c.text);
        ASSERT_TRUE (kept.has_value()) << c.what;
        EXPECT_EQ (*kept, c.expected) << c.what;
        // Each kept text must also read as a valid tree through JUCE, and the filter's own tree
        // builder must agree with that reading.
        const auto keptTree = treeOf (juce::String::fromUTF8 (kept->data(), (int) kept->size()));
        ASSERT_TRUE (keptTree.isValid()) << c.what;
        EXPECT_EQ (treeOfKeptStateXml (*kept).toXmlString(), keptTree.toXmlString()) << c.what;
    }
}

// What is kept becomes the tree JUCE would make of it, without JUCE's parser, whose time
// grows with the square of the references in one attribute.
TEST (StateXmlFilter, TheTreeOfWhatIsKeptIsTheTreeJuceMakesOfIt)
{
    // Each repetition holds eight references, so the name attribute carries 1600 of them.
    const auto references = juce::String::repeatedString ("&amp;&lt;&gt;&quot;&apos;&#65;&#x263A;&#x1F600;", 200);
    const juce::String texts[] = {
        "<PulsotropeParams schemaVersion=\"4\"><PARAM id=\"feedbackA\" value=\"0.5\"/><PresetBank currentSlot=\"2\">"
        "<Slot index=\"2\" name=\"" + references + " \xc3\xa9\" frozenDelMsA=\"12.5\"><PulsotropeParams><PARAM id=\"bypass\" value=\"1\"/>"
        "</PulsotropeParams></Slot><Slot index=\"3\" name='single &#39;quoted&#39;'/></PresetBank></PulsotropeParams>",
        "<PulsotropeParams/>",
    };

    for (const auto& text : texts)
    {
        const auto kept = filtered (text);
        ASSERT_TRUE (kept.has_value());
        const auto tree = treeOfKeptStateXml (*kept);
        ASSERT_TRUE (tree.isValid());
        EXPECT_EQ (tree.toXmlString(), treeOf (text).toXmlString());
    }

    // An unclosed element, a root with no closing tag and empty text must each give an invalid
    // tree rather than a partial one.
    EXPECT_FALSE (treeOfKeptStateXml ("<PulsotropeParams><PARAM id=\"a\"").isValid());
    EXPECT_FALSE (treeOfKeptStateXml ("<PulsotropeParams><PARAM id=\"a\"/>").isValid());
    EXPECT_FALSE (treeOfKeptStateXml ("").isValid());
}

TEST (StateXmlFilter, KeepsABoundedNumberOfParametersOfAnotherVersionInEachState)
{
    // Makes count foreign elements with the ids other0 up to other(count - 1).
    const auto params = [] (int count)
    {
        juce::String text;

        for (int i = 0; i < count; ++i)
            text << "<PARAM id=\"other" << i << "\" value=\"1\"/>";

        return text;
    };

    const auto state = [] (const juce::String& content) { return "<PulsotropeParams>" + content + "</PulsotropeParams>"; };
    const auto limit = (int) maxForeignParamsPerState;

    // Beyond the limit no new one is taken, but a later value of one already taken is.
    const auto kept = filtered (state (params (limit + 50) + "<PARAM id=\"other0\" value=\"2\"/><PARAM id=\"feedbackA\" value=\"0.5\"/>"));
    ASSERT_TRUE (kept.has_value());
    EXPECT_EQ (*kept, state (params (limit).fromFirstOccurrenceOf ("/>", false, false)
                             + "<PARAM id=\"other0\" value=\"2\"/><PARAM id=\"feedbackA\" value=\"0.5\"/>").toStdString());

    // The limit holds for each parameter state, the root's and each slot's.
    const auto slot = [&] (int index) { return "<Slot index=\"" + juce::String (index) + "\">" + state (params (limit + 1)) + "</Slot>"; };
    const auto bank = filtered (state (params (limit + 1) + "<PresetBank>" + slot (1) + slot (2) + "</PresetBank>"));
    ASSERT_TRUE (bank.has_value());
    // None of the three states keeps the foreign parameter numbered the same as the limit, which
    // is the first one past it.
    EXPECT_EQ (juce::String (*bank).length(), juce::String (*bank).replace ("other" + juce::String (limit) + "\"", "").length());
    // other0 is kept once in each of the three states: the root's and those of the two slots.
    EXPECT_EQ (juce::String (*bank).replace ("id=\"other0\"", "#").retainCharacters ("#"), "###");
}

TEST (StateXmlFilter, RefusesWhatIsNotAPlainStateDocument)
{
    // Makes depth nested elements, opened and closed in turn.
    const auto nested = [] (int depth) { return juce::String::repeatedString ("<n>", depth) + juce::String::repeatedString ("</n>", depth); };

    // Refused outright: empty text, text that is not XML, a root other than PulsotropeParams,
    // entity declarations, an unknown entity, an unquoted attribute and an unclosed root.
    const juce::String refused[] = {
        "",
        "not xml",
        "<PresetBank/>",
        "<Slot index=\"1\"><PulsotropeParams/></Slot>",
        "<?xml version=\"1.0\"?><!DOCTYPE PulsotropeParams [<!ENTITY a \"b\">]><PulsotropeParams/>",
        "<PulsotropeParams><!ENTITY a \"b\"><PARAM id=\"feedbackA\" value=\"1\"/></PulsotropeParams>",
        "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"&unknown;\"/></PulsotropeParams>",
        "<PulsotropeParams><PARAM id=\"feedbackA\" value=1/></PulsotropeParams>",
        "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"1\"/>",
        // References the plug-in's writer never writes, which JUCE reads as nothing, as a
        // surrogate's bytes or modulo 2^32.
        "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.5&#0;\"/></PulsotropeParams>",
        "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"&#4294967345;\"/></PulsotropeParams>",
        "<PulsotropeParams><PARAM id=\"&#xDC00;\" value=\"1\"/></PulsotropeParams>",
        "<PulsotropeParams><PresetBank><Slot index=\"&#0;5\"/></PresetBank></PulsotropeParams>",
        // Binary data to a value tree, on a kept element or on one left out.
        "<PulsotropeParams><PARAM base64:value=\"0.\" id=\"feedbackA\" value=\"0.5\"/></PulsotropeParams>",
        "<PulsotropeParams><x base64:y=\"AAAA\"/></PulsotropeParams>",
        // Too deep, even where nothing of it would be kept.
        "<PulsotropeParams>" + nested (maxStateXmlDepth) + "</PulsotropeParams>",
    };

    for (const auto& text : refused)
        EXPECT_FALSE (filtered (text).has_value()) << text.substring (0, 100);

    // One level fewer is accepted, so the root together with its nesting may reach
    // maxStateXmlDepth levels but not go beyond it.
    EXPECT_TRUE (filtered ("<PulsotropeParams>" + nested (maxStateXmlDepth - 1) + "</PulsotropeParams>").has_value());
}
