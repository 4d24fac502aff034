/*
 * Reads XML text with JUCE's own parser and applies the plug-in's keep rules to the value tree
 * JUCE makes of it, so tests have a reference to compare the plug-in's own readers with.
 * keptByJucesReading parses the text, refuses it if it holds any "base64:" attribute, then hands
 * the root to a fresh KeepRules chosen by document kind. In KeepRules, parameterState reads a
 * bank, bank reads slots, and each slot reads a parameter state. The rules' seen-bank flag and
 * seen-slot bits last for one document, so a document keeps at most one bank and one slot per
 * index. mayHangJucesParser is a separate byte scan that needs no parse.
 */
#include "tests/helpers/JuceXmlReading.h"

#include "processor/state/AppPrefs.h"
#include "processor/state/StateTrees.h"

#include <algorithm>
#include <bitset>
#include <initializer_list>
#include <map>
#include <vector>

namespace pulsotrope::testing
{
namespace
{
// Highest slot index a bank keeps; sawSlot has lastSlot + 1 bits so the slot number indexes it
// directly, leaving bit 0 unused.
constexpr int lastSlot = 127;

/** A tree of `source`'s type with the first of each of `names` it has, in its order. */
juce::ValueTree withKeptProperties (const juce::ValueTree& source, std::initializer_list<const char*> names)
{
    juce::ValueTree kept (source.getType());

    for (int i = 0; i < source.getNumProperties(); ++i)
    {
        const auto name = source.getPropertyName (i);
        const bool isKept = std::any_of (names.begin(), names.end(), [&name] (const char* n) { return name.toString() == n; });

        // Properties not in names are dropped, and the rest keep source's order.
        if (isKept && ! kept.hasProperty (name))
            kept.setProperty (name, source.getProperty (name), nullptr);
    }

    return kept;
}

class KeepRules
{
public:
    explicit KeepRules (const juce::StringArray& ids) : parameterIds (ids) {}

    juce::ValueTree parameterState (const juce::ValueTree& source, bool mayHoldBank)
    {
        auto kept = withKeptProperties (source, { "schemaVersion" });

        // Each kept child with the place it came from: a parameter's last applicable
        // element decides where it stands.
        std::map<juce::String, std::pair<int, juce::ValueTree>> ours, others;
        std::vector<std::pair<int, juce::ValueTree>> placed;

        for (int i = 0; i < source.getNumChildren(); ++i)
        {
            const auto child = source.getChild (i);

            if (child.hasType ("PARAM"))
            {
                // A PARAM without an id, or one whose value hasUsableValue refuses, is dropped
                // without taking a place.
                if (! child.hasProperty ("id") || ! hasUsableValue (child))
                    continue;

                const auto id = child.getProperty ("id").toString();
                auto& chosen = parameterIds.contains (id) ? ours : others;

                // Identifiers outside the plug-in's parameters are capped at
                // maxForeignParamsPerState distinct ones; a later element with an already kept
                // foreign id still replaces the kept one.
                if (&chosen == &others && others.count (id) == 0 && others.size() >= maxForeignParamsPerState)
                    continue;

                // A repeated id overwrites the earlier entry, index included: with PARAM a at 0, b
                // at 1 and a again at 2, a keeps the value from 2 and is placed after b.
                chosen[id] = { i, withKeptProperties (child, { "id", "value" }) };
            }
            else if (mayHoldBank && child.hasType ("PresetBank") && ! sawBank)
            {
                // Only the first PresetBank is read and later ones are dropped; a slot's parameter
                // state never reads one, since slot passes mayHoldBank false.
                sawBank = true;
                placed.emplace_back (i, bank (child));
            }
        }

        for (const auto* chosen : { &ours, &others })
            for (const auto& entry : *chosen)
                placed.push_back (entry.second);

        // Every entry carries its own child index, and no two share one, so sorting restores
        // document order across both maps and the bank.
        std::sort (placed.begin(), placed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

        for (const auto& entry : placed)
            kept.appendChild (entry.second, nullptr);

        return kept;
    }

    juce::ValueTree bank (const juce::ValueTree& source)
    {
        auto kept = withKeptProperties (source, { "currentSlot" });

        for (const auto& child : source)
        {
            if (! child.hasType ("Slot"))
                continue;

            // A Slot without an index gets -1, and text that getIntValue reads as 0 is also
            // outside 1..lastSlot, so both are dropped, as is an index already seen in this
            // document.
            const auto index = child.hasProperty ("index") ? child.getProperty ("index").toString().getIntValue() : -1;

            if (index < 1 || index > lastSlot || sawSlot[(size_t) index])
                continue;

            sawSlot[(size_t) index] = true;
            kept.appendChild (slot (child), nullptr);
        }

        return kept;
    }

    juce::ValueTree slot (const juce::ValueTree& source)
    {
        auto kept = withKeptProperties (source, { "index", "name", "frozenDelMsA", "frozenDelMsB" });
        // Only the first child counts, so a parameter state anywhere else in the slot is dropped;
        // on a childless slot getChild gives an invalid tree, which fails hasType.
        const auto first = source.getChild (0);

        if (first.hasType (PARAMETER_STATE_TYPE))
            kept.appendChild (parameterState (first, false), nullptr);

        return kept;
    }

private:
    const juce::StringArray& parameterIds;
    bool sawBank = false;
    std::bitset<lastSlot + 1> sawSlot;
};

// Searches the whole element tree, depth first; one attribute with the base64: prefix anywhere
// makes keptByJucesReading refuse the whole document.
bool holdsBinaryAttribute (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeName (i).startsWith ("base64:"))
            return true;

