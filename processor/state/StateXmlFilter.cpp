/*
 * Filters the text of a host state, a preset slot or a preset bank down to the elements and
 * attributes the processor reads. It refuses a document whose scanner refuses it, whose root does
 * not fit the document kind, that is nested deeper than the limit or that carries a binary
 * attribute. StateFilter drives a PlainXmlScanner through the text and keeps one Frame for each
 * open kept element. Each Frame gathers its text as views into the input, while a parameter
 * state's PARAM children and nested elements collect in ParameterStateChildren until its end tag
 * writes them in order. The root's end tag joins the text once into the result, which
 * treeOfKeptStateXml then turns into a juce::ValueTree.
 */
#include "processor/state/StateXmlFilter.h"

#include "processor/state/PlainXmlScanner.h"
#include "processor/state/StateTrees.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
using Attribute = PlainXmlScanner::Attribute;

// Highest slot number a bank may hold; sawSlot has one bit for each number from 0 to this.
constexpr int lastSlot = 127;

juce::String decodedString (const Attribute& attribute)
{
    const auto text = PlainXmlScanner::decodeAttributeValue (attribute.rawValue);
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

/** Whether a start tag carries an attribute that juce::ValueTree::fromXml would turn into
    binary data ("base64:" and a name). */
bool hasBinaryAttribute (std::string_view attributeText)
{
    static constexpr std::string_view prefix ("base64:");

    // A quick search of the whole attribute text comes first, and only when "base64:" appears
    // anywhere, even inside a value, are the names checked one by one: value="base64:x" passes the
    // search, but no name starts with the prefix, so the tag is let through.
    if (attributeText.find (prefix) == std::string_view::npos)
        return false;

    bool found = false;

    PlainXmlScanner::forEachAttribute (attributeText, [&found] (const Attribute& attribute)
    {
        found = found || attribute.name.substr (0, prefix.size()) == prefix;
    });

    return found;
}

/** Whether a "value" can be applied, as hasUsableValue decides once it is in a tree. */
bool isReadableValue (const Attribute& value)
{
    const auto& raw = value.rawValue;
    // A raw end that is a control, a space or a non-ASCII byte could be trimmed or decoded
    // differently, so only values without such ends and without an entity take the fast path.
    const auto isPlainEnd = [] (char c) { return c > ' ' && (unsigned char) c < 0x80; };

    // What nearly every value is: digits and a point, nothing to replace or trim.
    if (! raw.empty() && isPlainEnd (raw.front()) && isPlainEnd (raw.back()) && raw.find ('&') == std::string_view::npos)
        return readNumberText (raw).has_value();

    // Anything else is decoded, so entities become their characters, and is then read as a stored
    // text is, trimmed of white space: " 0.5" is readable here, though readNumberText alone would
    // refuse it.
    return readStoredNumber (decodedString (value)).has_value();
}

/** The first attribute of each of `names`, in the order of `names`. */
template <size_t N>
std::array<std::optional<Attribute>, N> firstAttributes (std::string_view attributeText, const std::array<std::string_view, N>& names)
{
    std::array<std::optional<Attribute>, N> found;

    PlainXmlScanner::forEachAttribute (attributeText, [&] (const Attribute& attribute)
    {
        // Later attributes of a name already found are ignored, matching treeOfKeptStateXml, which
        // also keeps the first of several.
        for (size_t i = 0; i < N; ++i)
            if (attribute.name == names[i] && ! found[i].has_value())
                found[i] = attribute;
    });

    return found;
}

/** The kept text in pieces, each a view of the state's text or of a constant: the pieces
    of an element move into its parent's, and the bytes are copied once, when the whole
    kept text is joined. */
using Pieces = std::vector<std::string_view>;

void appendAttribute (Pieces& pieces, const Attribute& attribute)
{
    // The raw value is copied undecoded between the quote it had, so its escaping stays valid as
    // written.
    const std::string_view quote (attribute.quote == '"' ? "\"" : "'");
    pieces.insert (pieces.end(), { " ", attribute.name, "=", quote, attribute.rawValue, quote });
}

std::string joined (const Pieces& pieces)
{
    // The sizes are summed first so the result is allocated once.
    size_t size = 0;

    for (const auto& piece : pieces)
        size += piece.size();

    std::string text;
    text.reserve (size);

    for (const auto& piece : pieces)
        text.append (piece.data(), piece.size());

    return text;
}

/** The children of one parameter state that are kept: the "PARAM" element that applies
    for each parameter, of this version or another, and the other elements kept (a bank),
    written out in their order once the state's end tag is reached. */
class ParameterStateChildren
{
public:
    // One optional entry per known parameter, indexed by the parameter's position in the
    // identifier list given to StateFilter.
    explicit ParameterStateChildren (size_t numParameters) : chosen (numParameters) {}

    void offerParam (int parameterIndex, const Attribute& id, const std::optional<Attribute>& value)
    {
        // A later PARAM of the same parameter replaces the earlier one and takes a new order
        // number, so it is written where it stood in the text.
        chosen[(size_t) parameterIndex] = ChosenParam { order++, id, value };
    }

    void offerForeignParam (std::string decodedId, const Attribute& id, const std::optional<Attribute>& value)
    {
        auto known = foreignIndex.find (decodedId);

        if (known == foreignIndex.end())
        {
            // Distinct unknown identifiers are kept up to maxForeignParamsPerState; further new
            // ones are dropped, while a repeat of one already kept still replaces it.
            if (foreign.size() >= maxForeignParamsPerState)
                return;

            known = foreignIndex.emplace (std::move (decodedId), foreign.size()).first;
            foreign.emplace_back();
        }

        foreign[known->second] = ChosenParam { order++, id, value };
    }

    /** The order number of a child element whose text comes later (addElement). */
    size_t reserveElement() { return order++; }

    void addElement (size_t elementOrder, Pieces pieces) { elements.push_back ({ elementOrder, std::move (pieces) }); }

    void appendTo (Pieces& pieces) const
    {
        struct Item
        {
            size_t order;
            const ChosenParam* param;
            const Pieces* element;
        };

        // Known params, foreign params and nested elements all draw their order numbers from one
        // counter, so sorting by them reproduces the order of the last offers in the text.
        std::vector<Item> inOrder;

        for (const auto& c : chosen)
            if (c.has_value())
                inOrder.push_back ({ c->order, &*c, nullptr });

        for (const auto& c : foreign)
            inOrder.push_back ({ c.order, &c, nullptr });

        for (const auto& [elementOrder, elementText] : elements)
            inOrder.push_back ({ elementOrder, nullptr, &elementText });

        std::sort (inOrder.begin(), inOrder.end(), [] (const Item& a, const Item& b) { return a.order < b.order; });

        for (const auto& item : inOrder)
        {
            if (item.param != nullptr)
                appendParam (pieces, *item.param);
            else
                pieces.insert (pieces.end(), item.element->begin(), item.element->end());
        }
    }

private:
    struct ChosenParam
    {
        size_t order;
        Attribute id;
        std::optional<Attribute> value;
    };

    std::vector<std::optional<ChosenParam>> chosen;
    std::vector<ChosenParam> foreign;
    std::unordered_map<std::string, size_t> foreignIndex;
    std::vector<std::pair<size_t, Pieces>> elements;
    size_t order = 0;

    static void appendParam (Pieces& text, const ChosenParam& param)
    {
        text.push_back ("<PARAM");

        // As they were written, which is the order the tree keeps them in.
        const bool valueFirst = param.value.has_value() && param.value->rawValue.data() < param.id.rawValue.data();

        // Both views point into the one input text, so the lower address belongs to the attribute
        // that came first.
        if (valueFirst)
            appendAttribute (text, *param.value);

        appendAttribute (text, param.id);

        if (param.value.has_value() && ! valueFirst)
            appendAttribute (text, *param.value);

        text.push_back ("/>");
    }
};

class StateFilter
{
public:
    StateFilter (const juce::StringArray& parameterIds, int maxDepthIn, StateDocument documentIn)
        : maxDepth (maxDepthIn), document (documentIn)
    {
        // Each identifier is paired with its position and the pairs are sorted, so offerParam can
        // find an identifier by binary search.
        for (int i = 0; i < parameterIds.size(); ++i)
            parameterIndex.emplace_back (parameterIds[i].toStdString(), i);

        std::sort (parameterIndex.begin(), parameterIndex.end());
    }

    std::optional<std::string> run (const char* text)
    {
        PlainXmlScanner scanner (text);

        // While above 0, the scanner is inside an element that is left out, whose end
        // tag brings the depth below this.
        int skipBelow = 0;

        for (;;)
        {
            const auto token = scanner.next();

            if (token == PlainXmlScanner::Token::refused)
                return std::nullopt;

            if (token == PlainXmlScanner::Token::end)
                return std::move (kept);

            if (token == PlainXmlScanner::Token::endTag)
            {
                if (skipBelow > 0)
                {
                    // Only the end tag of the skipped element brings the depth below it; end tags
                    // nested inside it do not. An element skipped at depth 2 keeps skipping until
                    // an end tag leaves the depth at 1.
                    if (scanner.depth() < skipBelow)
                        skipBelow = 0;
                }
                else
                {
                    closeInnermost();
                }

                continue;
            }

            // These checks come before the skip test, so a tag that is too deep or has a binary
            // attribute refuses the whole document even inside a left-out element.
            if (scanner.depth() > maxDepth || hasBinaryAttribute (scanner.attributeText()))
                return std::nullopt;

            if (skipBelow > 0)
                continue;

            // With no element open, this tag is the root, which must match the document kind.
            if (open.empty() && ! isRoot (scanner.name()))
                return std::nullopt;

            if (! admit (scanner.name(), scanner.attributeText()))
            {
                // A left-out empty element has no end tag to wait for, so skipping starts only for
                // one with content.
                if (! scanner.isEmptyElement())
                    skipBelow = scanner.depth();
            }
            else if (scanner.isEmptyElement())
            {
                // A kept empty element opens and closes at once and is written as a start tag and
                // an end tag.
                closeInnermost();
            }
        }
    }

private:
    enum class Kind { parameters, bank, slot };

    /** A kept element whose end tag is still to come, with the text written for it so far. */
    struct Frame
    {
        Kind kind;
        std::string_view name;
        Pieces text;
        std::optional<ParameterStateChildren> children; // of a parameter state
        size_t order = 0;                                // in its parent's children, for one in a parameter state
        // Set once a slot's first child element has been seen.
        bool sawElement = false;
    };

    const int maxDepth;
    const StateDocument document;
    std::vector<std::pair<std::string, int>> parameterIndex; // sorted by identifier
    // Set only when the root element closes; run returns it, so it is still nothing if no root was
    // closed.
    std::optional<std::string> kept;
    std::vector<Frame> open;
    bool sawBank = false;
    // Slot numbers already kept in the bank; a later slot with the same number is left out.
    std::bitset<lastSlot + 1> sawSlot;

    bool isRoot (std::string_view name) const
    {
        switch (document)
        {
            // Only the host state's root name is matched ignoring ASCII case; it is still written
            // as it stands.
            case StateDocument::hostState:  return equalsIgnoringAsciiCase (name, PARAMETER_STATE_TYPE);
            case StateDocument::presetSlot: return name == "Slot";
            case StateDocument::presetBank: return name == "PresetBank";
        }

        return false;
    }

    /** Keeps the element of a start tag (true), or leaves it out with what it holds. */
    bool admit (std::string_view name, std::string_view attributes)
    {
        if (open.empty())
        {
            switch (document)
            {
                case StateDocument::hostState:  return openElement (Kind::parameters, name, attributes, { "schemaVersion" });
                case StateDocument::presetSlot: return openSlot (name, attributes);
                // The assignment records that a bank was kept, because openElement always returns
                // true.
                case StateDocument::presetBank: return sawBank = openElement (Kind::bank, name, attributes, { "currentSlot" });
            }
        }

        auto& parent = open.back();

        switch (parent.kind)
        {
            case Kind::parameters:
                // PARAM elements are never opened as frames: offerParam takes what it needs from
                // the start tag, and admit returns false, so any content they hold is skipped.
                if (name == "PARAM")
                    offerParam (*parent.children, attributes);
                else if (name == "PresetBank" && document == StateDocument::hostState && open.size() == 1 && ! sawBank)
                    return sawBank = openElement (Kind::bank, name, attributes, { "currentSlot" });

                return false;

            case Kind::bank:
            {
                if (name != "Slot")
                    return false;

                // The number as the bank reads it, the leading integer of the text.
                const auto [index] = firstAttributes<1> (attributes, { "index" });
                // getIntValue reads the leading integer, so "12abc" gives slot 12; a missing index
                // gives -1, and the slot is left out.
                const auto slot = index.has_value() ? decodedString (*index).getIntValue() : -1;

                // Numbers outside 1 to 127 and repeats of a number already kept are left out, so
                // the kept bank holds each slot at most once.
                if (slot < 1 || slot > lastSlot || sawSlot[(size_t) slot])
                    return false;

                sawSlot[(size_t) slot] = true;
                return openSlot (name, attributes);
            }

            case Kind::slot:
                // Only a slot's first element is its parameter state.
                if (std::exchange (parent.sawElement, true) || name != PARAMETER_STATE_TYPE)
                    return false;

                return openElement (Kind::parameters, name, attributes, { "schemaVersion" });
        }

        return false;
    }

    bool openSlot (std::string_view name, std::string_view attributes)
    {
        return openElement (Kind::slot, name, attributes, { "index", "name", "frozenDelMsA", "frozenDelMsB" });
    }

    bool openElement (Kind kind, std::string_view name, std::string_view attributes, std::initializer_list<std::string_view> keptAttributes)
    {
        // The frame's text starts with "<" and the name; the kept attributes follow in their order
        // in the tag, each name only once, with the first occurrence counting.
        Frame frame { kind, name, { "<", name }, {}, 0, false };
        std::vector<std::string_view> written;

        PlainXmlScanner::forEachAttribute (attributes, [&] (const Attribute& attribute)
        {
            if (std::find (keptAttributes.begin(), keptAttributes.end(), attribute.name) != keptAttributes.end()
                && std::find (written.begin(), written.end(), attribute.name) == written.end())
            {
                written.push_back (attribute.name);
                appendAttribute (frame.text, attribute);
            }
        });

        frame.text.push_back (">");

        if (kind == Kind::parameters)
            frame.children.emplace (parameterIndex.size());

        // Inside a parameter state, an element such as a bank takes its order number now, so it is
        // later written in place among the PARAM elements.
        if (! open.empty() && open.back().children.has_value())
            frame.order = open.back().children->reserveElement();

        open.push_back (std::move (frame));
        return true;
    }

    void closeInnermost()
    {
        auto frame = std::move (open.back());
        open.pop_back();

        // A parameter state writes its children only at its end tag, once every duplicate has been
        // resolved.
        if (frame.children.has_value())
            frame.children->appendTo (frame.text);

        frame.text.insert (frame.text.end(), { "</", frame.name, ">" });

        // The finished text goes to the result for the root, to the parent's children when the
        // parent is a parameter state, and straight onto the parent's text otherwise.
        if (open.empty())
            kept = joined (frame.text);
        else if (open.back().children.has_value())
            open.back().children->addElement (frame.order, std::move (frame.text));
        else
            open.back().text.insert (open.back().text.end(), frame.text.begin(), frame.text.end());
    }

    void offerParam (ParameterStateChildren& children, std::string_view attributes)
    {
        const auto [id, value] = firstAttributes<2> (attributes, { "id", "value" });

        // A PARAM without an id, or with a value that cannot be read, is dropped; one without a
        // value is kept and leaves the parameter at its default.
        if (! id.has_value())
            return;

        if (value.has_value() && ! isReadableValue (*value))
            return;

        // The decoded id is looked up, so an id written with an entity still matches its
        // parameter.
        auto decodedId = PlainXmlScanner::decodeAttributeValue (id->rawValue);
        const auto parameter = std::lower_bound (parameterIndex.begin(), parameterIndex.end(), decodedId,
                                                 [] (const auto& entry, const std::string& key) { return entry.first < key; });

        if (parameter != parameterIndex.end() && parameter->first == decodedId)
            children.offerParam (parameter->second, *id, value);
        else
            children.offerForeignParam (std::move (decodedId), *id, value);
    }
};
} // namespace

