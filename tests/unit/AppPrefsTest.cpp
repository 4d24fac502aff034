// The per-user settings file: where it lives, its format, its keys and what a new
// instance reads from it. The test main gives this process a fresh HOME.

#include "processor/state/AppPrefs.h"
#include "tests/helpers/HangWatchdog.h"
#include "tests/helpers/JuceXmlReading.h"
#include "tests/helpers/MalformedTexts.h"
#include "tests/helpers/ProcessorState.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace pulsotrope::testing;

// The path is built from the home directory at call time, so inside a TemporaryHome it points into
// that folder.
juce::File expectedSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".Pulsotrope")
        .getChildFile ("Pulsotrope.settings");
}
} // namespace

TEST (AppPrefs, IsOneFileInTheHiddenFolderUnderHome)
{
    auto* prefs = getAppPrefs();
    ASSERT_NE (prefs, nullptr);
    // A second call must return the same object, not a new one reading the file again.
    EXPECT_EQ (prefs, getAppPrefs());
    EXPECT_EQ (prefs->getFile(), expectedSettingsFile());

    // Key names are case-sensitive.
    prefs->setValue ("optStickySend", false);
    EXPECT_FALSE (prefs->containsKey ("OPTSTICKYSEND"));
    // The key is removed again because AbsentKeysReadTheirDefaults, later in this process, expects
    // no known key to be present.
    prefs->removeValue ("optStickySend");
}

TEST (AppPrefs, AbsentKeysReadTheirDefaults)
{
    auto* prefs = getAppPrefs();

    for (const auto* key : { AppPrefKeys::startupOnsetSource, AppPrefKeys::stickyScSelect, AppPrefKeys::stickySend,
                             AppPrefKeys::stickyScGain, AppPrefKeys::stickyScFilter, AppPrefKeys::stickyScSensitivity,
                             AppPrefKeys::lastFileChooserDir })
        EXPECT_FALSE (prefs->containsKey (key)) << key;

    // The stored key names are pinned here, because a renamed key would stop reading the values
    // users already have.
    EXPECT_EQ (juce::String (AppPrefKeys::startupOnsetSource), "optStartupOnsetSrc");
    EXPECT_EQ (juce::String (AppPrefKeys::stickyScSelect), "optStickyScSelect");
    EXPECT_EQ (juce::String (AppPrefKeys::stickySend), "optStickySend");
    EXPECT_EQ (juce::String (AppPrefKeys::stickyScGain), "optStickyScGain");
    EXPECT_EQ (juce::String (AppPrefKeys::stickyScFilter), "optStickyScFilter");
    EXPECT_EQ (juce::String (AppPrefKeys::stickyScSensitivity), "optStickyScSensitivity");
    EXPECT_EQ (juce::String (AppPrefKeys::lastFileChooserDir), "lastFileChooserDir");

    // With no stored onset source, a new processor starts at source 0 and does not count its
    // preset as modified.
    PulsotropeProcessor processor;
    EXPECT_EQ (plain (processor, "onsetSource"), 0.0f);
    EXPECT_FALSE (processor.isPresetModified());
}

