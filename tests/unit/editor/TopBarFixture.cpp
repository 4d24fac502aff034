/*
 * Builds the fixtures for the top bar's tests. FakeDesktop swaps the panel's desktop hooks for
 * lambdas that queue each request together with its callback. Its answer methods pop the oldest
 * request and call that callback, so a test can drive the panel's asynchronous flows one step at a
 * time. TempFolder makes a temporary directory and deletes it with its contents. TopBarTest wipes
 * the app preferences around each test and builds a fresh TopPanel on its own processor with the
 * fake desktop installed.
 */
#include "tests/unit/editor/TopBarFixture.h"

#include "processor/state/AppPrefs.h"

namespace pulsotrope::testing
{
void FakeDesktop::installIn (TopPanel& topPanel, bool keepSystemClipboard)
{
    // Each hook captures this, so the FakeDesktop must outlive the panel; TopBarTest declares
    // desktop before topPanel, so the panel is destroyed first.
    topPanel.desktop.chooseFile = [this] (const TopPanelDesktop::FileRequest& request, TopPanelDesktop::FileCallback callback)
    {
        fileRequests.push_back ({ request, std::move (callback) });
    };

    topPanel.desktop.showMessageBox = [this] (const juce::MessageBoxOptions& options, TopPanelDesktop::MessageBoxCallback callback)
    {
        messageBoxes.push_back ({ options, std::move (callback) });
    };

    topPanel.desktop.showDialog = [this] (const TopPanelDialog& dialog, TopPanelDialog::AnswerCallback callback)
    {
        dialogs.push_back ({ dialog, std::move (callback) });
    };

    topPanel.desktop.openInBrowser = [this] (const juce::URL& address, TopPanelDesktop::BrowserCallback callback)
    {
        // openedAddresses keeps every address for the whole test, while browserRequests loses each
        // entry as answerBrowser consumes it.
        openedAddresses.push_back (address);
        browserRequests.push_back ({ address, std::move (callback) });
    };

    // Without keepSystemClipboard, the clipboard hooks read and write the clipboard string member,
    // so tests never touch the system clipboard.
    if (! keepSystemClipboard)
    {
        topPanel.desktop.getClipboardText = [this] { return clipboard; };
        topPanel.desktop.copyTextToClipboard = [this] (const juce::String& text) { clipboard = text; };
    }
}

void FakeDesktop::chooseFile (const juce::File& file)
{
    // ASSERT_FALSE returns from this void function on failure, so an empty queue records a failure
    // instead of popping an empty deque.
    ASSERT_FALSE (fileRequests.empty()) << "no file chooser is open";
    // The request is copied out before pop_front, so the callback may queue a new request without
    // touching a removed element.
    const auto request = fileRequests.front();
    fileRequests.pop_front();
    request.callback (file);
}

void FakeDesktop::answerDialog (int result, const std::map<juce::String, juce::String>& typed)
{
    ASSERT_FALSE (dialogs.empty()) << "no dialog is open";
    const auto open = dialogs.front();
    dialogs.pop_front();

    TopPanelDialog::Answer answer;
    answer.result = result;

    // Only the fields the dialog declared reach the answer: a typed key with no matching field is
    // ignored, and a field absent from typed keeps its opening text, e.g. field "name" opened with
    // "A" and typed {"name": "B"} answers "B".
    for (const auto& field : open.dialog.fields)
    {
        const auto edited = typed.find (field.name);
        answer.fields[field.name] = edited != typed.end() ? edited->second : field.text;
    }

    open.callback (answer);
}

void FakeDesktop::answerMessageBox (int result)
{
    ASSERT_FALSE (messageBoxes.empty()) << "no message box is open";
    const auto open = messageBoxes.front();
    messageBoxes.pop_front();

    // A message box may carry no callback; answering still removes it from the queue.
    if (open.callback)
        open.callback (result);
}

void FakeDesktop::answerBrowser (bool opened)
{
    ASSERT_FALSE (browserRequests.empty()) << "nothing was given to the browser";
    const auto open = browserRequests.front();
    browserRequests.pop_front();

    if (open.callback)
        open.callback (opened);
}

//==============================================================================
TempFolder::TempFolder() : folder (juce::File::createTempFile ("pulsotrope-top-bar"))
{
    // createTempFile gives a fresh path in the temp directory; createDirectory turns that path
    // into a folder.
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    // Clearing read-only on everything first lets deleteRecursively remove files a test made
    // read-only.
    folder.setReadOnly (false, true);
    folder.deleteRecursively();
}

//==============================================================================
void clearSettings()
{
    // Empties the shared preferences, marks them as not needing a save so the cleared state is not
    // written back, and deletes the file so the next load starts from nothing.
    auto* prefs = getAppPrefs();
    prefs->clear();
    prefs->setNeedsToBeSaved (false);
    prefs->getFile().deleteFile();
}

TopBarTest::TopBarTest()
{
    // Settings are cleared before the panel is built, because the panel reads remembered values
    // such as the last chooser folder when constructed.
    clearSettings();
    recreateTopPanel();
}

TopBarTest::~TopBarTest()
{
    // The panel goes first, so the settings are cleared after nothing of this test is left using
    // them.
    topPanel.reset();
    clearSettings();
}

void TopBarTest::recreateTopPanel()
{
    // The old panel is destroyed before the new one is built, so only one panel is attached to the
    // processor at a time.
    topPanel.reset();
    topPanel = std::make_unique<TopPanel> (processor);
    topPanel->setSize (1240, 38);
    // Counts the panel's slot loads; tests zero this counter before the action they check.
    topPanel->onSlotLoaded = [this] { ++slotsLoaded; };
    desktop.installIn (*topPanel);
}

// Searches only direct children. A missing button records a non-fatal failure and returns a static
// dummy, so the caller still gets a reference and the test goes on.
juce::TextButton& TopBarTest::button (const juce::String& text) const
{
    for (auto* child : topPanel->getChildren())
        if (auto* found = dynamic_cast<juce::TextButton*> (child); found != nullptr && found->getButtonText() == text)
            return *found;

    ADD_FAILURE() << "no button " << text;
    static juce::TextButton none;
    return none;
}

juce::ComboBox& TopBarTest::selector() const
{
    // Returns the first ComboBox among the direct children, with the same dummy fallback as
    // button().
    for (auto* child : topPanel->getChildren())
        if (auto* found = dynamic_cast<juce::ComboBox*> (child))
            return *found;

    ADD_FAILURE() << "no selector";
    static juce::ComboBox none;
    return none;
}

juce::String TopBarTest::bankText()
{
    // The bank is read under presetBankLock so the XML is taken from a consistent tree.
    const juce::ScopedLock lock (processor.presetBankLock);
    return processor.presetBank.toXmlString();
}
} // namespace pulsotrope::testing
