#pragma once

// The parts of a host state's XML text that a restore reads, picked out before anything
// is parsed or built from the text.

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <string>

/** How many parameters that this version does not have one parameter state keeps: a
    state saved by another version holds a few (the factory bank's last slot four), a
    crafted one any number. */
inline constexpr size_t maxForeignParamsPerState = 128;

/** The documents whose parts filterStateXml keeps. */
enum class StateDocument
{
    hostState,  ///< a host state, whose root is a "PulsotropeParams" (in any case)
    presetSlot, ///< a preset file or clipboard text, whose root is a "Slot"
    presetBank  ///< a bank file, whose root is a "PresetBank"
};

/** The parts of a plug-in state's XML text that a restore uses, as an XML text of their
    own; nothing when the text is not plain XML (see PlainXmlScanner: among others, a
    reference to the character 0, to a surrogate or above U+10FFFF), nests deeper than
    `maxDepth`, gives any element an attribute whose name begins with "base64:" (which
    juce::ValueTree::fromXml turns into binary data, and which nothing the plug-in writes
    holds), or its root is not "PulsotropeParams" (in any case). The text must have
    passed the gate (OutsideText): it is well-formed UTF-8, so these bytes and JUCE's
    decoding of them are the same characters.

    Kept, in their order and written as they stand: the root with its "schemaVersion";
    for each parameter, the last "PARAM" element naming it that can be applied (no
    "value", or a readable one), with its "id" and "value", and the same for up to
    maxForeignParamsPerState parameters that are not among `parameterIds`, which another
    version may have; the first "PresetBank" with its "currentSlot", and in it the first
    "Slot" of each number from 1 to 127 with its "index", "name", "frozenDelMsA" and
    "frozenDelMsB" and, when the slot's first element is a "PulsotropeParams", that
    parameter state, kept as the root is. Of several attributes of one name the first
    counts, as in a value tree.

    The kept attributes are written as they stand, and read as JUCE's parser reads them:
    every reference replaced by its character.

    Everything else is left out: elements of other names or in other places, further
    parameters, further banks, slots of other or repeated numbers, other attributes, text,
    comments. So a state of a million such elements restores about as quickly as a real
    one, and none of them travels on into the next save.

    The documents a user exchanges are read in the same way. Of a preset, whose root must
    be a "Slot", the root is kept as a bank's slot is, with its parameter state; that state
    holds no bank. Of a bank, whose root must be a "PresetBank", the root is kept as a
    state's bank is. */
std::optional<std::string> filterStateXml (const char* nulTerminatedText, const juce::StringArray& parameterIds, int maxDepth,
                                           StateDocument document = StateDocument::hostState);

/** The value tree of a text that filterStateXml kept, as juce::ValueTree::fromXml makes
    it from JUCE's parse of the text, in time that grows with the text's length: JUCE's
    parser takes time that grows with the square of the references in one attribute. An
    invalid tree for a text that is not plain XML. */
juce::ValueTree treeOfKeptStateXml (const std::string& kept);