TEST (AppPrefs, SavedValuesAreXmlValueElements)
{
    auto* prefs = getAppPrefs();
    prefs->setValue (AppPrefKeys::startupOnsetSource, 1);
    prefs->setValue (AppPrefKeys::stickySend, false);
    prefs->setValue (AppPrefKeys::lastFileChooserDir, "/tmp/presets");
    // The save must succeed so the file exists before it is parsed as raw XML below.
    ASSERT_TRUE (prefs->saveIfNeeded());

    const auto xml = juce::parseXML (expectedSettingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");

    std::map<juce::String, juce::String> values;
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        values[value->getStringAttribute ("name")] = value->getStringAttribute ("val");

    EXPECT_EQ (values["optStartupOnsetSrc"], "1");
    // A boolean is stored as "0" or "1", and an integer as its decimal text.
    EXPECT_EQ (values["optStickySend"], "0");
    EXPECT_EQ (values["lastFileChooserDir"], "/tmp/presets");
}

TEST (AppPrefs, NewInstancesStartWithTheStoredOnsetSource)
{
    struct Case
    {
        juce::var stored;
        float expectedSource;
        bool modified;
    };

    // Only 1 and 2 are taken, and each makes the new processor's preset count as modified. Zero,
    // 3, -1 and non-numeric text all fall back to source 0, unmodified.
    const Case cases[] = {
        { 1, 1.0f, true },
        { 2, 2.0f, true },
        { 0, 0.0f, false },
        { 3, 0.0f, false },
        { -1, 0.0f, false },
        { "MIDI", 0.0f, false },
    };

    for (const auto& c : cases)
    {
        getAppPrefs()->setValue (AppPrefKeys::startupOnsetSource, c.stored);

        PulsotropeProcessor processor;
        EXPECT_EQ (plain (processor, "onsetSource"), c.expectedSource) << c.stored.toString();
        EXPECT_EQ (processor.isPresetModified(), c.modified) << c.stored.toString();
        // In every case the undo stack is empty, so the startup source is never an undoable edit.
        EXPECT_TRUE (processor.undoStack.empty());
    }

    // The key is removed at the end so later tests start with it absent.
    getAppPrefs()->removeValue (AppPrefKeys::startupOnsetSource);
}

namespace
{
/** A folder of its own as HOME while it lives, so that a settings file object made
    meanwhile reads and writes the file inside it. */
class TemporaryHome
{
public:
    // createTempFile only picks an unused name, so the folder is created explicitly. The hidden
    // subfolder is made too, so tests can write the settings file directly.
    TemporaryHome()
        : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {})),
          folder (juce::File::createTempFile ("pulsotrope-home"))
    {
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        settingsFile().getParentDirectory().createDirectory();
    }

    ~TemporaryHome()
    {
        ::setenv ("HOME", previous.toRawUTF8(), 1);
        // HOME is restored before the folder is deleted, so nothing made afterwards resolves into
        // a folder that is gone.
        folder.deleteRecursively();
    }

    juce::File settingsFile() const { return folder.getChildFile (".Pulsotrope").getChildFile ("Pulsotrope.settings"); }

private:
    // The previous HOME is captured in the initializer, before setenv replaces it.
    const juce::String previous;
    const juce::File folder;
};

/** A settings document in the form JUCE writes, with one "VALUE" per pair. */
juce::String settingsText (std::initializer_list<std::pair<const char*, const char*>> values, const juce::String& extra = {})
{
    // Names and values are written as given, not escaped, so callers pass already-escaped text
    // such as "&amp;". The extra text goes after the pairs and before the closing tag.
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";

    for (const auto& [name, value] : values)
        text << "  <VALUE name=\"" << name << "\" val=\"" << value << "\"/>\n";

    text << extra << "</PROPERTIES>\n";
    return text.toString();
}

/** `count` keys of others, `<VALUE name="key0000001" val="1"/>` and so on. */
juce::String manyKeys (int count)
{
    juce::MemoryOutputStream text;

    // Zero-padding to seven digits keeps the names unique and clear of the known keys. For
    // example, i = 42 gives "key0000042".
    for (int i = 0; i < count; ++i)
        text << "  <VALUE name=\"key" << juce::String (i).paddedLeft ('0', 7) << "\" val=\"1\"/>\n";

    return text.toString();
}

bool isRegularFile (const juce::File& file)
{
    // stat follows links, so a link to a device reports the device's type and is not counted as a
    // regular file.
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

/** What the file holds; never reads anything but a regular file. */
juce::String bytesOf (const juce::File& file)
{
    // This check keeps a pipe from blocking the test and an endless device from being read without
    // end.
    return isRegularFile (file) ? file.loadFileAsString() : juce::String ("(not a regular file)");
}
} // namespace

