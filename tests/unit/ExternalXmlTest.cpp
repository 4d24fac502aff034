// XML from outside the plug-in: what the scanner takes and how deeply it sees it nest, and
// what is refused before anything reads it.

#include "processor/state/ExternalXml.h"
#include "processor/state/PlainXmlScanner.h"

#include <gtest/gtest.h>

#include <optional>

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

/** How deeply the scanner sees the elements of `text` nest; nothing when it refuses it. */
std::optional<int> deepestNesting (const juce::String& text)
{
    PlainXmlScanner scanner (text.toRawUTF8());
    int deepest = 0;

    for (;;)
    {
        switch (scanner.next())
        {
            case PlainXmlScanner::Token::startTag: deepest = std::max (deepest, scanner.depth() + (scanner.isEmptyElement() ? 1 : 0)); break;
            case PlainXmlScanner::Token::endTag:
            case PlainXmlScanner::Token::text:
            case PlainXmlScanner::Token::cdata:    break;
            case PlainXmlScanner::Token::end:      return deepest;
            case PlainXmlScanner::Token::refused:  return std::nullopt;
        }
    }
}

std::optional<OutsideText> gated (const juce::String& text) { return OutsideText::fromUncheckedString (text); }
} // namespace

TEST (ExternalXml, PlainDocumentsAreScanned)
{
    const juce::String documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<!-- a preset -->\n<Slot index=\"3\" name='Hall &amp; &quot;Oates&quot; &lt;live&gt;'>"
        "<PulsotropeParams schemaVersion = \"4\"><PARAM id=\"feedbackA\" value=\"0.5\"/><?note x?>"
        "<!-- <a><a> --><![CDATA[<a><a>]]>text &#169; &#xA9; &AMP; &#x10FFFF; > </PulsotropeParams></Slot>",
        "<PresetBank/>",
        "  <a b=\"1>2\" c='\"'>x</a>",
        nested (maxExchangedXmlDepth),
    };

    for (const auto& text : documents)
        EXPECT_TRUE (deepestNesting (text).has_value()) << text.substring (0, 80);

    EXPECT_EQ (deepestNesting (documents[0]), 3);
    EXPECT_EQ (deepestNesting (documents[3]), maxExchangedXmlDepth);
}

TEST (ExternalXml, HiddenNestingIsSeenOrRefused)
{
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
    {
        const auto depth = deepestNesting (text);
        EXPECT_TRUE (! depth.has_value() || *depth >= crashDepth) << text.substring (0, 40);
    }
}

TEST (ExternalXml, ReferencesThatNameNoCharacterAreRefused)
{
    struct Case
    {
        const char* reference;
        bool taken;
    };

    const Case cases[] = {
        { "&amp;", true }, { "&QUOT;", true }, { "&#65;", true }, { "&#x41;", true }, { "&#1;", true },
        { "&#xFFFE;", true }, { "&#x10FFFF;", true }, { "&#1114111;", true }, { "&#000000000065;", true },
        { "&#0;", false }, { "&#x0;", false }, { "&#xD800;", false }, { "&#57343;", false },
        { "&#x110000;", false }, { "&#1114112;", false }, { "&#4294967345;", false }, { "&#x100000041;", false },
        { "&#0000000000065;", false }, { "&#;", false }, { "&#x;", false }, { "&amp", false }, { "&nbsp;", false },
        { "&#1a;", false }, { "&", false },
    };

    for (const auto& c : cases)
    {
        for (const auto& text : { juce::String ("<a b=\"") + c.reference + "\"/>", juce::String ("<a>") + c.reference + "</a>" })
            EXPECT_EQ (deepestNesting (text).has_value(), c.taken) << text;

        const auto reference = PlainXmlScanner::readReference (c.reference);
        EXPECT_EQ (reference.length, c.taken ? std::strlen (c.reference) : 0u) << c.reference;
    }

    // Decoding ends each reference where the scanner saw it end; one it would refuse stays
    // as it is written, and nothing is read beyond the value.
    EXPECT_EQ (PlainXmlScanner::decodeAttributeValue ("a&amp;b&#x1F600;&QUOT;"), "a&b\xf0\x9f\x98\x80\"");
    EXPECT_EQ (PlainXmlScanner::decodeAttributeValue ("&amp"), "&amp");
    EXPECT_EQ (PlainXmlScanner::decodeAttributeValue (std::string_view ("&amp;", 4)), "&amp");
    EXPECT_EQ (PlainXmlScanner::decodeCharacterData ("a\r\nb\rc<!-- x -->&lt;&#13;"), "a\nb\nc<\r");
}

TEST (ExternalXml, DocumentTypesAndEntityDeclarationsAreRefused)
{
    for (const auto* text : { "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "<a><!ENTITY e \"x\"></a>", "<a><!-- <!doctype x> --></a>",
                              "<a b=\"<!EnTiTy\"/>" })
    {
        EXPECT_TRUE (hasDocumentTypeDeclaration (text)) << text;
        EXPECT_FALSE (passesExternalXmlChecks (*gated (text))) << text;
    }

    for (const auto* text : { "<a><!-- DOCTYPE --></a>", "<a b=\"<!ENTIT\"/>", "<!", "<" })
        EXPECT_FALSE (hasDocumentTypeDeclaration (text)) << text;

    EXPECT_FALSE (passesExternalXmlChecks (*gated ("")));
    EXPECT_TRUE (passesExternalXmlChecks (*gated ("<a/>")));
}

TEST (ExternalXml, TextsLongerThanTheLimitAreRefused)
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

    EXPECT_TRUE (passesExternalXmlChecks (*gated (document (maxExternalXmlBytes))));
    EXPECT_FALSE (passesExternalXmlChecks (*gated (document (maxExternalXmlBytes + 1))));

    // The limit counts bytes, not characters: these are two bytes each.
    const auto wide = document (maxExternalXmlBytes + 2, juce::String::fromUTF8 ("\xc3\xa9"));
    ASSERT_LT (wide.length(), (int) maxExternalXmlBytes);
    EXPECT_FALSE (passesExternalXmlChecks (*gated (wide)));
}
