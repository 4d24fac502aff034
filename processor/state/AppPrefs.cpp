#include "processor/state/AppPrefs.h"

#include "processor/state/ExternalFiles.h"
#include "processor/state/ExternalXml.h"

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

juce::StringPairArray readAppPrefsFile (const juce::File& file)
{
    juce::StringPairArray values (false);
    const auto text = readExternalTextFile (file, maxAppPrefsFileBytes);

    if (! text.has_value())
        return values;

    const auto document = parseExternalXml (*text);

    if (document == nullptr || ! document->hasTagName ("PROPERTIES"))
        return values;

    // JUCE's own reading of a "VALUE": a value that looked like XML when it was saved is
    // stored as a child element.
    for (auto* value : document->getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = value->getStringAttribute ("name");

        if (isAppPrefKey (name))
            values.set (name, value->getFirstChildElement() != nullptr
                                  ? value->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                  : value->getStringAttribute ("val"));
    }

    return values;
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