TEST (AppPrefs, OnlyTheKnownKeysOfAValidFileAreTakenAndTheLastOfEachWins)
{
    TemporaryHome home;

    // Everything a user's file holds, among keys of others, a second copy of one key and
    // a value JUCE stored as an element because it looked like XML.
    const auto text = settingsText ({ { "optStartupOnsetSrc", "1" },
                                      { "someOtherPlugin", "x" },
                                      { "optStickyScSelect", "0" },
                                      { "optStickySend", "0" },
                                      { "OPTSTICKYSCGAIN", "1" },
                                      { "optStickyScGain", "0" },
                                      { "optStickyScFilter", "0" },
                                      { "optStickyScSensitivity", "0" },
                                      { "lastFileChooserDir", "/tmp/a &amp; b" },
                                      { "optStartupOnsetSrc", "2" } },
                                    manyKeys (1000) + "  <VALUE name=\"\" val=\"empty\"/>\n  <OTHER name=\"optStickySend\" val=\"1\"/>\n");
    ASSERT_TRUE (home.settingsFile().replaceWithText (text));

    // Only the seven known keys survive. The foreign keys, the key in capitals, the empty name and
    // the non-VALUE element are dropped. Of the two onset-source entries the later "2" wins, and
    // "&amp;" is decoded.
    const auto values = readAppPrefsFile (home.settingsFile());
    EXPECT_EQ (values.size(), 7);
    EXPECT_EQ (values[AppPrefKeys::startupOnsetSource], "2");
    EXPECT_EQ (values[AppPrefKeys::stickyScGain], "0");
    EXPECT_EQ (values[AppPrefKeys::stickySend], "0");
    EXPECT_EQ (values[AppPrefKeys::lastFileChooserDir], "/tmp/a & b");

    ASSERT_TRUE (home.settingsFile().replaceWithText (settingsText ({}, "  <VALUE name=\"lastFileChooserDir\"><folder path=\"/x\"/></VALUE>\n")));
    // A value stored as a child element reads back as that element's XML text.
    EXPECT_EQ (readAppPrefsFile (home.settingsFile())[AppPrefKeys::lastFileChooserDir], "<folder path=\"/x\"/>");

    // An instance reads it the same, writes nothing on its own, and a changed preference
    // replaces the file with every value the user stored.
    ASSERT_TRUE (home.settingsFile().replaceWithText (text));
    // The bytes are captured to show that opening the file and saving with nothing changed leaves
    // it byte-identical, foreign keys and duplicates included.
    const auto stored = bytesOf (home.settingsFile());
    {
        AppPrefsFile prefs;
        EXPECT_EQ (prefs.getFile(), home.settingsFile());
        EXPECT_EQ (prefs.getIntValue (AppPrefKeys::startupOnsetSource, 0), 2);
        EXPECT_FALSE (prefs.getBoolValue (AppPrefKeys::stickyScFilter, true));
        EXPECT_FALSE (prefs.containsKey ("someOtherPlugin"));
        // saveIfNeeded reports success even though it writes nothing.
        EXPECT_TRUE (prefs.saveIfNeeded());
        EXPECT_EQ (bytesOf (home.settingsFile()), stored);

        prefs.setValue (AppPrefKeys::stickyScFilter, true);
        ASSERT_TRUE (prefs.saveIfNeeded());
    }

    // JUCE's own PropertiesFile rereads the rewritten file, which shows the file is one JUCE
    // accepts. Its seven properties show the foreign keys and the duplicate are gone.
    juce::PropertiesFile::Options options;
    juce::PropertiesFile reread (home.settingsFile(), options);
    EXPECT_EQ (reread.getAllProperties().size(), 7);
    EXPECT_EQ (reread.getIntValue (AppPrefKeys::startupOnsetSource), 2);
    EXPECT_FALSE (reread.getBoolValue (AppPrefKeys::stickyScSelect, true));
    EXPECT_FALSE (reread.getBoolValue (AppPrefKeys::stickySend, true));
    EXPECT_FALSE (reread.getBoolValue (AppPrefKeys::stickyScGain, true));
    EXPECT_TRUE (reread.getBoolValue (AppPrefKeys::stickyScFilter, false));
    EXPECT_FALSE (reread.getBoolValue (AppPrefKeys::stickyScSensitivity, true));
    EXPECT_EQ (reread.getValue (AppPrefKeys::lastFileChooserDir), "/tmp/a & b");
}

