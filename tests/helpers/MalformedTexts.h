#pragma once

// Texts from outside that are not well-formed UTF-8 or name no character, each as it once
// hung or crashed a reader, byte for byte ("\xNN" is one byte).

#include <string>

namespace pulsotrope::testing::malformed
{
/** A state whose reference to '"' seems to JUCE to end in ';' (C0 BB, an overlong form),
    where a byte scanner finds no ';': it once made the restore append for ever. */
inline const std::string stateWithOverlongReferenceEnd =
    "<PulsotropeParams><PARAM id=\"&quot\xC0\xBB\" value=\"1\"/></PulsotropeParams>";

/** A preset whose name's reference ends in the same overlong ';'. */
inline const std::string presetWithOverlongReferenceEnd =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Slot index=\"1\" name=\"&amp\xC0\xBB\">"
    "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.5\"/></PulsotropeParams></Slot>";

/** Clipboard text whose value is a lone lead byte: JUCE's string operations read past its
    end. */
inline const std::string clipboardWithLoneLeadByte =
    "<Slot index=\"1\"><PulsotropeParams><PARAM id=\"feedbackA\" value=\"\xC9\"/></PulsotropeParams></Slot>";

/** An element that JUCE decodes from an overlong '<' (C0 BC), which a byte scanner reads as text. */
inline const std::string stateWithOverlongTagStart =
    "<PulsotropeParams>\xC0\xBC" "PARAM id=\"feedbackA\" value=\"0.5\"/></PulsotropeParams>";

/** A settings file on which JUCE 7.0.5's parser loops for ever: an instruction, then text. */
inline const std::string settingsWithInstructionBeforeText = "<PROPERTIES><?p?>x</PROPERTIES>";

/** A settings file under 1 MB that JUCE's parser nests 200,000 deep (each C0 BC is '<' to
    it), overflowing the stack. */
inline std::string settingsNestedInOverlongTags()
{
    std::string text = "<PROPERTIES>";

    for (int i = 0; i < 200000; ++i)
        text += "\xC0\xBC" "a>";

    return text + "</PROPERTIES>";
}
} // namespace pulsotrope::testing::malformed
