// The top bar: its buttons, the slot selector with the modified marker, stepping through
// the slots, undo and redo, the tooltips switch, the power button and the layout.

#include "tests/helpers/ProcessorState.h"
#include "tests/unit/editor/TopBarFixture.h"

#include "processor/state/AppPrefs.h"

#include <thread>

namespace
{
using namespace pulsotrope::testing;

// The selector text for slot 0: a three-digit slot number, two spaces, then the preset name; the
// marker tests prefix it with "* ".
const juce::String slotZeroItem ("000  Sane Default (play with the fractions)");

// Records each value the parameter reports and counts gesture begins and ends, so a test can check
// that one click writes one value in one gesture.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float value) override { values.push_back (value); }
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }

    std::vector<float> values;
    int begun = 0, ended = 0;
};

/** Makes a folder that the test removes again when it ends. */
struct FolderForATest
{
    // The folder is deleted recursively when the object leaves scope, so a test that stops at a
    // failed ASSERT still leaves no folder behind.
    explicit FolderForATest (const juce::File& f) : folder (f) { folder.createDirectory(); }
    ~FolderForATest() { folder.deleteRecursively(); }

    const juce::File folder;
};
} // namespace

TEST_F (TopBarTest, ButtonsCarryTheirSymbolsTooltipsAndColours)
{
    struct Expected
    {
        const char* text;
        const char* tooltip;
    };

    const Expected expected[] = {
        { "<", "" },
        { ">", "" },
        { "\xe2\x98\xb0", "" },
        { "\xf0\x9f\x93\x9a", "preset management" },
        { "?", "tooltips on/off." },
        { "\xe2\x86\xa9", "Undo, CTRL-Z" },
        { "\xe2\x86\xaa", "Redo, CTRL-Y" },
        { "\xe2\x8f\xbb", "power \xe2\x80\x94 lit means the plugin is engaged; unlit is a true bypass." },
    };

    int buttons = 0;

    for (auto* child : topPanel->getChildren())
        buttons += dynamic_cast<juce::TextButton*> (child) != nullptr ? 1 : 0;

    // Eight matches the eight entries below, so no unlisted TextButton sits on the panel.
    EXPECT_EQ (buttons, 8);

    for (const auto& e : expected)
    {
        // A missing text gives a recorded failure and a dummy button, so the later checks still
        // run.
        auto& b = button (utf8 (e.text));
        SCOPED_TRACE (e.text);
        EXPECT_EQ (b.getTooltip(), utf8 (e.tooltip));
        EXPECT_TRUE (b.isVisible());
        EXPECT_EQ (b.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1a2628));
        EXPECT_EQ (b.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff5e806c));
        EXPECT_EQ (b.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff90a8a0));
        EXPECT_EQ (b.findColour (juce::TextButton::textColourOnId), juce::Colour (0xff121b20));
    }

    // The symbols the Averia face lacks are drawn in Unifont; the books are a drawn icon.
    for (const auto* symbol : { "\xe2\x98\xb0", "\xe2\x86\xa9", "\xe2\x86\xaa", "\xe2\x8f\xbb" })
        EXPECT_NE (dynamic_cast<UnifontTextButton*> (&button (utf8 (symbol))), nullptr) << symbol;

    // The preset management button is a BooksIconButton rather than a Unifont text button.
    EXPECT_NE (dynamic_cast<BooksIconButton*> (&button (utf8 ("\xf0\x9f\x93\x9a"))), nullptr);

    // Tooltips and power are toggles that start on; the step buttons are plain clicks.
    EXPECT_TRUE (button ("?").getClickingTogglesState());
    EXPECT_TRUE (button ("?").getToggleState());
    EXPECT_TRUE (button (utf8 ("\xe2\x8f\xbb")).getClickingTogglesState());
    EXPECT_TRUE (button (utf8 ("\xe2\x8f\xbb")).getToggleState()) << "engaged";
    EXPECT_FALSE (button ("<").getClickingTogglesState());

    auto& box = selector();
    EXPECT_EQ (box.getName(), "");
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff121b20));
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (0xffc8d8d0));
    EXPECT_EQ (box.findColour (juce::ComboBox::outlineColourId), juce::Colour (0xff272f34));
    EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId), juce::Colour (0xffc8d8d0));
}

