#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Reads what the look-and-feel needs from a TrueType or OpenType font file in memory:
    whether the bytes are a well-formed font at all (JUCE 7's loader does not report bad
    data and may crash on it), and which characters the face has (JUCE 7 has no font
    fallback and draws a missing character as the face's "missing glyph" box).
*/
class SfntFontFile
{
public:
    SfntFontFile (const void* data, size_t numBytes);

    /** True when the header is an sfnt header (TrueType, OpenType/CFF or Apple
        TrueType) and the table directory, every table and the 'cmap' and 'name'
        tables lie within the data. */
    bool isWellFormed() const noexcept { return wellFormed; }

    /** True when the face maps the character to a glyph of its own (Unicode subtables
        of formats 4 and 12). */
    bool hasCharacter (juce::juce_wchar) const noexcept;

private:
    struct Range
    {
        juce::uint32 first, last;
    };

    struct Reader;

    void readCharacterMap (const Reader&, juce::uint64 cmapOffset);

    bool wellFormed = false;
    std::vector<Range> characters; // sorted, merged
};