std::optional<std::string> filterStateXml (const char* nulTerminatedText, const juce::StringArray& parameterIds, int maxDepth,
                                           StateDocument document)
{
    return StateFilter (parameterIds, maxDepth, document).run (nulTerminatedText);
}

juce::ValueTree treeOfKeptStateXml (const std::string& kept)
{
    const auto stringOf = [] (std::string_view text) { return juce::String::fromUTF8 (text.data(), (int) text.size()); };

    // Rebuilds the kept text as a tree in which every attribute is stored as its decoded string,
    // so its numbers are read later by readStoredNumber.
    PlainXmlScanner scanner (kept.c_str());
    juce::ValueTree root;
    std::vector<juce::ValueTree> open;

    for (;;)
    {
        switch (scanner.next())
        {
            case PlainXmlScanner::Token::startTag:
            {
                juce::ValueTree element { juce::Identifier (stringOf (scanner.name())) };

                // Of several of one name the first counts, as it does in a tree made from XML.
                PlainXmlScanner::forEachAttribute (scanner.attributeText(), [&] (const Attribute& attribute)
                {
                    const juce::Identifier name (stringOf (attribute.name));

                    if (! element.hasProperty (name))
                        element.setProperty (name, decodedString (attribute), nullptr);
                });

                if (open.empty())
                    root = element;
                else
                    open.back().appendChild (element, nullptr);

                if (! scanner.isEmptyElement())
                    open.push_back (element);

                break;
            }

            case PlainXmlScanner::Token::endTag:  open.pop_back(); break;
            case PlainXmlScanner::Token::text:
            case PlainXmlScanner::Token::cdata:   break; // not reported
            // Elements still open at the end, or a refused token, give an invalid tree.
            case PlainXmlScanner::Token::end:     return open.empty() ? root : juce::ValueTree();
            case PlainXmlScanner::Token::refused: return {};
        }
    }
}