TEST_F (TopBarTest, SelectorListsEverySlotByNumberAndName)
{
    // Slot 60 is saved with an empty name and slot 61 with a name full of format specifiers;
    // refresh rebuilds the items from the bank.
    processor.saveToSlot (60);
    processor.renameSlot (60, "");
    processor.saveToSlot (61);
    processor.renameSlot (61, "%d%s%n %% {0}");
    topPanel->refresh();

    auto& box = selector();
    ASSERT_EQ (box.getNumItems(), 128);

    // Item IDs are slot + 1, since ComboBox reserves ID 0 for no selection; slot 61 is therefore
    // ID 62.
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (box.getItemId (i), i + 1);

    EXPECT_EQ (box.getItemText (0), slotZeroItem);
    EXPECT_EQ (box.getItemText (1), "001  Sane: Triplets");
    EXPECT_EQ (box.getItemText (26), "026  FAFO:  the 1s drift");
    // "(empty)" marks a slot never saved, "(unnamed)" a saved slot whose name is empty.
    EXPECT_EQ (box.getItemText (50), "050  (empty)");
    EXPECT_EQ (box.getItemText (60), "060  (unnamed)");
    EXPECT_EQ (box.getItemText (61), "061  %d%s%n %% {0}") << "a name is never a format";
    EXPECT_EQ (box.getItemText (127), "127  TMP");
    // saveToSlot also makes the saved slot current, hence ID 62 for slot 61.
    EXPECT_EQ (box.getSelectedId(), 62) << "saving selected slot 61";
}

TEST_F (TopBarTest, MarkerFollowsTheModifiedStateOnEveryTick)
{
    EXPECT_EQ (selector().getText(), slotZeroItem);

    setPlain (processor, "feedbackA", 0.77f);
    // timerCallback is called directly to run one tick without waiting for a real timer.
    topPanel->timerCallback();
    EXPECT_EQ (selector().getText(), "* " + slotZeroItem);
    // While modified, the box shows the marker text with selected ID 0, a text that matches no
    // item.
    EXPECT_EQ (selector().getSelectedId(), 0);

    // The gains a preset does not own modify nothing.
    setPlain (processor, "feedbackA", parameter (processor, "feedbackA").convertFrom0to1 (parameter (processor, "feedbackA").getDefaultValue()));
    setPlain (processor, "inGainA", 0.3f);
    topPanel->timerCallback();
    EXPECT_EQ (selector().getText(), slotZeroItem);
    // Unmodified again: the marker goes and slot 0's item, ID 1, is selected.
    EXPECT_EQ (selector().getSelectedId(), 1);

    // A preset modified before the top bar opened gets its marker at the first tick.
    setPlain (processor, "feedbackA", 0.5f);
    // A new panel is built over a preset that is already modified, so the marker must come from
    // the constructor, before any tick.
    recreateTopPanel();
    EXPECT_EQ (selector().getText(), "* " + slotZeroItem) << "the construction shows it at once";
}

TEST_F (TopBarTest, MarkerStaysAfterAnUndoThatLeavesThePresetModified)
{
    // Two drags give two undo steps, to 0.6 and then 0.7; both differ from slot 0's stored value.
    dragTo (processor, "feedbackA", 0.6f);
    dragTo (processor, "feedbackA", 0.7f);
    settle();
    topPanel->timerCallback();
    ASSERT_EQ (selector().getText(), "* " + slotZeroItem);

    // Undo from the top bar: the change message brings the marker back.
    button (utf8 ("\xe2\x86\xa9")).triggerClick();
    settle();
    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.6f);
    EXPECT_EQ (selector().getText(), "* " + slotZeroItem);

    // Undo by keyboard: the editor calls refresh at once.
    processor.redo();
    topPanel->refresh();
    EXPECT_EQ (selector().getText(), "* " + slotZeroItem);

    // Two undos from 0.7 pass 0.6 and reach the stored value, so the marker goes.
    processor.undo();
    processor.undo();
    topPanel->refresh();
    EXPECT_EQ (selector().getText(), slotZeroItem) << "back at the stored values";
}

