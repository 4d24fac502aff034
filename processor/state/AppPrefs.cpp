#include "processor/state/AppPrefs.h"

#include "processor/state/ExternalFiles.h"
#include "processor/state/ExternalXml.h"
#include "processor/state/PlainXmlScanner.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
juce::PropertiesFile::Options settingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Pulsotrope";
    options.filenameSuffix = "settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

bool isAppPrefKey (const juce::String& name)
{
    for (const auto* key : AppPrefKeys::all)
        if (name == key)
            return true;

    return false;
}
} // namespace

namespace
{
using Attribute = PlainXmlScanner::Attribute;

juce::String stringOf (std::string_view utf8) { return juce::String::fromUTF8 (utf8.data(), (int) utf8.size()); }

/** The first attribute `name` of a start tag, as JUCE reads it; empty when it has none. */
std::string firstAttribute (std::string_view attributeText, std::string_view name)
{
    std::optional<std::string> value;

    PlainXmlScanner::forEachAttribute (attributeText, [&] (const Attribute& attribute)
    {
        if (! value.has_value() && attribute.name == name)
            value = PlainXmlScanner::decodeAttributeValue (attribute.rawValue);
    });

    return value.value_or (std::string());
}

/** The characters JUCE's XML writer writes as they are; it writes every other one as a
    reference. */
bool isWrittenAsItIs (char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || (c < 0x80 && std::string_view (" .,;:-()_+=?!$#@[]/|*%~{}'\\").find ((char) c) != std::string_view::npos);
}

/** `utf8` as JUCE's XML writer writes it, in an attribute value or as text. */
void appendWrittenText (std::string& out, std::string_view utf8, bool inAttribute)
{
    const auto text = stringOf (utf8);

    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = (char32_t) t.getAndAdvance();

        if (isWrittenAsItIs (c))
        {
            out += (char) c;
            continue;
        }

        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '>': out += "&gt;"; break;
            case '<': out += "&lt;"; break;

            case '\n':
            case '\r':
                if (! inAttribute)
                {
                    out += (char) c;
                    break;
                }
                [[fallthrough]];

            default:
                out += "&#" + std::to_string ((juce::uint32) c) + ";";
                break;
        }
    }
}

/** The single-line text JUCE writes for an element that a file holds, written as its
    tokens are read. */
class ElementWriter
{
public:
    void open (std::string_view name, std::string_view attributeText, bool isEmpty)
    {
        closePendingStartTag();
        out += '<';
        out += name;

        // Every attribute, in order, repeated ones too: JUCE's parser keeps them all.
        PlainXmlScanner::forEachAttribute (attributeText, [this] (const Attribute& attribute)
        {
            out += ' ';
            out += attribute.name;
            out += "=\"";
            appendWrittenText (out, PlainXmlScanner::decodeAttributeValue (attribute.rawValue), true);
            out += '"';
        });

        if (isEmpty)
        {
            out += "/>";
        }
        else
        {
            openNames.push_back (std::string (name));
            startTagPending = true;
        }
    }

    void text (std::string_view utf8)
    {
        closePendingStartTag();
        appendWrittenText (out, utf8, false);
    }

    void close()
    {
        // An element with no child JUCE kept is written as an empty one.
        out += startTagPending ? "/>" : "</" + openNames.back() + ">";
        startTagPending = false;
        openNames.pop_back();
    }

    bool isComplete() const { return openNames.empty(); }
    const std::string& written() const { return out; }

private:
    std::string out;
    std::vector<std::string> openNames;
    bool startTagPending = false;

    void closePendingStartTag()
    {
        if (std::exchange (startTagPending, false))
            out += '>';
    }
};

/** The text of a text or CDATA token as JUCE keeps it as a child, or nothing when JUCE
    drops it (a text of nothing but white space). */
std::optional<std::string> keptText (PlainXmlScanner::Token token, std::string_view span)
{
    if (token == PlainXmlScanner::Token::cdata)
        return std::string (span);

    auto decoded = PlainXmlScanner::decodeCharacterData (span);

    if (! stringOf (decoded).containsNonWhitespaceChars())
        return std::nullopt;

    return decoded;
}

/** One "VALUE" element while it is read: its name, its "val" and, once it has one, the
    text JUCE writes for its first child, which JUCE takes in place of "val". */
struct ValueElement
{
    juce::String name;
    std::string val;
    std::optional<ElementWriter> firstChild;
};
} // namespace

juce::StringPairArray readAppPrefsFile (const juce::File& file)
{
    const auto text = readExternalTextFile (file, maxAppPrefsFileBytes);
    const auto values = text.has_value() ? readAppPrefsText (*text) : std::nullopt;
    return values.value_or (juce::StringPairArray (false));
}

