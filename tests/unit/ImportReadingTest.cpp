// How a preset, pasted text or a bank is read: what is kept is what the tree-building
// reading kept (JUCE's parse of the whole document, a copy written out under a host state's
// root and filtered as a host state is), and reading takes time in proportion to the text.

#include "processor/state/ExternalXml.h"
#include "processor/state/PlainXmlScanner.h"
#include "processor/state/StateTrees.h"
#include "processor/state/StateXmlFilter.h"
#include "tests/helpers/CraftedImports.h"
#include "tests/helpers/JuceXmlReading.h"
#include "tests/helpers/ProcessorState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace
{
using namespace pulsotrope::testing;

//==============================================================================
// The tree-building reading, which took time that grew with the square of the attributes.

juce::ValueTree keptByTreeReading (const juce::ValueTree& exchanged, const juce::StringArray& ids)
{
    // A bank document is kept whole as a child of a host state's root, while a preset's parameter
    // state has its properties and children merged into that root, so both reach filterStateXml in
    // the shape a stored host state has.
    const bool isBank = exchanged.hasType ("PresetBank");
    juce::ValueTree state (PARAMETER_STATE_TYPE);

    // For the "a bank" document, this makes the root hold one PresetBank child; for a preset's
    // parameter state, the root ends up with the preset's own schemaVersion, PARAM children and
    // any stray elements.
    if (isBank)
        state.appendChild (exchanged.createCopy(), nullptr);
    else
        state.copyPropertiesAndChildrenFrom (exchanged, nullptr);

    // The tree is written as one line without an XML header, so filterStateXml reads the same raw
    // UTF-8 it would read from a host's saved state, limited to maxStateXmlDepth.
    const auto text = state.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto kept = filterStateXml (text.toRawUTF8(), ids, maxStateXmlDepth);

    // An empty optional from the filter means the whole state was refused, and the invalid tree
    // returned here makes both callers report a refusal.
    if (! kept.has_value())
        return {};

    // The filter's kept bytes are parsed again by JUCE; if that parse yields no element, the tree
    // below stays invalid and the document counts as refused.
    const auto keptXml = juce::XmlDocument (juce::String::fromUTF8 (kept->data(), (int) kept->size())).getDocumentElement();
    auto keptState = keptXml != nullptr ? juce::ValueTree::fromXml (*keptXml) : juce::ValueTree();

    // For a bank, only the PresetBank child is the result; the root it was written under is
    // dropped.
    if (isBank)
        return keptState.getChildWithName ("PresetBank");

    // A preset may carry a PresetBank inside its parameter state, as the "crowded" document does.
    // Each one the filter kept is removed here, so the expected preset holds none. The child is
    // looked up again after each removal until no PresetBank is left.
    for (auto bank = keptState.getChildWithName ("PresetBank"); bank.isValid(); bank = keptState.getChildWithName ("PresetBank"))
        keptState.removeChild (bank, nullptr);

    return keptState;
}

/** JUCE's reading of what the scanner takes of a preset's or bank's depth. */
juce::ValueTree treeByJucesParse (const juce::String& text)
{
    // The text is refused when it is not well-formed UTF-8 or when it fails the external-XML
    // checks. An empty result means refusal to every caller.
    const auto gated = OutsideText::fromUncheckedString (text);

    if (! gated.has_value() || ! passesExternalXmlChecks (*gated))
        return {};

    // The scanner reads the whole text only to reject it: on a refused token or on nesting beyond
    // maxExchangedXmlDepth. Once it reaches the end, JUCE parses the original text into the tree
    // that is returned.
    for (PlainXmlScanner scanner (gated->c_str());;)
    {
        const auto token = scanner.next();

        if (token == PlainXmlScanner::Token::refused || scanner.depth() > maxExchangedXmlDepth)
            return {};

        if (token == PlainXmlScanner::Token::end)
            return treeByJucesReading (text);
    }
}

/** The slot's name and parameter state; nothing when the preset is refused. */
struct ExpectedSlot
{
    // The slot's name as the import should store it.
    juce::String name;
    // The kept parameter state as XML text, compared with what the processor stores for the slot.
    juce::String parameters;
};

std::optional<ExpectedSlot> slotByTreeReading (const juce::String& text, const juce::StringArray& ids)
{
    const auto source = treeByJucesParse (text);

    // Only a root named exactly "Slot" whose first child is the parameter state is taken.
    // ValueTree type names are case-sensitive, so "a slot of another case" and "a parameter state
    // of another case" are refused here. "parameters after other elements" is refused as well,
    // because its first child is Other.
    if (! source.hasType ("Slot") || ! source.getChild (0).hasType (PARAMETER_STATE_TYPE))
        return std::nullopt;

    // Only the first child counts, so in "a second parameter state" the later PulsotropeParams
    // plays no part in what is kept.
    const auto parameters = keptByTreeReading (source.getChild (0), ids);

    if (! parameters.isValid())
        return std::nullopt;

    // A slot without a name attribute, such as "no name, other slot attributes", is expected to be
    // called "Slot 9", the slot both tests import into.
    return ExpectedSlot { source.getProperty ("name", "Slot 9").toString(), parameters.toXmlString() };
}

/** The bank's slots as they are stored once imported; nothing when the bank is refused. */
std::optional<juce::StringArray> bankByTreeReading (const juce::String& text, const juce::StringArray& ids)
{
    const auto parsed = treeByJucesParse (text);
    // The root must be named exactly "PresetBank". A lowercase bank, a preset or a host state
    // wrapping a bank gives an invalid tree, and so a refusal.
    const auto bank = parsed.hasType ("PresetBank") ? keptByTreeReading (parsed, ids) : juce::ValueTree();

    if (! bank.isValid())
        return std::nullopt;

    juce::StringArray slots;

    for (const auto& child : bank)
    {
        // A copy is taken so that stripping bypass leaves the kept bank unchanged.
        auto slot = child.createCopy();

        // A slot with no children, such as an index with empty content, is stored as it stands.
        // Otherwise the bypass parameter is removed from its first child, since the processor is
        // expected to store imported slots without it.
        if (slot.getNumChildren() > 0)
            stripParamsFromState (slot.getChild (0), { "bypass" });

        slots.add (slot.toXmlString());
    }

    return slots;
}

//==============================================================================
juce::String param (const juce::String& id, const juce::String& value)
{
    // Builds one PARAM element. The id and value are inserted as given, so callers can pass entity
    // references or malformed values on purpose.
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

juce::String preset (const juce::String& slotAttributes, const juce::String& content)
{
    // Wraps a Slot element in a standard XML declaration. The attributes are inserted raw, which
    // lets documents repeat or misspell them.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Slot " + slotAttributes + ">" + content + "</Slot>";
}

juce::String manyForeignParams()
{
    juce::String params;

    // 200 PARAM elements whose ids match none of the processor's parameters. They give the filter
    // many entries to discard and make the text longer.
    for (int i = 0; i < 200; ++i)
        params << param ("fromAnotherVersion" + juce::String (i), juce::String (i));

    return params;
}

// A labelled input: what is shown in the test's trace, and text is the document that is imported.
struct Document
{
    juce::String what;
    juce::String text;
};

std::vector<Document> presetDocuments()
{
    // A default-constructed processor provides the factory presets, one document for each slot it
    // reports as used.
    const PulsotropeProcessor factory;
    std::vector<Document> documents;

    for (int slot = 1; slot <= PulsotropeProcessor::LAST_SLOT; ++slot)
        if (factory.isSlotUsed (slot))
            documents.push_back ({ "factory slot " + juce::String (slot), factory.slotToXmlString (slot) });

    // Each kind of element that can hold attributes gets a preset carrying 50 extra attributes on
    // that element.
    for (auto holder : { AttributeHolder::slot, AttributeHolder::parameterState, AttributeHolder::param, AttributeHolder::unknownElement })
        documents.push_back ({ juce::String ("attributes ") + describe (holder), presetWithAttributes (holder, 50) });

    const std::vector<Document> crafted = {
        { "crowded", preset ("name=\"Crowded\" colour=\"red\"",
                             "<PulsotropeParams schemaVersion=\"4\" junk=\"1\">" + param ("feedbackA", "0.1") + param ("feedbackA", "0.2")
                                 + "<Junk>" + param ("feedbackB", "0.9") + "</Junk>"
                                 + "<PresetBank><Slot index=\"4\" name=\"hidden\"><PulsotropeParams/></Slot></PresetBank>"
                                 + manyForeignParams() + param ("feedbackA", "0.3")
                                 + "some text<!-- a comment --></PulsotropeParams><Junk/>") },
        { "references", preset ("name=\"a &amp; b &#x263A; &lt;c&gt; &quot;d&quot; &apos;e&apos;\"",
                                "<PulsotropeParams schemaVersion=\"&#52;\">" + param ("feedback&#65;", "&#48;.25")
                                    + param ("feedbackB", " 0.5 ") + param ("a&amp;b", "1") + "</PulsotropeParams>") },
        { "single quotes and spaces", "<Slot  name = 'quoted' >\n  <PulsotropeParams\n schemaVersion='4'>"
                                      "<PARAM value='0.7' id='feedbackA' /></PulsotropeParams>\n</Slot>" },
        { "comments, CDATA, instructions and text",
          "<?xml version=\"1.0\"?><!-- before --><?pi x?>\n<Slot name=\"c\">text<![CDATA[<PARAM id=\"feedbackB\" value=\"1\"/>]]>"
          "<PulsotropeParams><?pi y?><!-- <PARAM id=\"feedbackB\" value=\"1\"/> -->" + param ("feedbackA", "0.4")
              + "</PulsotropeParams></Slot><!-- after --> trailing" },
        { "values that cannot be applied", preset ("name=\"v\"", "<PulsotropeParams>" + param ("feedbackA", "0.2") + param ("feedbackA", "abc")
                                                                      + param ("feedbackB", "") + "<PARAM id=\"gainA\"/>"
                                                                      + "<PARAM value=\"1\"/></PulsotropeParams>") },
        { "parameters holding elements", preset ("name=\"p\"", "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.6\"><PARAM id=\"feedbackB\" value=\"1\"/>"
                                                                   "</PARAM></PulsotropeParams>") },
        { "binary attributes", preset ("name=\"b\"", "<PulsotropeParams base64:schemaVersion=\"1.NA\">"
                                                         "<PARAM id=\"feedbackA\" base64:value=\"1.NA\"/></PulsotropeParams>") },
        { "a slot inside the parameter state", preset ("name=\"s\"", "<PulsotropeParams><Slot index=\"2\"><PulsotropeParams>" + param ("feedbackA", "1")
                                                                         + "</PulsotropeParams></Slot>" + param ("feedbackB", "0.1") + "</PulsotropeParams>") },
        { "a second parameter state", preset ("name=\"two\"", "<PulsotropeParams>" + param ("feedbackA", "0.1") + "</PulsotropeParams><PulsotropeParams>"
                                                                  + param ("feedbackA", "0.9") + "</PulsotropeParams>") },
        { "no name, other slot attributes", preset ("index=\"70\" frozenDelMsA=\"5\"", "<PulsotropeParams/>") },
        { "a parameter state of another case", preset ("name=\"x\"", "<pulsotropeparams>" + param ("feedbackA", "1") + "</pulsotropeparams>") },
        { "parameters after other elements", preset ("name=\"x\"", "<Other/><PulsotropeParams>" + param ("feedbackA", "1") + "</PulsotropeParams>") },
        { "a slot of another case", "<slot name=\"x\"><PulsotropeParams/></slot>" },
        { "a bank", "<PresetBank><Slot index=\"3\"><PulsotropeParams/></Slot></PresetBank>" },
        { "malformed", "<Slot name=\"x\"><PulsotropeParams>" },
        { "a broken reference", preset ("name=\"&nope;\"", "<PulsotropeParams/>") },
        { "a document type", "<!DOCTYPE Slot><Slot name=\"x\"><PulsotropeParams/></Slot>" },
        { "too deep", preset ("name=\"deep\"", "<PulsotropeParams>" + juce::String::repeatedString ("<a>", 70)
                                                   + juce::String::repeatedString ("</a>", 70) + "</PulsotropeParams>") },
        { "not XML", "feedbackA = 0.2" },
        { "empty", "" },
    };

    // The crafted cases follow the factory slots and attribute documents, so trace labels identify
    // each case rather than its position.
    documents.insert (documents.end(), crafted.begin(), crafted.end());
    return documents;
}

std::vector<Document> bankDocuments()
{
    const PulsotropeProcessor factory;
    // Builds a Slot element from raw attribute text, for the bank documents below.
    const auto slot = [] (const juce::String& attributes, const juce::String& content)
    { return "<Slot " + attributes + ">" + content + "</Slot>"; };
    // Every slot parameter state carries bypass="1", so the expected banks show the stripping done
    // in bankByTreeReading.
    const auto params = "<PulsotropeParams schemaVersion=\"4\">" + param ("feedbackA", "0.3") + param ("bypass", "1") + "</PulsotropeParams>";

    return {
        { "the factory bank", bankDocumentOf (factory) },
        { "attributes on the first slot", bankWithAttributes (50) },
        { "slot numbers repeated and out of range",
          "<PresetBank currentSlot=\"5\" junk=\"1\">" + slot ("index=\"2\" name=\"first two\"", params) + slot ("index=\"2\" name=\"second two\"", params)
              + slot ("index=\"0\"", params) + slot ("index=\"128\"", params) + slot ("index=\"-1\"", params)
              + slot ("index=\"abc\"", params) + slot ("name=\"none\"", params) + slot ("index=\" 7x\" name=\"seven\"", params)
              + slot ("index=\"127\" frozenDelMsA=\"4\" frozenDelMsB=\"5\" other=\"6\"", params) + "</PresetBank>" },
        { "slots without parameters or with other elements",
          "<PresetBank>" + slot ("index=\"1\"", "") + slot ("index=\"3\"", "<Other/>" + params) + slot ("index=\"4\"", param ("feedbackA", "1"))
              + slot ("index=\"5\"", params + "<PulsotropeParams/>") + "text<Junk>" + slot ("index=\"6\"", params) + "</Junk></PresetBank>" },
        { "a bank inside a slot",
          "<PresetBank>" + slot ("index=\"1\"", "<PulsotropeParams>" + param ("feedbackA", "0.1") + "<PresetBank>" + slot ("index=\"2\"", params)
                                                     + "</PresetBank>" + manyForeignParams() + "</PulsotropeParams>") + "</PresetBank>" },
        { "a bank of another case", "<presetbank>" + slot ("index=\"1\"", params) + "</presetbank>" },
        { "a preset", preset ("name=\"x\"", params) },
        { "a host state", "<PulsotropeParams><PresetBank>" + slot ("index=\"1\"", params) + "</PresetBank></PulsotropeParams>" },
        { "malformed", "<PresetBank>" + slot ("index=\"1\"", params) },
        { "an entity declaration", "<PresetBank><!ENTITY e \"x\"></PresetBank>" },
    };
}

// Each stored slot as XML text, in bank order, so a whole bank compares as one string array.
juce::StringArray storedSlots (const PulsotropeProcessor& processor)
{
    juce::StringArray slots;

    for (const auto& child : processor.presetBank)
        slots.add (child.toXmlString());

    return slots;
}

/** The shortest of a few runs, in milliseconds. */
template <typename Function>
double shortestRunMs (Function&& function)
{
    // Starting far above any real time lets the first run set the minimum. Keeping the shortest of
    // three runs reduces noise from scheduling and caches.
    double shortest = 1.0e9;

    for (int run = 0; run < 3; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        function();
        shortest = std::min (shortest, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    return shortest;
}
} // namespace

// Each document is imported twice, once pasted and once from a file. Both paths must match the
// result of the tree-building reading.
TEST (ImportReading, APresetOrPasteKeepsWhatTheTreeReadingKept)
{
    PulsotropeProcessor processor;
    const auto ids = processor.getParameterIds();
    const juce::TemporaryFile file (".ptrope.xml");

    for (const auto& document : presetDocuments())
    {
        SCOPED_TRACE (document.what.toStdString());
        const auto expected = slotByTreeReading (document.text, ids);
        ASSERT_TRUE (file.getFile().replaceWithText (document.text));

        for (const bool fromFile : { false, true })
        {
            SCOPED_TRACE (fromFile ? "from a file" : "pasted");
            // The bank is emptied before every import, so a refused import can be shown to leave
            // it empty.
            processor.presetBank.removeAllChildren (nullptr);

            // Both import paths write to slot 9, the slot whose default name appears in
            // slotByTreeReading.
            const bool taken = fromFile ? processor.importSlotFromFile (9, file.getFile()) : processor.importSlotFromXmlString (9, document.text);
            ASSERT_EQ (taken, expected.has_value());

            if (! taken)
            {
                // A refusal must leave nothing behind, not even a partly written slot.
                EXPECT_EQ (processor.presetBank.getNumChildren(), 0);
                continue;
            }

            EXPECT_EQ (processor.getSlotName (9), expected->name);
            // Only the slot's first child, its parameter state, is compared as XML with the
            // expected kept state.
            EXPECT_EQ (processor.findSlotChild (9).getChild (0).toXmlString(), expected->parameters);
        }
    }
}

TEST (ImportReading, ABankKeepsWhatTheTreeReadingKept)
{
    PulsotropeProcessor processor;
    const auto ids = processor.getParameterIds();
    const juce::TemporaryFile file (".xml");

    for (const auto& document : bankDocuments())
    {
        SCOPED_TRACE (document.what.toStdString());
        const auto expected = bankByTreeReading (document.text, ids);
        ASSERT_TRUE (file.getFile().replaceWithText (document.text));

        // Saving slot 100 before each import means the bank is never empty, so a refused import
        // can be seen to keep the slots it already had.
        processor.saveToSlot (100);
        const auto before = storedSlots (processor);

        ASSERT_EQ (processor.importBankFromFile (file.getFile()), expected.has_value());
        // An accepted bank replaces the stored slots with exactly the expected ones; a refused
        // bank leaves the earlier snapshot untouched.
        EXPECT_EQ (storedSlots (processor), expected.has_value() ? *expected : before);
    }
}

// A crafted document may name an attribute twice; the first counts, in an import as in a
// host restore and in a tree JUCE makes from the document.
TEST (ImportReading, AnAttributeGivenTwiceCountsTheFirstTime)
{
    // The PARAM element names both id and value twice. If the first of each counts, feedbackA
    // becomes 0.3 and feedbackB is never named.
    const auto params = "<PulsotropeParams schemaVersion=\"4\"><PARAM id=\"feedbackA\" id=\"feedbackB\" value=\"0.3\" value=\"0.7\"/></PulsotropeParams>";

    PulsotropeProcessor imported;
    ASSERT_TRUE (imported.importSlotFromXmlString (9, preset ("name=\"first\" name=\"second\"", params)));
    EXPECT_EQ (imported.getSlotName (9), "first");
    // Loading the slot applies its stored parameters, so the imported processor can be compared
    // with the restored one.
    imported.loadFromSlot (9);

    PulsotropeProcessor restored;
    // A host-state block holding the same parameter text, restored through the host's path.
    const auto block = stateBlockWithText (params);
    ASSERT_TRUE (restored.restoreStateInformation (block.getData(), (int) block.getSize()));

    for (auto* processor : { &imported, &restored })
    {
        EXPECT_FLOAT_EQ (plain (*processor, "feedbackA"), 0.3f);
        // feedbackB keeps its default, its plain value computed from the normalised default.
        EXPECT_FLOAT_EQ (plain (*processor, "feedbackB"), parameter (*processor, "feedbackB").convertFrom0to1 (parameter (*processor, "feedbackB").getDefaultValue()));
    }
}

// Four times the attributes take about four times as long. Reading them into trees first
// took some sixteen times as long.
TEST (ImportReading, FourTimesTheAttributesTakeAboutFourTimesAsLong)
{
    PulsotropeProcessor processor;
    const juce::TemporaryFile smallFile (".xml"), largeFile (".xml");

    // Each import is timed at 20,000 and at 80,000 attributes, taking the shortest of three runs
    // each time.
    const auto expectLinear = [] (const char* what, const std::function<void (bool)>& import)
    {
        const auto small = shortestRunMs ([&] { import (false); });
        const auto large = shortestRunMs ([&] { import (true); });
        // The bound allows four times the small time, plus 50% slack and 20 ms. For example, a
        // small time of 10 ms allows up to 80 ms, while growth with the square of the count would
        // take about 160 ms.
        EXPECT_LT (large, 4.0 * small * 1.5 + 20.0) << what << ": " << small << " ms for 20,000, " << large << " ms for 80,000";
    };

    for (auto holder : { AttributeHolder::slot, AttributeHolder::parameterState, AttributeHolder::param, AttributeHolder::unknownElement })
    {
        // Both texts are built before timing starts, so building the strings is not measured.
        const juce::String texts[] = { presetWithAttributes (holder, 20000), presetWithAttributes (holder, 80000) };
        expectLinear (describe (holder), [&] (bool large) { EXPECT_TRUE (processor.importSlotFromXmlString (9, texts[large ? 1 : 0])); });
    }

    // Banks are timed through file import, so the file contents are written once here, outside the
    // timed runs.
    ASSERT_TRUE (smallFile.getFile().replaceWithText (bankWithAttributes (20000)));
    ASSERT_TRUE (largeFile.getFile().replaceWithText (bankWithAttributes (80000)));
    expectLinear ("a bank", [&] (bool large) { EXPECT_TRUE (processor.importBankFromFile ((large ? largeFile : smallFile).getFile())); });
}
