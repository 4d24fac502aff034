/*
 * Reads an sfnt font file from memory to find whether it is well formed and which characters it
 * maps to glyphs. The constructor checks the header and version, checks that every table record
 * lies inside the data and requires both a tagCmap and a tagName table. Only then does
 * readCharacterMap collect code ranges from the Unicode subtables of formats 4 and 12, then sort
 * and merge them. hasCharacter does a binary search over the merged ranges. Every read goes
 * through Reader, which fails instead of going past the data.
 */
#include "ui/controls/SfntFontFile.h"

#include <algorithm>

/** Big-endian reads that fail (return false) instead of reading past the data. */
struct SfntFontFile::Reader
{
    const juce::uint8* bytes;
    juce::uint64 size;

    bool u16 (juce::uint64 offset, juce::uint32& value) const noexcept
    {
        if (offset + 2 > size)
            return false;

        value = (juce::uint32 (bytes[offset]) << 8) | juce::uint32 (bytes[offset + 1]);
        return true;
    }

    bool u32 (juce::uint64 offset, juce::uint32& value) const noexcept
    {
        if (offset + 4 > size)
            return false;

        value = (juce::uint32 (bytes[offset]) << 24) | (juce::uint32 (bytes[offset + 1]) << 16)
              | (juce::uint32 (bytes[offset + 2]) << 8) | juce::uint32 (bytes[offset + 3]);
        return true;
    }
};

namespace
{
constexpr juce::uint32 tagCmap = 0x636d6170, tagName = 0x6e616d65;
} // namespace

SfntFontFile::SfntFontFile (const void* data, size_t numBytes)
{
    if (data == nullptr)
        return;

    const Reader reader { static_cast<const juce::uint8*> (data), (juce::uint64) numBytes };
    juce::uint32 version = 0, numTables = 0;

    if (! reader.u32 (0, version) || ! reader.u16 (4, numTables))
        return;

    if (version != 0x00010000 && version != 0x4f54544f /* OTTO */ && version != 0x74727565 /* true */)
        return;

    // The header is 12 bytes and each table record 16, so for example 5 tables need at least 92
    // bytes; the unchecked reads in the loop rely on this.
    if (numTables == 0 || 12 + (juce::uint64) numTables * 16 > reader.size)
        return;

    juce::uint64 cmapOffset = 0;
    bool hasCmap = false, hasName = false;

    for (juce::uint32 i = 0; i < numTables; ++i)
    {
        const auto record = 12 + (juce::uint64) i * 16;
        juce::uint32 tag = 0, offset = 0, length = 0;
        reader.u32 (record, tag);
        reader.u32 (record + 8, offset);
        reader.u32 (record + 12, length);

        // The sum is taken in 64 bits, so a huge offset plus length cannot wrap round and pass the
        // check.
        if ((juce::uint64) offset + length > reader.size)
            return;

        if (tag == tagCmap)
        {
            hasCmap = true;
            cmapOffset = offset;
        }

        hasName = hasName || tag == tagName;
    }

    wellFormed = hasCmap && hasName;

    if (wellFormed)
        readCharacterMap (reader, cmapOffset);
}

