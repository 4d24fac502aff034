#pragma once

// The one gate every text from outside the plug-in passes (host states, preset and bank
// files, the clipboard, the settings file, strings a host hands over) before any scanner,
// parser or juce::String operation touches it.
//
// JUCE steps through UTF-8 by the length its lead byte announces, past the end of a
// sequence cut short and past the terminating 0, and it decodes overlong forms ("C0 BC"
// is '<' to JUCE, while a byte scanner sees no '<'). Only text that is well-formed as the
// Unicode standard defines it is safe for both, and both then see the same characters.

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <string_view>

/** Whether `bytes` are well-formed UTF-8 (Unicode, table 3-7): no overlong form, no
    surrogate, nothing above U+10FFFF, no sequence cut short, no byte that begins none.
    Checked byte by byte, never stepping by what a lead byte announces. */
bool isWellFormedUtf8 (std::string_view bytes) noexcept;

/** `text` with every byte of it that begins no well-formed sequence replaced by U+FFFD,
    for text the plug-in keeps and writes again (a name typed or pasted into a dialog,
    whose bytes JUCE took from the clipboard unchecked): so everything it writes reads
    back. */
juce::String withMalformedBytesReplaced (const juce::String& text);

/** Appends the UTF-8 form of `c`, which must be a Unicode scalar value. */
inline void appendUtf8 (std::string& text, char32_t c)
{
    if (c < 0x80)
    {
        text += (char) c;
        return;
    }

    char bytes[4];
    size_t length = 0;

    if (c < 0x800)
    {
        bytes[length++] = (char) (0xc0 | (c >> 6));
    }
    else if (c < 0x10000)
    {
        bytes[length++] = (char) (0xe0 | (c >> 12));
        bytes[length++] = (char) (0x80 | ((c >> 6) & 0x3f));
    }
    else
    {
        bytes[length++] = (char) (0xf0 | (c >> 18));
        bytes[length++] = (char) (0x80 | ((c >> 12) & 0x3f));
        bytes[length++] = (char) (0x80 | ((c >> 6) & 0x3f));
    }

    bytes[length++] = (char) (0x80 | (c & 0x3f));
    text.append (bytes, length);
}

/** Text from outside that passed the gate: well-formed UTF-8, ending before its first 0
    byte as every juce::String and C string does (what follows a 0 is never read). Only
    the gate's functions make one. */
class OutsideText
{
public:
    /** Bytes that are to be UTF-8: a host state's text, a string a host hands over. */
    static std::optional<OutsideText> fromUtf8 (const void* data, size_t size);
    static std::optional<OutsideText> fromUtf8 (const char* nulTerminated);

    /** The bytes of a text file: UTF-8, with or without its byte-order mark, or UTF-16 of
        either byte order after its byte-order mark (an unpaired surrogate or an odd last
        byte is malformed). */
    static std::optional<OutsideText> fromFileBytes (const void* data, size_t size);

    /** The bytes of a juce::String that JUCE made from outside bytes without checking
        them (the X11 clipboard hands over whatever its owner sent). They are read up to
        the string's terminating 0 as plain bytes, before any JUCE operation steps
        through them. */
    static std::optional<OutsideText> fromUncheckedString (const juce::String&);

    const char* c_str() const noexcept { return text.c_str(); }
    std::string_view view() const noexcept { return text; }
    size_t size() const noexcept { return text.size(); }
    bool empty() const noexcept { return text.empty(); }

    /** The text as a juce::String, which is safe to work on now. */
    juce::String toString() const { return juce::String::fromUTF8 (text.data(), (int) text.size()); }

private:
    explicit OutsideText (std::string checked) : text (std::move (checked)) {}

    std::string text;
};
