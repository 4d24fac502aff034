/*
 * Looks for document type and entity declarations with a byte scan, and adds that search to the
 * emptiness and size limits to make the one check that a document from a file, the clipboard or
 * the settings file must pass.
 */
#include "processor/state/ExternalXml.h"

#include "processor/state/ExternalFiles.h"
#include "processor/state/PlainXmlScanner.h"

#include <cstring>

namespace
{
bool startsWithIgnoringCase (std::string_view text, std::string_view prefix) noexcept
{
    // substr clamps to the text's length, so a tail shorter than the prefix, such as "<!DOC" at
    // the very end, compares unequal by size.
    return equalsIgnoringAsciiCase (text.substr (0, prefix.size()), prefix);
}
} // namespace

bool hasDocumentTypeDeclaration (std::string_view text) noexcept
{
    // Every "<!" is a candidate; memchr finds the '<' quickly in text of any length.
    for (const auto* at = text.data(), *end = text.data() + text.size();
         (at = static_cast<const char*> (std::memchr (at, '<', (size_t) (end - at)))) != nullptr; ++at)
    {
        const auto rest = std::string_view (at, (size_t) (end - at));

        if (rest.size() > 1 && rest[1] == '!' && (startsWithIgnoringCase (rest, "<!DOCTYPE") || startsWithIgnoringCase (rest, "<!ENTITY")))
            return true;
    }

    return false;
}

bool passesExternalXmlChecks (const OutsideText& text) noexcept
{
    return ! text.empty() && text.size() <= maxExternalXmlBytes && ! hasDocumentTypeDeclaration (text.view());
}
