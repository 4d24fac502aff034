#pragma once

// Fixtures for the top bar's tests: a desktop that records what the top bar asks of it
// (file choosers, message boxes, dialogs, the clipboard, the browser) and lets the test
// answer as the user would, and a top bar on its own processor.

#include "processor/PulsotropeProcessor.h"
#include "tests/helpers/ControlTestSupport.h"
#include "ui/editor/TopPanel.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>

namespace pulsotrope::testing
{
/** Stands in for the desktop: requests wait in queues until the test answers them. */
class FakeDesktop
{
public:
    struct FileRequest
    {
        TopPanelDesktop::FileRequest request;
        TopPanelDesktop::FileCallback callback;
    };

    struct MessageBox
    {
        juce::MessageBoxOptions options;
        TopPanelDesktop::MessageBoxCallback callback;
    };

    struct Dialog
    {
        TopPanelDialog dialog;
        TopPanelDialog::AnswerCallback callback;
    };

    struct BrowserRequest
    {
        juce::URL address;
        TopPanelDesktop::BrowserCallback callback;
    };

    /** Puts this desktop in the top bar's desktop's place; the clipboard and the
        browser too unless `keepSystemClipboard`. */
    void installIn (TopPanel&, bool keepSystemClipboard = false);

    std::deque<FileRequest> fileRequests;
    std::deque<MessageBox> messageBoxes;
    std::deque<Dialog> dialogs;
    std::deque<BrowserRequest> browserRequests;
    std::vector<juce::URL> openedAddresses;
    juce::String clipboard;

    /** Answers the oldest file request with `file` (juce::File() cancels). */
    void chooseFile (const juce::File& file);

    /** Answers the oldest dialog with a button's result, the fields as the dialog opened
        with them unless `typed` holds another text for them. */
    void answerDialog (int result, const std::map<juce::String, juce::String>& typed = {});

    /** Answers the oldest message box with a button's result. */
    void answerMessageBox (int result);

    /** Answers the oldest address given to the browser with whether the browser opened it. */
    void answerBrowser (bool opened);

    bool idle() const { return fileRequests.empty() && messageBoxes.empty() && dialogs.empty() && browserRequests.empty(); }
};

/** A temporary folder, removed with everything in it. */
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    juce::File getFile (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& get() const { return folder; }

private:
    juce::File folder;
};

/** A top bar on its own processor, 1240 x 38, with a FakeDesktop. The settings it uses
    start from nothing in every test. */
class TopBarTest : public ::testing::Test
{
protected:
    TopBarTest();
    ~TopBarTest() override;

    void recreateTopPanel();

    juce::TextButton& button (const juce::String& text) const;
    juce::ComboBox& selector() const;

    /** Delivers the processor's change messages and other posted messages. */
    void settle() { runMessageLoop(); }

    /** The preset bank as XML text, to tell whether anything changed. */
    juce::String bankText();

    ScopedPulsotLookAndFeel lookAndFeel;
    PulsotropeProcessor processor;
    FakeDesktop desktop;
    std::unique_ptr<TopPanel> topPanel;
    int slotsLoaded = 0;
};

/** Removes every key of the settings file (and the file on disk). */
void clearSettings();

/** The text of a UTF-8 literal. */
inline juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
} // namespace pulsotrope::testing
