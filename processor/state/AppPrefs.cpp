#include "processor/state/AppPrefs.h"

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