TEST_F (TopBarTest, PreviousAndNextStepWithoutWrappingOrSkipping)
{
    struct Case
    {
        int from;
        const char* button;
        int expected;
        int loads;
    };

    // Each case gives the starting slot, the button, the slot expected afterwards and the loads
    // counted: "<" at 0 and ">" at 127 stay put and load nothing, so the ends do not wrap.
    const Case cases[] = {
        { 0, "<", 0, 0 },
        { 127, ">", 127, 0 },
        { 5, ">", 6, 1 },
        { 49, ">", 50, 1 },  // an empty slot is stepped onto like any other
        { 51, "<", 50, 1 },
        { 1, "<", 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + c.button);
        // The starting slot is loaded and settled before slotsLoaded is zeroed, so only the
        // click's load is counted.
        processor.loadFromSlot (c.from);
        settle();
        slotsLoaded = 0;

        button (c.button).triggerClick();
        settle();

        EXPECT_EQ (processor.getCurrentSlot(), c.expected);
        EXPECT_EQ (slotsLoaded, c.loads);
        EXPECT_EQ (selector().getSelectedId(), c.expected + 1);
        // An unmodified preset is left without any dialog.
        EXPECT_TRUE (desktop.idle());
    }
}

TEST_F (TopBarTest, AModifiedPresetIsNotLeftWithoutAQuestion)
{
    processor.loadFromSlot (5);
    setPlain (processor, "feedbackA", 0.42f);
    settle();
    // A tick marks slot 5 as modified before the step is tried.
    topPanel->timerCallback();

    button (">").triggerClick();
    settle();
    ASSERT_EQ (desktop.dialogs.size(), 1u);
    EXPECT_EQ (desktop.dialogs.front().dialog.title, "Preset modified");
    EXPECT_EQ (processor.getCurrentSlot(), 5) << "nothing loaded yet";
    desktop.answerDialog (PresetDialogs::guardDismissed);

    // Picking another slot in the selector: it stays on slot 5 with its marker.
    selector().setSelectedId (10, juce::sendNotificationSync);
    EXPECT_EQ (selector().getText(), "* 005  FAFO: run away!");
    EXPECT_EQ (selector().getSelectedId(), 0);
    ASSERT_EQ (desktop.dialogs.size(), 1u);
    EXPECT_EQ (processor.getCurrentSlot(), 5);

    // Discarding carries out the pending pick and loads slot 9.
    desktop.answerDialog (PresetDialogs::guardDiscard);
    EXPECT_EQ (processor.getCurrentSlot(), 9) << "the slot picked";
    EXPECT_EQ (slotsLoaded, 1);

    // Picking the current slot's own item reloads it without a question.
    setPlain (processor, "feedbackA", 0.42f);
    topPanel->timerCallback();
    selector().setSelectedId (10, juce::sendNotificationSync);
    EXPECT_TRUE (desktop.idle());
    EXPECT_FALSE (processor.isPresetModified());
    EXPECT_EQ (slotsLoaded, 2);
}

