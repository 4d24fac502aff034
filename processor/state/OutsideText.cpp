/*
 * Checks bytes against the UTF-8 well-formedness rules and builds an OutsideText only from bytes
 * that pass, converting UTF-16 after its byte-order mark. sequenceLength alone decides what one
 * well-formed sequence is; isWellFormedUtf8 uses it to accept text and withMalformedBytesReplaced
 * uses it to repair text byte by byte. Every factory cuts the text at its first 0 byte before
 * checking it, so the stored text is a complete C string.
 */
#include "processor/state/OutsideText.h"

#include <cstring>

namespace
{
bool isContinuation (unsigned char byte) noexcept { return (byte & 0xc0) == 0x80; }

/** The length of the well-formed sequence at `bytes[i]`, or 0 when none begins there. */
size_t sequenceLength (std::string_view bytes, size_t i) noexcept
{
    const auto at = [&bytes] (size_t k) { return (unsigned char) bytes[k]; };
    const auto lead = at (i);
    const auto left = bytes.size() - i;

    if (lead < 0x80)
        return 1;

    // The second byte's range depends on the lead byte: that is what rules out overlong
    // forms (E0 80..9F, F0 80..8F), surrogates (ED A0..BF) and code points above U+10FFFF
    // (F4 90..BF, F5..FF).
    unsigned char low = 0x80, high = 0xbf;
    size_t length = 0;

    // Leads C0 and C1 could only begin overlong two-byte forms, and 80 to BF are continuations, so
    // these fall to the final else together with F5 to FF.
    if (lead >= 0xc2 && lead <= 0xdf)      length = 2;
    else if (lead == 0xe0)                 { length = 3; low = 0xa0; }
    else if (lead >= 0xe1 && lead <= 0xec) length = 3;
    else if (lead == 0xed)                 { length = 3; high = 0x9f; }
    else if (lead >= 0xee && lead <= 0xef) length = 3;
    else if (lead == 0xf0)                 { length = 4; low = 0x90; }
    else if (lead >= 0xf1 && lead <= 0xf3) length = 4;
    else if (lead == 0xf4)                 { length = 4; high = 0x8f; }
    else                                   return 0;

    // The bytes left are counted before any byte past the lead is read; E0 9F 80 fails here
    // because 9F is below the A0 that E0 requires.
    if (left < length || at (i + 1) < low || at (i + 1) > high)
        return 0;

    for (size_t k = 2; k < length; ++k)
        if (! isContinuation (at (i + k)))
            return 0;

    return length;
}

/** UTF-16 after its byte-order mark, as UTF-8 up to its first U+0000. */
std::optional<std::string> utf8OfUtf16 (const unsigned char* units, size_t size, bool bigEndian)
{
    if (size % 2 != 0)
        return std::nullopt;

    const auto unitAt = [units, bigEndian] (size_t k)
    {
        const auto first = (juce::uint32) units[2 * k], second = (juce::uint32) units[2 * k + 1];
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };

    const auto count = size / 2;
    std::string text;
    text.reserve (count);

    for (size_t k = 0; k < count; ++k)
    {
        auto c = unitAt (k);

        // Stopping at U+0000 gives the same end as the 0 byte that cuts UTF-8 input in fromUtf8.
        if (c == 0)
            break;

        if (c >= 0xdc00 && c <= 0xdfff)
            return std::nullopt;

        if (c >= 0xd800 && c <= 0xdbff)
        {
            // A high surrogate that is the last unit is paired with 0, which fails the range check
            // below.
            const auto low = k + 1 < count ? unitAt (k + 1) : 0u;

            if (low < 0xdc00 || low > 0xdfff)
                return std::nullopt;

            // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            ++k;
        }

        appendUtf8 (text, (char32_t) c);
    }

    return text;
}
} // namespace

bool isWellFormedUtf8 (std::string_view bytes) noexcept
{
    for (size_t i = 0; i < bytes.size();)
    {
        // Most text is ASCII: eight bytes at a time while none has its top bit set.
        if (bytes.size() - i >= 8)
        {
            juce::uint64 word;
            std::memcpy (&word, bytes.data() + i, sizeof (word));

            if ((word & 0x8080808080808080ull) == 0)
            {
                i += 8;
                continue;
            }
        }

        // This is reached for a word that holds a byte of 0x80 or more, or for the last seven
        // bytes or fewer; one sequence is checked, then whole words are tried again.
        const auto length = sequenceLength (bytes, i);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

juce::String withMalformedBytesReplaced (const juce::String& text)
{
    // A view built from a C string ends at the first 0 byte, so nothing after it is checked or
    // kept.
    const std::string_view bytes (text.toRawUTF8());

    if (isWellFormedUtf8 (bytes))
        return text;

    std::string repaired;
    repaired.reserve (bytes.size() + 16);

    for (size_t i = 0; i < bytes.size();)
    {
        const auto length = sequenceLength (bytes, i);

        // Each byte that begins no sequence becomes one U+FFFD, and the scan goes on at the next
        // byte: C0 BC, an overlong '<', gives two U+FFFD.
        if (length == 0)
        {
            appendUtf8 (repaired, 0xfffd);
            ++i;
        }
        else
        {
            repaired.append (bytes.data() + i, length);
            i += length;
        }
    }

    return juce::String::fromUTF8 (repaired.data(), (int) repaired.size());
}

std::optional<OutsideText> OutsideText::fromUtf8 (const void* data, size_t size)
{
    if (data == nullptr)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (data);
    const auto* firstZero = static_cast<const char*> (std::memchr (bytes, 0, size));
    const std::string_view text (bytes, firstZero != nullptr ? (size_t) (firstZero - bytes) : size);

    if (! isWellFormedUtf8 (text))
        return std::nullopt;

    return OutsideText (std::string (text));
}

std::optional<OutsideText> OutsideText::fromUtf8 (const char* nulTerminated)
{
    return nulTerminated != nullptr ? fromUtf8 (nulTerminated, std::strlen (nulTerminated)) : std::nullopt;
}

std::optional<OutsideText> OutsideText::fromFileBytes (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);

    // A missing or empty file yields an empty text, not nothing; rejecting emptiness is left to
    // callers such as passesExternalXmlChecks.
    if (bytes == nullptr || size == 0)
        return fromUtf8 ("");

    // FF FE marks little-endian UTF-16 and FE FF big-endian; the two mark bytes are skipped.
    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
    {
        auto text = utf8OfUtf16 (bytes + 2, size - 2, bytes[0] == 0xfe);
        return text.has_value() ? std::optional<OutsideText> (OutsideText (std::move (*text))) : std::nullopt;
    }

    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        return fromUtf8 (bytes + 3, size - 3);

    return fromUtf8 (bytes, size);
}

std::optional<OutsideText> OutsideText::fromUncheckedString (const juce::String& text)
{
    // toRawUTF8() of a UTF-8 string is its own buffer, handed out as it is.
    return fromUtf8 (text.toRawUTF8());
}
