#include "processor/state/AppPrefs.h"

#include "processor/state/ExternalFiles.h"

#include <atomic>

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
} // namespace

juce::PropertiesFile* getAppPrefs()
{
    // Function-local statics: C++ runs each initialiser exactly once, even when a host
    // constructs instances on two threads at the same time. Setting the options and
    // opening the file both happen inside that one-time initialisation.
    static juce::ApplicationProperties properties;
    static juce::PropertiesFile* const userSettings = []
    {
        properties.setStorageParameters (settingsFileOptions());
        return properties.getUserSettings();
    }();

    return userSettings;
}

bool saveAppPrefs()
{
    // Set while the file on disk lacks changes that an earlier save could not write.
    static std::atomic<bool> changesUnsaved { false };

    auto* prefs = getAppPrefs();

    if (! prefs->needsToBeSaved() && ! changesUnsaved.load())
        return true;

    // The form JUCE writes and reads: one "VALUE" element per key, its text in "val".
    juce::XmlElement document ("PROPERTIES");

    {
        const juce::ScopedLock lock (prefs->getLock());
        const auto& values = prefs->getAllProperties();

        for (int i = 0; i < values.size(); ++i)
        {
            auto* value = document.createNewChildElement ("VALUE");
            value->setAttribute ("name", values.getAllKeys()[i]);
            value->setAttribute ("val", values.getAllValues()[i]);
        }
    }

    const auto file = prefs->getFile();
    const bool saved = file.getParentDirectory().createDirectory() && replaceFileWithText (file, document.toString());

    // Also after a failure: JUCE's own delayed save must never write the file instead.
    prefs->setNeedsToBeSaved (false);
    changesUnsaved.store (! saved);
    return saved;
}
