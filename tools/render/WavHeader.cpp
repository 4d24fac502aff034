/*
 * Walks the RIFF chunk list of a WAV or RF64 file to find the format and data chunks, reading each
 * field as an unsigned little-endian number, as the file states it. readFormatChunk fills the
 * encoding fields and resolves WAVE_FORMAT_EXTENSIBLE to its sub-format code. readWavHeader
 * records where the samples start and how many bytes they take, using the 64-bit size from the
 * ds64 chunk for RF64.
 */
#include "tools/render/WavHeader.h"

#include <cstring>

namespace pulsotrope::render
{
namespace
{
constexpr int formatPcm = 1, formatFloat = 3, formatExtensible = 0xfffe;

// The tail the sub-formats of WAVE_FORMAT_EXTENSIBLE share after their format code.
constexpr unsigned char extensibleGuidTail[12] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

bool readTag (juce::InputStream& in, char (&tag)[4])
{
    return in.read (tag, 4) == 4;
}

bool isTag (const char (&tag)[4], const char* name)
{
    return std::memcmp (tag, name, 4) == 0;
}

void readFormatChunk (juce::InputStream& in, juce::uint32 chunkBytes, WavHeader& header)
{
    const auto formatTag = (int) (juce::uint16) in.readShort();
    header.channels = (int) (juce::uint16) in.readShort();
    header.sampleRate = (juce::int64) (juce::uint32) in.readInt();
    in.skipNextBytes (6);   // bytes per second, bytes per frame
    header.bitsPerSample = (int) (juce::uint16) in.readShort();
    header.formatCode = formatTag;

    // The extensible layout needs 40 bytes, so a shorter chunk keeps the bare format tag. A
    // sub-format GUID that does not end in the shared tail becomes -1, which maps to
    // Encoding::other.
    if (formatTag == formatExtensible && chunkBytes >= 40)
    {
        in.skipNextBytes (8);   // extension size, valid bits, channel mask
        unsigned char guid[16] {};
        in.read (guid, sizeof (guid));
        const bool standard = std::memcmp (guid + 4, extensibleGuidTail, sizeof (extensibleGuidTail)) == 0;
        header.formatCode = standard ? (int) juce::ByteOrder::littleEndianInt (guid) : -1;
    }

    header.encoding = header.formatCode == formatPcm     ? WavHeader::Encoding::pcm
                    : header.formatCode == formatFloat   ? WavHeader::Encoding::floatingPoint
                                                         : WavHeader::Encoding::other;
}
} // namespace

bool WavHeader::hasReadableSamples() const noexcept
{
    if (encoding == Encoding::pcm)
        return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;

    if (encoding == Encoding::floatingPoint)
        return bitsPerSample == 32 || bitsPerSample == 64;

    return false;
}

std::optional<WavHeader> readWavHeader (juce::InputStream& in)
{
    char tag[4] {};

    if (! readTag (in, tag) || ! (isTag (tag, "RIFF") || isTag (tag, "RF64")))
        return std::nullopt;

    const bool isRf64 = isTag (tag, "RF64");
    // The RIFF size is skipped; the data chunk's own size is used instead.
    in.skipNextBytes (4);

    if (! readTag (in, tag) || ! isTag (tag, "WAVE"))
        return std::nullopt;

    WavHeader header;
    bool hasFormat = false, hasData = false;
    juce::int64 rf64DataBytes = -1;

    while (! (hasFormat && hasData) && readTag (in, tag))
    {
        const auto chunkBytes = (juce::uint32) in.readInt();
        const auto chunkStart = in.getPosition();

        // Only a ds64 chunk seen before the data chunk can resolve a data size of 0xffffffff.
        if (isTag (tag, "ds64") && isRf64 && chunkBytes >= 24)
        {
            in.skipNextBytes (8);   // the RIFF size
            rf64DataBytes = in.readInt64();
        }
        else if (isTag (tag, "fmt ") && chunkBytes >= 16)
        {
            readFormatChunk (in, chunkBytes, header);
            hasFormat = true;
        }
        else if (isTag (tag, "data"))
        {
            header.dataOffset = chunkStart;
            header.dataBytes = isRf64 && chunkBytes == 0xffffffffu && rf64DataBytes >= 0 ? rf64DataBytes : (juce::int64) chunkBytes;
            hasData = true;

            // When the format is already known, the loop stops at the start of the samples without
            // seeking past them.
            if (hasFormat)
                break;
        }

        // Chunks are padded to an even length.
        const auto length = hasData && header.dataOffset == chunkStart ? header.dataBytes : (juce::int64) chunkBytes;

        // A failed seek ends the search.
        if (! in.setPosition (chunkStart + length + (length & 1)))
            break;
    }

    if (! (hasFormat && hasData))
        return std::nullopt;

    return header;
}
} // namespace pulsotrope::render