TEST (AppPrefs, AFileThatIsRefusedGivesTheDefaultsAndIsReplacedOnlyWhenAPreferenceChanges)
{
    const auto nestedDocument = [] (int depth)
    {
        // A depth of d puts d nested "a" elements under the root before the only VALUE.
        return "<PROPERTIES>" + juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth)
             + "<VALUE name=\"optStartupOnsetSrc\" val=\"2\"/></PROPERTIES>";
    };

    // A comment of maxAppPrefsFileBytes characters alone makes the file longer than that limit.
    const auto oversize = settingsText ({ { "optStartupOnsetSrc", "2" } }, "<!--" + juce::String::repeatedString ("x", (int) maxAppPrefsFileBytes) + "-->");

    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        bool regularFile;
    };

    // Each maker captures its text by value, since the cases outlive the lambda call that builds
    // them.
    const auto writeText = [] (juce::String text) { return [text] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText (text)); }; };

    const Case cases[] = {
        { "nested 50,000 levels deep", writeText (nestedDocument (50000)), true },
        { "nested just too deep", writeText (nestedDocument (maxExchangedXmlDepth)), true },
        { "larger than the limit", writeText (oversize), true },
        { "1.5 million keys", writeText (settingsText ({ { "optStartupOnsetSrc", "2" } }, manyKeys (1500000))), true },
        { "entities", writeText ("<?xml version=\"1.0\"?><!DOCTYPE PROPERTIES [<!ENTITY a \"2\">]>"
                                 "<PROPERTIES><VALUE name=\"optStartupOnsetSrc\" val=\"&a;\"/></PROPERTIES>"), true },
        { "another root", writeText ("<SETTINGS><VALUE name=\"optStartupOnsetSrc\" val=\"2\"/></SETTINGS>"), true },
        { "not XML", writeText ("optStartupOnsetSrc=2"), true },
        { "JUCE's binary form", [] (const juce::File& f)
          {
              juce::FileOutputStream out (f);
              // This writes JUCE's binary properties form: a 'PROP' marker, a count of 1, and one
              // name and value pair. It must be refused like text that is not XML.
              out.writeInt ((int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));
              out.writeInt (1);
              out.writeString ("optStartupOnsetSrc");
              out.writeString ("2");
          }, true },
        { "a pipe", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); }, false },
        { "a folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); }, false },
        { "a link to an endless device", [] (const juce::File& f) { ASSERT_EQ (::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()), 0); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryHome home;
        const auto file = home.settingsFile();
        c.make (file);
        // bytesOf never opens a pipe, folder or device, so taking the bytes cannot block.
        const auto before = bytesOf (file);

        // No refused file yields any value, not even the onset source of 2 that several of them
        // contain.
        EXPECT_EQ (readAppPrefsFile (file).size(), 0);

        {
            AppPrefsFile prefs;

            for (const auto* key : AppPrefKeys::all)
                EXPECT_FALSE (prefs.containsKey (key)) << key;

            // With nothing changed, saving reports success and leaves the entry untouched, even
            // when it is not a regular file.
            EXPECT_TRUE (prefs.saveIfNeeded());
        }

        EXPECT_EQ (bytesOf (file), before) << "nothing changed, so nothing was written";

        AppPrefsFile prefs;
        prefs.setValue (AppPrefKeys::stickySend, false);
        // After a real change, saving succeeds only over a regular file. A pipe, folder or link
        // stays in place and the save returns false.
        EXPECT_EQ (prefs.saveIfNeeded(), c.regularFile);

        if (c.regularFile)
        {
            const auto values = readAppPrefsFile (file);
            // The replaced file holds just the changed value, so nothing from the refused content
            // is carried over.
            EXPECT_EQ (values.size(), 1);
            EXPECT_EQ (values[AppPrefKeys::stickySend], "0");
        }
        else
        {
            EXPECT_FALSE (isRegularFile (file)) << "only a regular file is replaced";
        }
    }
}

