// Reading the files a user hands the plug-in: only regular files, never larger than the
// limit, without ever blocking; and the settings file's save.

#include "processor/state/AppPrefs.h"
#include "processor/state/ExternalFiles.h"
#include "processor/state/ExternalXml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
class TempFolder
{
public:
    TempFolder() : folder (juce::File::createTempFile ("pulsotrope-files")) { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& get() const { return folder; }

private:
    juce::File folder;
};
} // namespace

TEST (ExternalFiles, OnlyRegularFilesWithinTheLimitAreRead)
{
    TempFolder folder;

    const auto text = folder.file ("text.xml");
    ASSERT_TRUE (text.replaceWithText (juce::CharPointer_UTF8 ("<a b=\"\xc3\xa9\"/>")));
    EXPECT_EQ (readExternalTextFile (text), juce::String (juce::CharPointer_UTF8 ("<a b=\"\xc3\xa9\"/>")));

    const auto empty = folder.file ("empty.xml");
    ASSERT_TRUE (empty.create());
    EXPECT_EQ (readExternalTextFile (empty), juce::String());

    // UTF-16 with its byte order mark, as JUCE's own loading decodes it.
    const auto utf16 = folder.file ("utf16.xml");
    const unsigned char utf16Bytes[] = { 0xff, 0xfe, '<', 0, 'a', 0, '/', 0, '>', 0 };
    ASSERT_TRUE (utf16.replaceWithData (utf16Bytes, sizeof (utf16Bytes)));
    EXPECT_EQ (readExternalTextFile (utf16), "<a/>");

    const auto atLimit = folder.file ("at-limit.xml");
    ASSERT_TRUE (atLimit.create());
    ASSERT_EQ (::truncate (atLimit.getFullPathName().toRawUTF8(), (off_t) maxExternalXmlBytes), 0);
    EXPECT_TRUE (readExternalTextFile (atLimit).has_value());

    const auto overLimit = folder.file ("over-limit.xml");
    ASSERT_TRUE (overLimit.create());
    ASSERT_EQ (::truncate (overLimit.getFullPathName().toRawUTF8(), (off_t) maxExternalXmlBytes + 1), 0);
    EXPECT_FALSE (readExternalTextFile (overLimit).has_value());

    const auto pipe = folder.file ("pipe.xml");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);

    const auto link = folder.file ("link.xml");
    ASSERT_EQ (::symlink (text.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (readExternalTextFile (link).has_value()) << "a link to a regular file is that file";

    for (const auto& refused : { folder.get(), folder.file ("missing.xml"), pipe, juce::File ("/dev/zero"), juce::File ("/dev/null") })
    {
        EXPECT_FALSE (readExternalTextFile (refused).has_value()) << refused.getFullPathName();
        EXPECT_EQ (parseExternalXmlFile (refused), nullptr) << refused.getFullPathName();
    }

    EXPECT_NE (parseExternalXmlFile (text), nullptr);
}

TEST (ExternalFiles, SettingsSaveWritesEveryValueInJucesForm)
{
    auto* prefs = getAppPrefs();
    prefs->clear();
    prefs->setValue (AppPrefKeys::lastFileChooserDir, "/tmp/a \"quoted\" <folder> & more");
    prefs->setValue (AppPrefKeys::stickySend, false);
    ASSERT_TRUE (saveAppPrefs());
    EXPECT_FALSE (prefs->needsToBeSaved());

    // JUCE reads it back as it wrote it.
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile reread (prefs->getFile(), options);
    EXPECT_EQ (reread.getValue (AppPrefKeys::lastFileChooserDir), "/tmp/a \"quoted\" <folder> & more");
    EXPECT_FALSE (reread.getBoolValue (AppPrefKeys::stickySend, true));
    EXPECT_EQ (reread.getAllProperties().size(), 2);

    EXPECT_TRUE (saveAppPrefs()) << "nothing to save";
    prefs->clear();
    saveAppPrefs();
}