TEST_F (TopBarTest, TheModifiedGuardsAnswers)
{
    struct Case
    {
        int answer;
        int expectedSlot;
        int loads;
        bool savedBeforeLeaving;
        bool saveAsOpens;
    };

    // Per answer: the slot the panel ends on, the loads, whether slot 5 got the edited 0.42
    // written, and whether a save-as dialog follows; overwrite saves and then steps to 6, discard
    // steps without saving, and save-as-new and dismissed stay on 5.
    const Case cases[] = {
        { PresetDialogs::guardSaveAsNew, 5, 0, false, true },
        { PresetDialogs::guardOverwriteCurrent, 6, 1, true, false },
        { PresetDialogs::guardDiscard, 6, 1, false, false },
        { PresetDialogs::guardDismissed, 5, 0, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        processor.loadFromSlot (5);
        setPlain (processor, "feedbackA", 0.42f);
        settle();
        topPanel->timerCallback();
        slotsLoaded = 0;

        button (">").triggerClick();
        settle();
        ASSERT_EQ (desktop.dialogs.size(), 1u);
        desktop.answerDialog (c.answer);
        settle();

        EXPECT_EQ (processor.getCurrentSlot(), c.expectedSlot);
        EXPECT_EQ (slotsLoaded, c.loads);
        // Slot 5's stored feedbackA is found in the bank tree as the slot's first child, then the
        // child whose id is feedbackA.
        const auto storedFeedback = (float) processor.findSlotChild (5).getChild (0)
                                        .getChildWithProperty ("id", "feedbackA").getProperty ("value");
        EXPECT_EQ (std::abs (storedFeedback - 0.42f) < 1.0e-4f, c.savedBeforeLeaving) << storedFeedback;
        EXPECT_EQ (desktop.dialogs.size(), c.saveAsOpens ? 1u : 0u);

        if (c.saveAsOpens)
        {
            EXPECT_EQ (desktop.dialogs.front().dialog.title, "Save preset as...");
            // Answering the save-as dialog with 0 empties the queue before the next case.
            desktop.answerDialog (0);
        }

        if (c.answer == PresetDialogs::guardDismissed)
        {
            EXPECT_EQ (selector().getText(), "* 005  FAFO: run away!");
        }

        // Restore the factory slot for the next case.
        if (c.savedBeforeLeaving)
        {
            PulsotropeProcessor fresh;
            const juce::ScopedLock lock (processor.presetBankLock);
            processor.presetBank.removeChild (processor.findSlotChild (5), nullptr);
            processor.presetBank.appendChild (fresh.findSlotChild (5).createCopy(), nullptr);
        }
    }
}

TEST_F (TopBarTest, OnSlotZeroTheGuardCannotOverwrite)
{
    setPlain (processor, "feedbackA", 0.42f);
    topPanel->timerCallback();
    button (">").triggerClick();
    settle();

    ASSERT_EQ (desktop.dialogs.size(), 1u);
    // The middle of the guard's three buttons is disabled on slot 0, in line with the test's name:
    // slot 0 cannot be overwritten.
    const auto& buttons = desktop.dialogs.front().dialog.buttons;
    ASSERT_EQ (buttons.size(), 3u);
    EXPECT_TRUE (buttons[0].enabled);
    EXPECT_FALSE (buttons[1].enabled);
    EXPECT_TRUE (buttons[2].enabled);

    desktop.answerDialog (PresetDialogs::guardDiscard);
    EXPECT_EQ (processor.getCurrentSlot(), 1);
    EXPECT_EQ (slotsLoaded, 1);
}

TEST_F (TopBarTest, PowerButtonFollowsBypassFromAnyThreadAndWritesItInOneGesture)
{
    auto& power = button (utf8 ("\xe2\x8f\xbb"));
    GestureCounter counter;
    parameter (processor, "bypass").addListener (&counter);

    // The host bypasses on its audio thread.
    std::thread host ([this] { parameter (processor, "bypass").setValueNotifyingHost (1.0f); });
    host.join();
    EXPECT_TRUE (power.getToggleState()) << "nothing changes off the message thread";

    // Pumps the message loop in 10 ms slices for up to 2 s until the button goes unlit.
    const auto giveUp = juce::Time::getMillisecondCounter() + 2000;

    while (power.getToggleState() && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_FALSE (power.getToggleState()) << "unlit: bypassed";

    // Values from the host's write are dropped, so only the click's writes are counted.
    counter.values.clear();
    power.triggerClick();
    settle();
    EXPECT_TRUE (power.getToggleState());
    EXPECT_EQ (plain (processor, "bypass"), 0.0f);
    // One click gives exactly one begin, one end and a single value, 0, which means engaged.
    EXPECT_EQ (counter.begun, 1);
    EXPECT_EQ (counter.ended, 1);
    EXPECT_EQ (counter.values, std::vector<float> { 0.0f });

    power.triggerClick();
    settle();
    EXPECT_EQ (plain (processor, "bypass"), 1.0f);

    // An undo brings the earlier bypass back, and the button with it.
    processor.undo();
    settle();
    EXPECT_EQ (plain (processor, "bypass"), 0.0f);
    EXPECT_TRUE (power.getToggleState());

    parameter (processor, "bypass").removeListener (&counter);
}

TEST_F (TopBarTest, UndoAndRedoAreLitWhileThereIsAStep)
{
    auto& undo = button (utf8 ("\xe2\x86\xa9"));
    auto& redo = button (utf8 ("\xe2\x86\xaa"));

    // With no undo step the undo button is disabled and unlit; the toggle state carries the lit
    // look.
    EXPECT_FALSE (undo.isEnabled());
    EXPECT_FALSE (undo.getToggleState());
    EXPECT_FALSE (redo.isEnabled());

    dragTo (processor, "feedbackA", 0.6f);
    settle();
    EXPECT_TRUE (undo.isEnabled());
    EXPECT_TRUE (undo.getToggleState());
    EXPECT_FALSE (redo.isEnabled());

    undo.triggerClick();
    settle();
    EXPECT_FALSE (undo.isEnabled());
    EXPECT_TRUE (redo.isEnabled());
    EXPECT_TRUE (redo.getToggleState());

    redo.triggerClick();
    settle();
    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.6f);
    EXPECT_TRUE (undo.getToggleState());
    // After the redo no redo step is left, so the redo button goes unlit.
    EXPECT_FALSE (redo.getToggleState());
}

TEST_F (TopBarTest, TooltipsSwitchTellsTheOwner)
{
    std::vector<bool> told;
    // The tooltips button starts on, so two clicks report off and then on.
    topPanel->onTooltipsToggled = [&told] (bool on) { told.push_back (on); };

    button ("?").triggerClick();
    settle();
    button ("?").triggerClick();
    settle();
    EXPECT_EQ (told, (std::vector<bool> { false, true }));

    // With the callback cleared, a click must still go through without calling anything.
    topPanel->onTooltipsToggled = nullptr;
    button ("?").triggerClick();
    settle();
}

TEST_F (TopBarTest, LayoutAtTwoSizes)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> selector;
        int buttonY, preset, undo, redo, tooltips, power, hamburger;
    };

    // Buttons are 28 x 28 and centred vertically: y = (38 - 28) / 2 = 5, (32 - 28) / 2 = 2 and (10
    // - 28) / 2 = -9. The right-hand buttons sit 31 apart, the last at width - 30 (1210, 804,
    // 270), and redo sits 31 right of undo.
    const Case cases[] = {
        { 1240, 38, { 62, 8, 403, 22 }, 5, 468, 591, 622, 1148, 1179, 1210 },
        { 834, 32, { 62, 5, 220, 22 }, 2, 285, 388, 419, 742, 773, 804 },
        { 300, 10, { 62, 2, 120, 6 }, -9, 45, 121, 152, 208, 239, 270 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        topPanel->setSize (c.width, c.height);
        EXPECT_EQ (selector().getBounds(), c.selector);

        // The step buttons stay at x 2 and 31 at every size.
        const std::pair<const char*, int> buttons[] = {
            { "<", 2 }, { ">", 31 }, { "\xf0\x9f\x93\x9a", c.preset }, { "\xe2\x86\xa9", c.undo }, { "\xe2\x86\xaa", c.redo },
            { "?", c.tooltips }, { "\xe2\x8f\xbb", c.power }, { "\xe2\x98\xb0", c.hamburger },
        };

        for (const auto& [text, x] : buttons)
            EXPECT_EQ (button (utf8 (text)).getBounds(), juce::Rectangle<int> (x, c.buttonY, 28, 28)) << text;
    }
}