    for (auto* child : element.getChildIterator())
        if (holdsBinaryAttribute (*child))
            return true;

    return false;
}

// substr needs at to be no greater than text's size; mayHangJucesParser keeps i within it, because
// skipTo stops at the size.
bool startsWith (std::string_view text, size_t at, std::string_view prefix) { return text.substr (at, prefix.size()) == prefix; }
} // namespace

std::unique_ptr<juce::XmlElement> xmlByJucesParser (const juce::String& text)
{
    return juce::XmlDocument (text).getDocumentElement();
}

juce::ValueTree treeByJucesReading (const juce::String& text)
{
    const auto xml = xmlByJucesParser (text);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

juce::ValueTree keptByJucesReading (const juce::String& text, const juce::StringArray& parameterIds, StateDocument document)
{
    const auto xml = xmlByJucesParser (text);

    if (xml == nullptr || holdsBinaryAttribute (*xml))
        return {};

    const auto tree = juce::ValueTree::fromXml (*xml);
    KeepRules rules (parameterIds);

    switch (document)
    {
        case StateDocument::hostState:
            // For host state the root's type is compared without regard to case, for slots and
            // banks exactly; a root of any other type gives an invalid tree.
            return tree.getType().toString().equalsIgnoreCase (PARAMETER_STATE_TYPE) ? rules.parameterState (tree, true) : juce::ValueTree();

        case StateDocument::presetSlot:
            return tree.hasType ("Slot") ? rules.slot (tree) : juce::ValueTree();

        case StateDocument::presetBank:
            return tree.hasType ("PresetBank") ? rules.bank (tree) : juce::ValueTree();
    }

    return {};
}

juce::StringPairArray settingsByJucesReading (const juce::String& text)
{
    // false makes key comparison case-sensitive.
    juce::StringPairArray values (false);
    const auto document = xmlByJucesParser (text);

    if (document == nullptr || ! document->hasTagName ("PROPERTIES"))
        return values;

    for (auto* value : document->getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = value->getStringAttribute ("name");

        if (std::none_of (std::begin (AppPrefKeys::all), std::end (AppPrefKeys::all), [&name] (const char* key) { return name == key; }))
            continue;

        // A VALUE with a child element is stored as that element's XML on one line without a
        // header, otherwise as its val attribute; set overwrites, so a repeated name keeps its
        // last VALUE.
        values.set (name, value->getFirstChildElement() != nullptr
                              ? value->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                              : value->getStringAttribute ("val"));
    }

    return values;
}

bool mayHangJucesParser (std::string_view text)
{
    // Past what may come before the root: white space, comments, instructions.
    size_t i = 0;

    for (;;)
    {
        // Bytes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
        while (i < text.size() && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13)))
            ++i;

        const auto skipTo = [&] (size_t from, std::string_view terminator)
        {
            const auto end = text.find (terminator, from);
            // An unclosed comment or instruction moves i to the end, where the final find finds
            // nothing and the result is false.
            i = end == std::string_view::npos ? text.size() : end + terminator.size();
        };

        if (startsWith (text, i, "<!--"))
            skipTo (i + 4, "-->");
        else if (startsWith (text, i, "<?"))
            skipTo (i + 2, "?>");
        else
            break;
    }

    // Any "<?" from the root's start on counts, even inside an attribute value: for
    // "<?xml?><a><?p?></a>" the declaration is skipped and the "<?p?>" makes the result true.
    return text.find ("<?", i) != std::string_view::npos;
}
} // namespace pulsotrope::testing
