// The gate every text from outside passes: well-formed UTF-8 as the standard defines it,
// checked byte by byte, and nothing else.

#include "processor/state/OutsideText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Sequence
{
    const char* what;
    std::string bytes;
};

// The edges of each row of the standard's table of well-formed byte sequences.
const Sequence wellFormed[] = {
    { "ASCII", "a\x7f" }, { "U+0080", "\xC2\x80" }, { "U+07FF", "\xDF\xBF" }, { "U+0800", "\xE0\xA0\x80" },
    { "U+D7FF", "\xED\x9F\xBF" }, { "U+E000", "\xEE\x80\x80" }, { "U+FFFF", "\xEF\xBF\xBF" },
    { "U+10000", "\xF0\x90\x80\x80" }, { "U+10FFFF", "\xF4\x8F\xBF\xBF" }, { "U+40000", "\xF1\x80\x80\x80" },
};

const Sequence malformed[] = {
    { "a lone continuation byte", "\x80" }, { "another", "\xBF" },
    { "an overlong NUL", "\xC0\x80" }, { "an overlong '<'", "\xC0\xBC" }, { "an overlong U+007F", "\xC1\xBF" },
    { "an overlong three-byte form", "\xE0\x9F\xBF" }, { "an overlong four-byte form", "\xF0\x8F\xBF\xBF" },
    { "the first surrogate", "\xED\xA0\x80" }, { "the last surrogate", "\xED\xBF\xBF" },
    { "U+110000", "\xF4\x90\x80\x80" }, { "a lead byte beyond any", "\xF5\x80\x80\x80" }, { "0xFF", "\xFF" },
    { "a lone lead byte", "\xC9" }, { "a two-byte form cut short", "\xC2" }, { "a three-byte form cut short", "\xE2\x82" },
    { "a four-byte form cut short", "\xF0\x9F\x98" }, { "a bad second byte", "\xC2\x7F" }, { "a bad third byte", "\xE2\x82\x28" },
    { "a bad fourth byte", "\xF0\x9F\x98\xC0" },
};
} // namespace

TEST (OutsideText, TakesWellFormedUtf8OnlyWhereverTheSequenceStands)
{
    // Every sequence at each offset from a word's start, alone and between ASCII, so that
    // the checks of eight bytes at a time meet it at each place.
    for (size_t offset = 0; offset < 10; ++offset)
    {
        const std::string before (offset, 'a'), after (11, 'b');

        for (const auto& s : wellFormed)
        {
            EXPECT_TRUE (isWellFormedUtf8 (before + s.bytes + after)) << s.what << " at " << offset;
            EXPECT_TRUE (OutsideText::fromUtf8 (s.bytes.data(), s.bytes.size()).has_value()) << s.what;
        }

        for (const auto& s : malformed)
        {
            EXPECT_FALSE (isWellFormedUtf8 (before + s.bytes + after)) << s.what << " at " << offset;
            EXPECT_FALSE (isWellFormedUtf8 (before + s.bytes)) << s.what << " at the end, " << offset;
            EXPECT_FALSE (OutsideText::fromUtf8 ((before + s.bytes).data(), offset + s.bytes.size()).has_value()) << s.what;
        }
    }
}

TEST (OutsideText, TheTextEndsAtItsFirstZeroByte)
{
    const std::string bytes ("<a/>\0\xC0\xBC", 7);
    const auto text = OutsideText::fromUtf8 (bytes.data(), bytes.size());
    ASSERT_TRUE (text.has_value());
    EXPECT_EQ (text->view(), "<a/>");
    EXPECT_EQ (text->toString(), "<a/>");

    EXPECT_FALSE (OutsideText::fromUtf8 (nullptr, 4).has_value());
    EXPECT_FALSE (OutsideText::fromUtf8 (nullptr).has_value());
    EXPECT_TRUE (OutsideText::fromUtf8 ("").has_value());
}

TEST (OutsideText, AStringJuceMadeUncheckedIsReadAsItsBytes)
{
    // As JUCE's X11 clipboard makes one: fromUTF8 copies the bytes without checking them.
    for (const auto& s : malformed)
    {
        const auto bytes = "<Slot name=\"" + s.bytes + "\"/>";
        EXPECT_FALSE (OutsideText::fromUncheckedString (juce::String::fromUTF8 (bytes.data(), (int) bytes.size())).has_value()) << s.what;
    }

    const auto text = OutsideText::fromUncheckedString (juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
    ASSERT_TRUE (text.has_value());
    EXPECT_EQ (text->view(), "caf\xc3\xa9");
}

TEST (OutsideText, AKeptTextHasItsMalformedBytesReplaced)
{
    const auto unchecked = [] (const std::string& bytes) { return juce::String::fromUTF8 (bytes.data(), (int) bytes.size()); };

    EXPECT_EQ (withMalformedBytesReplaced (unchecked ("a\xC0\xBC" "b\xED\xA0\x80" "c\xE2\x82")).toStdString(),
               "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD");

    const juce::String good (juce::CharPointer_UTF8 ("\xf0\x9f\x98\x80 fine"));
    EXPECT_EQ (withMalformedBytesReplaced (good), good);
}