TEST_F (TopBarTest, ChoosersStartInTheRememberedFolderWhileItExists)
{
    TempFolder folder;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // A fresh home has no documents folder: the choosers start at home.
    ASSERT_FALSE (documents.exists()) << documents.getFullPathName();
    EXPECT_EQ (topPanel->getLastChooserDir().getFullPathName(), home.getFullPathName());
    // Exporting the bank opens a chooser at default_bank.xml in that folder; juce::File() then
    // cancels it.
    topPanel->handlePresetMgmtMenuResult (TopPanel::bankExport);
    ASSERT_EQ (desktop.fileRequests.size(), 1u);
    EXPECT_EQ (desktop.fileRequests.front().request.start.getFullPathName(), home.getChildFile ("default_bank.xml").getFullPathName());
    desktop.chooseFile (juce::File());

    // Once the documents folder exists, a new panel starts there instead.
    const FolderForATest made (documents);
    ASSERT_TRUE (documents.isDirectory());
    recreateTopPanel();
    EXPECT_EQ (topPanel->getLastChooserDir(), documents);

    // A remembered folder that exists wins over documents.
    getAppPrefs()->setValue (AppPrefKeys::lastFileChooserDir, folder.get().getFullPathName());
    recreateTopPanel();
    EXPECT_EQ (topPanel->getLastChooserDir(), folder.get());

    // A remembered path that is gone, relative or empty falls back to documents.
    for (const auto& stored : { folder.getFile ("gone").getFullPathName(), juce::String ("relative/folder"), juce::String() })
    {
        getAppPrefs()->setValue (AppPrefKeys::lastFileChooserDir, stored);
        recreateTopPanel();
        EXPECT_EQ (topPanel->getLastChooserDir(), documents) << stored;
    }
}

