// Reading the files a user hands the plug-in: only regular files, never larger than the
// limit, without ever blocking; and the settings file's save.

#include "processor/state/AppPrefs.h"
#include "processor/state/ExternalFiles.h"
#include "processor/state/ExternalXml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace
{
// A refused read becomes the marker "(refused)", so a failed EXPECT_EQ shows a refusal differently
// from a read that gave empty text.
std::string textOf (const std::optional<OutsideText>& text) { return text.has_value() ? std::string (text->view()) : "(refused)"; }

// createTempFile gives a unique path, which the constructor turns into a folder; the destructor
// deletes it recursively, so the pipe and link made inside go with it.
class TempFolder
{
public:
    TempFolder() : folder (juce::File::createTempFile ("pulsotrope-files")) { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    // Names a child path without creating anything there.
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
    // ASSERT stops the test here, so the reads below never run against a file that was not
    // written.
    ASSERT_TRUE (text.replaceWithText (juce::CharPointer_UTF8 ("<a b=\"\xc3\xa9\"/>")));
    EXPECT_EQ (textOf (readExternalTextFile (text)), "<a b=\"\xc3\xa9\"/>");

    const auto empty = folder.file ("empty.xml");
    ASSERT_TRUE (empty.create());
    // An empty regular file is accepted and reads as empty text, not refused.
    EXPECT_EQ (textOf (readExternalTextFile (empty)), "");

    const auto atLimit = folder.file ("at-limit.xml");
    ASSERT_TRUE (atLimit.create());
    // truncate grows the new file to exactly maxExternalXmlBytes bytes, all zero, without writing
    // them; only acceptance is checked, so the limit is inclusive: this size is read, one byte
    // more (next case) is refused.
    ASSERT_EQ (::truncate (atLimit.getFullPathName().toRawUTF8(), (off_t) maxExternalXmlBytes), 0);
    EXPECT_TRUE (readExternalTextFile (atLimit).has_value());

    const auto overLimit = folder.file ("over-limit.xml");
    ASSERT_TRUE (overLimit.create());
    ASSERT_EQ (::truncate (overLimit.getFullPathName().toRawUTF8(), (off_t) maxExternalXmlBytes + 1), 0);
    EXPECT_FALSE (readExternalTextFile (overLimit).has_value());

    const auto pipe = folder.file ("pipe.xml");
    // Opening a named pipe for reading blocks until a writer appears, so this test would hang if
    // the reader opened it instead of refusing it.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);

    const auto link = folder.file ("link.xml");
    ASSERT_EQ (::symlink (text.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (readExternalTextFile (link).has_value()) << "a link to a regular file is that file";

    // The refused inputs are a directory, a path that does not exist, the pipe, and two device
    // files; the path streamed after each check names the input that failed.
    for (const auto& refused : { folder.get(), folder.file ("missing.xml"), pipe, juce::File ("/dev/zero"), juce::File ("/dev/null") })
        EXPECT_FALSE (readExternalTextFile (refused).has_value()) << refused.getFullPathName();
}

TEST (ExternalFiles, TextIsDecodedFromUtf8OrUtf16AndMalformedTextIsRefused)
{
    TempFolder folder;

    struct Case
    {
        const char* what;
        std::string bytes;
        // nullopt here means the bytes must be refused.
        std::optional<std::string> text;
    };

    const Case cases[] = {
        { "UTF-8", "<a b=\"\xc3\xa9\"/>", "<a b=\"\xc3\xa9\"/>" },
        { "UTF-8 after its byte-order mark", "\xef\xbb\xbf<a/>", "<a/>" },
        { "UTF-16 little-endian", std::string ("\xff\xfe<\0a\0/\0>\0", 10), "<a/>" },
        { "UTF-16 big-endian with a pair", std::string ("\xfe\xff\0<\xd8\x3d\xde\x00\0>", 10), "<\xf0\x9f\x98\x80>" },
        { "up to the first 0", std::string ("<a/>\0\xc0\xbc", 7), "<a/>" },
        { "an overlong '<'", "\xc0\xbc" "a/>", std::nullopt },
        { "Latin-1", "<a b=\"\xe9\"/>", std::nullopt },
        { "a surrogate", "<a b=\"\xed\xa0\x80\"/>", std::nullopt },
        { "above U+10FFFF", "<a b=\"\xf4\x90\x80\x80\"/>", std::nullopt },
        { "a sequence cut short", "<a/>\xe2\x82", std::nullopt },
        { "UTF-16 with an odd last byte", std::string ("\xff\xfe<\0a", 5), std::nullopt },
        { "UTF-16 with an unpaired surrogate", std::string ("\xff\xfe<\0\x3d\xd8>\0", 8), std::nullopt },
    };

    for (const auto& c : cases)
    {
        // Every case reuses one file name; replaceWithData overwrites the previous case's bytes.
        const auto file = folder.file ("case.xml");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto read = readExternalTextFile (file);
        EXPECT_EQ (read.has_value(), c.text.has_value()) << c.what;

        // Content is compared only when both sides hold text, which also keeps an empty optional
        // from being dereferenced.
        if (read.has_value() && c.text.has_value())
        {
            EXPECT_EQ (std::string (read->view()), *c.text) << c.what;
        }
    }
}

TEST (ExternalFiles, SettingsSaveWritesEveryValueInJucesForm)
{
    // The preferences object is shared global state, so it is cleared first; otherwise earlier
    // values would break the count of exactly two properties below.
    auto* prefs = getAppPrefs();
    prefs->clear();
    // Quotes, angle brackets and an ampersand check that the value survives XML escaping on the
    // way out and back.
    prefs->setValue (AppPrefKeys::lastFileChooserDir, "/tmp/a \"quoted\" <folder> & more");
    prefs->setValue (AppPrefKeys::stickySend, false);
    ASSERT_TRUE (saveAppPrefs());
    EXPECT_FALSE (prefs->needsToBeSaved());

    // JUCE reads it back as it wrote it.
    juce::PropertiesFile::Options options;
    // The reader must use the XML format to parse the file that saveAppPrefs wrote at
    // prefs->getFile().
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile reread (prefs->getFile(), options);
    EXPECT_EQ (reread.getValue (AppPrefKeys::lastFileChooserDir), "/tmp/a \"quoted\" <folder> & more");
    EXPECT_FALSE (reread.getBoolValue (AppPrefKeys::stickySend, true));
    EXPECT_EQ (reread.getAllProperties().size(), 2);

    // A save with nothing changed still reports success.
    EXPECT_TRUE (saveAppPrefs()) << "nothing to save";
    // Clearing and saving again leaves the settings file without the test's values; the result is
    // not checked.
    prefs->clear();
    saveAppPrefs();
}