std::optional<juce::StringPairArray> readAppPrefsText (const OutsideText& text)
{
    if (! passesExternalXmlChecks (text))
        return std::nullopt;

    // The root is "PROPERTIES", and each of its "VALUE" children (names in any case, as
    // JUCE compares them) a key.
    PlainXmlScanner scanner (text.c_str(), true);
    juce::StringPairArray values (false);
    std::optional<ValueElement> current;

    if (scanner.next() != PlainXmlScanner::Token::startTag || ! equalsIgnoringAsciiCase (scanner.name(), "PROPERTIES"))
        return std::nullopt;

    const auto finishValue = [&]
    {
        if (isAppPrefKey (current->name))
            values.set (current->name, current->firstChild.has_value() ? stringOf (current->firstChild->written()) : stringOf (current->val));

        current.reset();
    };

    for (;;)
    {
        const auto token = scanner.next();

        switch (token)
        {
            case PlainXmlScanner::Token::startTag:
            {
                if (scanner.depth() > maxExchangedXmlDepth)
                    return std::nullopt;

                // Of the root's children 2, of theirs 3, and so on.
                const auto level = scanner.depth() + (scanner.isEmptyElement() ? 1 : 0);

                if (level == 2)
                {
                    if (! equalsIgnoringAsciiCase (scanner.name(), "VALUE"))
                        break;

                    current = ValueElement { stringOf (firstAttribute (scanner.attributeText(), "name")),
                                             firstAttribute (scanner.attributeText(), "val"), std::nullopt };

                    if (scanner.isEmptyElement())
                        finishValue();
                }
                else if (current.has_value() && (level == 3 ? ! current->firstChild.has_value() : current->firstChild.has_value() && ! current->firstChild->isComplete()))
                {
                    if (level == 3)
                        current->firstChild.emplace();

                    current->firstChild->open (scanner.name(), scanner.attributeText(), scanner.isEmptyElement());
                }

                break;
            }

            case PlainXmlScanner::Token::text:
            case PlainXmlScanner::Token::cdata:
            {
                if (! current.has_value() || scanner.depth() < 2)
                    break;

                const auto kept = keptText (token, scanner.text());

                if (! kept.has_value())
                    break;

                if (scanner.depth() == 2 && ! current->firstChild.has_value())
                    current->firstChild.emplace().text (*kept);
                else if (scanner.depth() > 2 && current->firstChild.has_value() && ! current->firstChild->isComplete())
                    current->firstChild->text (*kept);

                break;
            }

            case PlainXmlScanner::Token::endTag:
                if (! current.has_value())
                    break;

                // The element closed was one level deeper than what is still open.
                if (scanner.depth() == 1)
                    finishValue();
                else if (current->firstChild.has_value() && ! current->firstChild->isComplete())
                    current->firstChild->close();

                break;

            case PlainXmlScanner::Token::end:     return values;
            case PlainXmlScanner::Token::refused: return std::nullopt;
        }
    }
}

AppPrefsFile::AppPrefsFile()
    : juce::PropertiesFile (juce::File(), settingsFileOptions()),
      location (settingsFileOptions().getDefaultFile())
{
    getAllProperties().addArray (readAppPrefsFile (location));
}

AppPrefsFile::~AppPrefsFile()
{
    // What JUCE's destructor would have done, through the safe save.
    saveIfNeeded();
}

bool AppPrefsFile::saveIfNeeded()
{
    if (! needsToBeSaved() && ! changesUnsaved.load())
        return true;

    // The form JUCE writes and reads: one "VALUE" element per key, its text in "val".
    juce::XmlElement document ("PROPERTIES");

    {
        const juce::ScopedLock valuesLock (getLock());
        const auto& values = getAllProperties();

        for (int i = 0; i < values.size(); ++i)
        {
            auto* value = document.createNewChildElement ("VALUE");
            value->setAttribute ("name", values.getAllKeys()[i]);
            value->setAttribute ("val", values.getAllValues()[i]);
        }
    }

    const bool saved = location.getParentDirectory().createDirectory() && replaceFileWithText (location, document.toString());

    // After a failure the values wait for the next call, which writes them even when
    // nothing changed meanwhile.
    setNeedsToBeSaved (false);
    changesUnsaved.store (! saved);
    return saved;
}

AppPrefsFile* getAppPrefs()
{
    // A function-local static: C++ runs its initialiser exactly once, even when a host
    // constructs instances on two threads at the same time, and reading the file happens
    // inside that one-time initialisation.
    static AppPrefsFile userSettings;
    return &userSettings;
}

bool saveAppPrefs()
{
    return getAppPrefs()->saveIfNeeded();
}