TEST_F (TopBarTest, PaintsItsBarAndButtons)
{
    // One undo step lights the undo button, bypass unlights the power button, and the tick sets
    // the marker before painting.
    dragTo (processor, "feedbackA", 0.6f);
    parameter (processor, "bypass").setValueNotifyingHost (1.0f);
    settle();
    topPanel->timerCallback();

    const auto image = paintToImage (*topPanel);
    // At 1240 x 38, x 800 falls between the redo button (622 to 650) and the tooltips button
    // (1148), so only the bar's background is there.
    EXPECT_EQ (image.getPixelAt (800, 20), juce::Colour (0xff0c1318)) << "the empty middle of the bar";

    // Lit undo button, unlit power button, each with a symbol drawn on it.
    const auto undoArea = button (utf8 ("\xe2\x86\xa9")).getBounds();
    const auto powerArea = button (utf8 ("\xe2\x8f\xbb")).getBounds();
    // Pixel counts with a colour tolerance check the fill and the symbols without matching exact
    // pixels.
    EXPECT_GT (countPixels (image, isColour (juce::Colour (0xff5e806c), 20), undoArea), 300);
    EXPECT_GT (countPixels (image, isColour (juce::Colour (0xff121b20), 40), undoArea), 10) << "the arrow";
    EXPECT_GT (countPixels (image, isColour (juce::Colour (0xff90a8a0), 40), powerArea), 10) << "the power symbol";

    const auto booksArea = button (utf8 ("\xf0\x9f\x93\x9a")).getBounds();
    EXPECT_GT (countPixels (image, isColour (juce::Colour (0xff90a8a0), 40), booksArea), 40) << "the books";

    // The image is written beside the executable; the old file is deleted first because
    // FileOutputStream appends to an existing file.
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("TopBar.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
