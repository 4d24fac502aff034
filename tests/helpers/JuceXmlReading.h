#pragma once

// JUCE's own reading of XML (XmlDocument, then ValueTree::fromXml or XmlElement), and what
// the plug-in's rules keep of it, worked out on the trees: the reference that the
// plug-in's linear readers of outside text are compared with.
//
// Only for texts the plug-in's scanner takes: on others JUCE's parser can loop forever,
// recurse until the stack overflows or read past the end of malformed text.

#include "processor/state/StateXmlFilter.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <string_view>

namespace pulsotrope::testing
{
/** JUCE's parse of `text`, or null. */
std::unique_ptr<juce::XmlElement> xmlByJucesParser (const juce::String& text);

/** The value tree JUCE makes of `text`; invalid when it does not parse. */
juce::ValueTree treeByJucesReading (const juce::String& text);

/** What filterStateXml's rules (StateXmlFilter.h) keep of `text` as JUCE reads it, as the
    value tree treeOfKeptStateXml makes; invalid when the rules refuse the document. The
    rules are read again here, on the tree JUCE makes, and share nothing with the filter
    but the reading of a number (readStoredNumber). The text's depth is not checked. */
juce::ValueTree keptByJucesReading (const juce::String& text, const juce::StringArray& parameterIds, StateDocument document);

/** The settings a file of `text` gives as the plug-in reads it (readAppPrefsFile), read
    from JUCE's parse of the whole document. */
juce::StringPairArray settingsByJucesReading (const juce::String& text);

/** Whether JUCE's parser may loop forever on `text`: it does on a processing instruction
    inside the root that text follows. True for every "<?" after the root's start tag
    begins, which holds more than those. */
bool mayHangJucesParser (std::string_view text);
} // namespace pulsotrope::testing
