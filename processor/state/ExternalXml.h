#pragma once

// Limits on the XML that comes from outside the plug-in: host state, preset and bank files,
// clipboard text, the settings file.

#include "processor/state/ExternalFiles.h"
#include "processor/state/OutsideText.h"

#include <string_view>

/** How deeply the elements of a preset, bank, clipboard or settings document may nest;
    ours nest four levels at most. JUCE copies and writes XML and value trees recursively,
    so a document nested some ten thousand levels deep would overflow the stack. */
inline constexpr int maxExchangedXmlDepth = 64;

/** The same for a host state. The state holds the bank, in which every imported slot
    nests deeper than in its own document; the wide margin keeps such states loadable. */
inline constexpr int maxStateXmlDepth = 256;

/** True when `text` holds "<!DOCTYPE" or "<!ENTITY" (in any case) anywhere. JUCE's parser
    expands entities recursively, so a few lines of crafted entities can exhaust the host's
    memory; nothing this plug-in writes uses them. Looked for byte by byte, in time that
    grows with the text. */
bool hasDocumentTypeDeclaration (std::string_view text) noexcept;

/** False when `text` is empty, longer than maxExternalXmlBytes, or carries a document type
    or entity declaration: such a document from a file, the clipboard or the settings file
    is refused unread. */
bool passesExternalXmlChecks (const OutsideText& text) noexcept;