TEST (AppPrefs, AFileJucesParserHangsOrOverflowsOnIsReadOrRefusedInOnePass)
{
    TemporaryHome home;

    struct Case
    {
        const char* what;
        std::string bytes;
        int expectedOnsetSource; // -1: every key at its default
    };

    const Case cases[] = {
        { "an instruction before text", malformed::settingsWithInstructionBeforeText, -1 },
        { "an instruction before text, then a value",
          "<PROPERTIES><?p?>x<VALUE name=\"optStartupOnsetSrc\" val=\"2\"/></PROPERTIES>", 2 },
        { "200,000 overlong '<'", malformed::settingsNestedInOverlongTags(), -1 },
        { "a lone lead byte in a value", "<PROPERTIES><VALUE name=\"optStartupOnsetSrc\" val=\"\xC9\"/></PROPERTIES>", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // replaceWithData writes the bytes exactly, so invalid UTF-8 reaches the reader unchanged.
        ASSERT_TRUE (home.settingsFile().replaceWithData (c.bytes.data(), c.bytes.size()));

        // The watchdog lives until the end of the iteration, so it spans both the direct read and
        // the instance's read.
        const HangWatchdog watchdog (c.what);
        const auto values = readAppPrefsFile (home.settingsFile());
        EXPECT_EQ (values.size(), c.expectedOnsetSource < 0 ? 0 : 1);

        AppPrefsFile prefs;
        // A default of -1 separates a refused file from a stored 0.
        EXPECT_EQ (prefs.getIntValue (AppPrefKeys::startupOnsetSource, -1), c.expectedOnsetSource);
    }
}

TEST (AppPrefs, ValuesAreWhatJucesOwnReadingGivesThem)
{
    // Values JUCE stored as elements, text or CDATA because they looked like XML, every
    // kind of reference, and names in another case, each as JUCE reads it.
    const char* documents[] = {
        "<PROPERTIES><VALUE name=\"lastFileChooserDir\"><folder path=\"/x\"/></VALUE></PROPERTIES>",
        "<PROPERTIES>\n  <VALUE name=\"lastFileChooserDir\">\n    <a x='1' x=\"2\" y=\"&lt;&#9;&#233;&#128512;&quot;\">\n"
        "      <b></b>text &amp; more<![CDATA[<raw> ]]><!-- c -->\n    </a>\n  </VALUE>\n</PROPERTIES>",
        "<PROPERTIES><VALUE name=\"lastFileChooserDir\">/tmp/a &lt;b&gt; `^</VALUE></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"optStartupOnsetSrc\"><![CDATA[1]]><x/></VALUE></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"optStickySend\" val=\"0\">  \n\t </VALUE></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"optStickySend\">a<!-- c -->b&#13;\r\nc\rd</VALUE></PROPERTIES>",
        "<properties><value name=\"optStickySend\" name=\"x\" val=\"0\" val=\"1\"/><Value name=\"optStickyScGain\"/></properties>",
        "<PROPERTIES><VALUE name=\"lastFileChooserDir\" val=\"&#9;&#10;&#13;&#1;&#128512;&quot;&apos;&amp;\"/>"
        "<other><VALUE name=\"optStickySend\" val=\"1\"/></other></PROPERTIES>",
    };

    for (const auto* document : documents)
    {
        // The text is validated as UTF-8 before parsing, and every document here must pass.
        const auto text = OutsideText::fromUtf8 (document);
        ASSERT_TRUE (text.has_value());
        const auto ours = readAppPrefsText (*text);
        ASSERT_TRUE (ours.has_value()) << document;

        const auto juces = settingsByJucesReading (document);
        // Keys and values are compared as ordered arrays, so the order each reading gives must
        // match JUCE's as well as the contents.
        EXPECT_EQ (ours->getAllKeys(), juces.getAllKeys()) << document;
        EXPECT_EQ (ours->getAllValues(), juces.getAllValues()) << document;
    }
}

TEST (AppPrefs, AFolderOfEveryKindOfCharacterReadsBack)
{
    TemporaryHome home;
    // The folder mixes whitespace, every XML-special character, each control character from 1 to
    // 31, and several non-ASCII characters given as UTF-8 bytes.
    juce::String folder ("/tmp/\t\n\r & < > \" ' ` ");

    // The loop starts at 1 because character 0 would end the string.
    for (juce::juce_wchar c = 1; c < 32; ++c)
        folder += juce::String::charToString (c);

    folder += juce::String (juce::CharPointer_UTF8 ("\xc3\xa9 \xef\xbf\xbf \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf"));

    {
        // The first instance writes and is destroyed in its own scope. A separate instance then
        // reads the file from disk, so the comparison exercises the saved form, not a value held
        // in memory.
        AppPrefsFile prefs;
        prefs.setValue (AppPrefKeys::lastFileChooserDir, folder);
        ASSERT_TRUE (prefs.saveIfNeeded());
    }

    AppPrefsFile reread;
    EXPECT_EQ (reread.getValue (AppPrefKeys::lastFileChooserDir), folder);
}