void SfntFontFile::readCharacterMap (const Reader& reader, juce::uint64 cmap)
{
    juce::uint32 numSubtables = 0;
    // If this read fails, numSubtables stays 0 and no subtable is read; each subtable record is 8
    // bytes, starting at cmap + 4.
    reader.u16 (cmap + 2, numSubtables);

    const auto add = [this] (juce::uint32 first, juce::uint32 last) { characters.push_back ({ first, last }); };

    for (juce::uint32 i = 0; i < numSubtables; ++i)
    {
        juce::uint32 platform = 0, encoding = 0, subtableOffset = 0, format = 0;

        if (! reader.u16 (cmap + 4 + i * 8, platform) || ! reader.u16 (cmap + 6 + i * 8, encoding)
            || ! reader.u32 (cmap + 8 + i * 8, subtableOffset))
            return;

        const auto isUnicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        const auto subtable = cmap + subtableOffset;

        // A failed format read skips only this subtable.
        if (! isUnicode || ! reader.u16 (subtable, format))
            continue;

        if (format == 4)
        {
            // The four arrays are segCountX2 bytes each, with 2 bytes between the end and start
            // codes; for segCountX2 = 8 there are 4 segments and starts = ends + 10.
            juce::uint32 segCountX2 = 0;
            reader.u16 (subtable + 6, segCountX2);
            const auto ends = subtable + 14, starts = ends + segCountX2 + 2;
            const auto deltas = starts + segCountX2, rangeOffsets = deltas + segCountX2;

            for (juce::uint32 seg = 0; seg < segCountX2 / 2; ++seg)
            {
                juce::uint32 end = 0, start = 0, delta = 0, rangeOffset = 0;

                if (! reader.u16 (ends + seg * 2, end) || ! reader.u16 (starts + seg * 2, start)
                    || ! reader.u16 (deltas + seg * 2, delta) || ! reader.u16 (rangeOffsets + seg * 2, rangeOffset))
                    break;

                // The loop stops before 0xffff. Every code is tested on its own and added as a
                // one-code range, and the merge below joins them.
                for (auto c = start; c <= end && c != 0xffff; ++c)
                {
                    juce::uint32 glyph = 0;

                    // With no range offset the glyph is the code plus delta modulo 65536: c = 0x41
                    // and delta = 0xffe3 give 0x24. Otherwise the glyph is read at rangeOffset
                    // bytes past the segment's own slot, and a nonzero one gets delta added. A
                    // failed read leaves it 0, so the code is not added.
                    if (rangeOffset == 0)
                        glyph = (c + delta) & 0xffff;
                    else if (reader.u16 (rangeOffsets + seg * 2 + rangeOffset + (c - start) * 2, glyph) && glyph != 0)
                        glyph = (glyph + delta) & 0xffff;

                    if (glyph != 0)
                        add (c, c);
                }
            }
        }
        else if (format == 12)
        {
            juce::uint32 numGroups = 0;
            // Groups are 12 bytes each from subtable + 16; if the count can't be read it stays 0.
            reader.u32 (subtable + 12, numGroups);

            for (juce::uint32 group = 0; group < numGroups; ++group)
            {
                juce::uint32 first = 0, last = 0, firstGlyph = 0;
                const auto record = subtable + 16 + (juce::uint64) group * 12;

                if (! reader.u32 (record, first) || ! reader.u32 (record + 4, last) || ! reader.u32 (record + 8, firstGlyph))
                    break;

                // A group whose first code maps to glyph 0 loses that code. For example, first =
                // last = 0x20 with firstGlyph 0 becomes first 0x21 > last, and the group is
                // skipped.
                if (firstGlyph == 0)
                    ++first;

                if (first <= last)
                    add (first, last);
            }
        }
    }

    std::sort (characters.begin(), characters.end(), [] (const Range& a, const Range& b) { return a.first < b.first; });

    std::vector<Range> merged;

    for (const auto& range : characters)
    {
        // Overlapping or adjacent ranges join: [0x41,0x41] then [0x42,0x5a] become [0x41,0x5a],
        // and [0x30,0x39] then [0x35,0x40] become [0x30,0x40].
        if (! merged.empty() && range.first <= merged.back().last + 1)
            merged.back().last = std::max (merged.back().last, range.last);
        else
            merged.push_back (range);
    }

    characters = std::move (merged);
}

bool SfntFontFile::hasCharacter (juce::juce_wchar character) const noexcept
{
    const auto c = (juce::uint32) character;
    // The range just before the first one starting above c is the only one that can hold it. With
    // [0x20,0x7e] and [0xa0,0xff], c = 0x80 lands before the second range, and 0x80 > 0x7e gives
    // false. An empty list also gives false.
    const auto after = std::upper_bound (characters.begin(), characters.end(), c,
                                         [] (juce::uint32 value, const Range& range) { return value < range.first; });
    return after != characters.begin() && c <= std::prev (after)->last;
}
