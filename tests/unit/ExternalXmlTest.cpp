// XML from outside the plug-in: what is parsed and what is refused before JUCE's parser
// sees it.

#include "processor/state/ExternalXml.h"

#include <gtest/gtest.h>

namespace
{
juce::String repeated (const juce::String& text, int times)
{
    juce::MemoryOutputStream result;

    for (int i = 0; i < times; ++i)
        result << text;

    return result.toString();
}

/** `depth` elements inside each other, each opened by `openTag`. */
juce::String nested (int depth, const juce::String& openTag = "<a>")
{
    return repeated (openTag, depth) + repeated ("</a>", depth);
}
} // namespace

TEST (ExternalXml, PlainDocumentsParse)
{
    const juce::String documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<!-- a preset -->\n<Slot index=\"3\" name='Hall &amp; &quot;Oates&quot; &lt;live&gt;'>"
        "<PulsotropeParams schemaVersion = \"4\"><PARAM id=\"feedbackA\" value=\"0.5\"/><?note x?>"
        "<!-- <a><a> --><![CDATA[<a><a>]]>text &#169; &#xA9; > </PulsotropeParams></Slot>",
        "<PresetBank/>",
        "  <a b=\"1>2\" c='\"'>x</a>",
        nested (maxExchangedXmlDepth),
    };

    for (const auto& text : documents)
        EXPECT_NE (parseExternalXml (text), nullptr) << text.substring (0, 80);

    const auto xml = parseExternalXml (documents[0]);
    EXPECT_EQ (xml->getStringAttribute ("name"), "Hall & \"Oates\" <live>");
}

TEST (ExternalXml, DeepNestingIsRefusedHoweverItIsWritten)
{
    EXPECT_EQ (parseExternalXml (nested (maxExchangedXmlDepth + 1)), nullptr);
    EXPECT_NE (parseExternalXml (nested (maxExchangedXmlDepth + 1), maxExchangedXmlDepth + 1), nullptr);
    EXPECT_EQ (parseExternalXml (nested (maxStateXmlDepth + 1), maxStateXmlDepth), nullptr);

    // Deep enough to overflow the stack of JUCE's recursive parser (it fails near 30,000
    // levels on an 8 MB stack), written in ways that hide the nesting from a simple count.
    const auto crashDepth = 200000;

    const juce::String documents[] = {
        nested (crashDepth),
        // A "/>" inside a quoted value does not close the element.
        nested (crashDepth, "<a b=\"/>\">"),
        nested (crashDepth, "<a b='x>'\n\tc = \"y\" >"),
        // The parser gives up on these elements and reads what follows as their parent's
        // content, although a simple count takes it for an attribute value.
        "<r><e b=c>" + nested (crashDepth) + "</r>",
        "<r><e x=\"1\" y'>" + nested (crashDepth) + "'/></r>",
        "<r><e a=\"&#x\" b=\">" + nested (crashDepth) + "\"/></r>",
        "<r><e a=\"&x\" b=\";\">" + nested (crashDepth) + "\"/></r>",
        // A comment or an instruction that seems to end where it begins goes on, and a
        // CDATA section it seems to open is its text.
        "<r><!--><![CDATA[-->" + nested (crashDepth) + "]]></r>",
        "<r><?><![CDATA[?>" + nested (crashDepth) + "]]></r>",
        "<!--><r><![CDATA[-->" + nested (crashDepth) + "]]></r>",
        "<?><r><![CDATA[?>" + nested (crashDepth) + "]]></r>",
    };

    for (const auto& text : documents)
        EXPECT_EQ (parseExternalXml (text), nullptr) << text.substring (0, 40);
}

TEST (ExternalXml, DocumentTypesAndEntityDeclarationsAreRefused)
{
    EXPECT_EQ (parseExternalXml ("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"), nullptr);
    EXPECT_EQ (parseExternalXml ("<a><!ENTITY e \"x\"></a>"), nullptr);
    EXPECT_EQ (parseExternalXml (""), nullptr);
}

TEST (ExternalXml, TextsAndFilesLongerThanTheLimitAreRefusedUnread)
{
    // A document of exactly `bytes` bytes of UTF-8, padded with `filler` inside a comment.
    const auto document = [] (size_t bytes, const juce::String& filler = "x")
    {
        const juce::String head ("<a><!--"), tail ("--></a>");
        const auto fillerBytes = filler.getNumBytesAsUTF8();
        const auto padding = (bytes - head.getNumBytesAsUTF8() - tail.getNumBytesAsUTF8()) / fillerBytes;
        const auto text = head + juce::String::repeatedString (filler, (int) padding) + tail;
        EXPECT_EQ (text.getNumBytesAsUTF8(), bytes);
        return text;
    };

    EXPECT_NE (parseExternalXml (document (maxExternalXmlBytes)), nullptr);
    EXPECT_EQ (parseExternalXml (document (maxExternalXmlBytes + 1)), nullptr);

    // The limit counts bytes, not characters: these are two bytes each.
    const auto wide = document (maxExternalXmlBytes + 2, juce::String::fromUTF8 ("\xc3\xa9"));
    ASSERT_LT (wide.length(), (int) maxExternalXmlBytes);
    EXPECT_EQ (parseExternalXml (wide), nullptr);

    const auto file = juce::File::createTempFile (".xml");
    ASSERT_TRUE (file.replaceWithText (document (maxExternalXmlBytes), false, false, nullptr));
    EXPECT_NE (parseExternalXmlFile (file), nullptr);
    ASSERT_TRUE (file.replaceWithText (document (maxExternalXmlBytes + 1), false, false, nullptr));
    EXPECT_EQ (parseExternalXmlFile (file), nullptr);
    file.deleteFile();

    // A device that never ends is read only up to the limit.
    EXPECT_EQ (parseExternalXmlFile (juce::File ("/dev/zero")), nullptr);
}
