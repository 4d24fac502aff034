// Opening, resizing and closing the editor are no edits, and neither is any new state
// that arrives while it is open: on every factory preset, as a musician loads it, and on
// a stored link that is on while its channels differ, as every such event brings it, the
// editor changes no value, writes nothing and records no undo step.

#include "processor/state/AppPrefs.h"
#include "tests/unit/controls/ParameterActivity.h"
#include "tests/unit/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace pulsotrope::testing;

namespace
{
using P = PulsotropeProcessor;

void setStickyPreferences (bool on)
{
    for (const auto* key : { AppPrefKeys::stickyScSelect, AppPrefKeys::stickySend, AppPrefKeys::stickyScGain,
                             AppPrefKeys::stickyScFilter, AppPrefKeys::stickyScSensitivity })
        getAppPrefs()->setValue (key, on);
}

TEST (EditorLeavesTheStateAlone, OpeningResizingAndClosingOnEveryFactoryPresetChangesNothing)
{
    for (const auto sticky : { true, false })
    {
        SCOPED_TRACE (sticky ? "sticky sidechain values" : "nothing sticky");
        setStickyPreferences (sticky);
        PulsotropeProcessor processor;
        int slotsSeen = 0;

        for (int slot = 1; slot <= P::LAST_SLOT; ++slot)
        {
            if (! processor.isSlotUsed (slot))
                continue;

            ++slotsSeen;

            // Loaded as the musician does, with the sticky flags an earlier editor copied.
            for (auto* flag : { &processor.stickyScSelect, &processor.stickySend, &processor.stickyScGain,
                                &processor.stickyScFilter, &processor.stickyScSensitivity })
                flag->store (sticky);

            processor.loadFromSlot (slot);
            runMessageLoop();

            const auto loaded = allValues (processor);
            const auto undoSteps = processor.undoStack.size();

            ParameterActivity activity (processor);
            {
                PulsotropeEditor editor (processor);
                editor.setVisible (true);
                runMessageLoopFor (70);
                editor.setSize (PulsotropeEditor::minWidth, PulsotropeEditor::minHeight);
                paintEditor (editor);
                editor.setSize (PulsotropeEditor::maxWidth, PulsotropeEditor::maxHeight);
                editor.setSize (PulsotropeEditor::defaultWidth, PulsotropeEditor::defaultHeight);
                paintEditor (editor);
                runMessageLoopFor (70);
            }
            runMessageLoop();

            EXPECT_EQ (allValues (processor), loaded) << "slot " << slot;
            EXPECT_EQ (processor.undoStack.size(), undoSteps) << "slot " << slot;
            EXPECT_EQ (activity.gesturesBegun, 0) << "slot " << slot;
            EXPECT_EQ (activity.totalWrites(), 0) << "slot " << slot;
            EXPECT_FALSE (processor.isPresetModified()) << "slot " << slot;
        }

        EXPECT_EQ (slotsSeen, 50);
    }

    setStickyPreferences (true);
}
} // namespace

//==============================================================================
// A stored link that is on while its channels differ, as each event that is no edit of
// the user's brings it: the editor opening after the host changed one channel, a slot
// load (from the top bar, with its onSlotLoaded, or without), undo and redo (by the keys
// and by the top bar's buttons) and a host restore. A processor without an editor goes
// through the same steps; with the editor every value, the link parameters included,
// must end as there, with no write, gesture or undo step of the editor's own.
namespace
{
struct DifferingLink
{
    const char* link;
    std::vector<std::pair<const char*, const char*>> channels;
    float valueA, valueB;  // plain values; the sidechain low-passes take twenty times these
    bool keptByEveryLoad;  // the gains, and the sidechain values while sticky: any slot keeps both channels'
};

const std::vector<DifferingLink>& differingLinks()
{
    static const std::vector<DifferingLink> links {
        { P::PID_FRAC_LINK, { { P::PID_NUM_INDEX, P::PID_NUM_INDEX_B }, { P::PID_DEN_INDEX, P::PID_DEN_INDEX_B } }, 3.0f, 9.0f, false },
        { P::PID_SC_GAIN_LINK, { { P::PID_SC_GAIN_A, P::PID_SC_GAIN_B } }, 0.5f, 1.5f, true },
        { P::PID_SC_FILTER_LINK, { { P::PID_SC_HP_A, P::PID_SC_HP_B }, { P::PID_SC_LP_A, P::PID_SC_LP_B } }, 150.0f, 400.0f, true },
        { P::PID_SENSITIVITY_LINK, { { P::PID_SENSITIVITY_A, P::PID_SENSITIVITY_B } }, 4.0f, 13.0f, true },
        { P::PID_IN_GAIN_LINK, { { P::PID_IN_GAIN_A, P::PID_IN_GAIN_B } }, 1.2f, 0.5f, true },
        { P::PID_DRY_GAIN_LINK, { { P::PID_DRY_GAIN_A, P::PID_DRY_GAIN_B } }, 0.9f, 0.4f, true },
        { P::PID_WET_GAIN_LINK, { { P::PID_WET_GAIN_A, P::PID_WET_GAIN_B } }, 0.3f, 1.1f, true },
    };
    return links;
}

float plainFor (const char* id, float value)
{
    return juce::String (id).startsWith ("scLp") ? value * 20.0f : value;
}

void setChannel (PulsotropeProcessor& processor, const DifferingLink& link, int channel, float value)
{
    for (const auto& [a, b] : link.channels)
        setPlain (processor, channel == 0 ? a : b, plainFor (a, value));
}

bool channelsDiffer (PulsotropeProcessor& processor, const DifferingLink& link)
{
    for (const auto& [a, b] : link.channels)
        if (plain (processor, a) != plain (processor, b))
            return true;

    return false;
}

/** The arriving state (slot 9: the link on, the channels apart) and the one shown before
    it (slot 8, current: the same with the link off, so that it shows both channels). */
struct LinkStates
{
    juce::MemoryBlock arriving, before;
};

LinkStates statesFor (const DifferingLink& link)
{
    PulsotropeProcessor processor;
    setChannel (processor, link, 0, link.valueA);
    setChannel (processor, link, 1, link.valueB);
    setPlain (processor, link.link, 1.0f);
    processor.saveToSlot (9);
    LinkStates states;
    states.arriving = stateOf (processor);
    setPlain (processor, link.link, 0.0f);
    processor.saveToSlot (8);
    states.before = stateOf (processor);
    return states;
}

juce::Button& topBarButton (PulsotropeEditor& editor, const char* utf8Text)
{
    const auto text = juce::String::fromUTF8 (utf8Text);

    for (auto* child : editor.topPanel.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return *button;

    ADD_FAILURE() << "no button " << utf8Text;
    static juce::TextButton none;
    return none;
}

juce::ComboBox& slotSelector (PulsotropeEditor& editor)
{
    for (auto* child : editor.topPanel.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            return *box;

    ADD_FAILURE() << "no slot selector";
    static juce::ComboBox none;
    return none;
}

void pressKey (PulsotropeEditor& editor, char key)
{
    editor.keyPressed (juce::KeyPress (key, juce::ModifierKeys::ctrlModifier, 0));
}

void onTheHostsThread (const std::function<void()>& work)
{
    std::thread thread (work);
    thread.join();
}

/** Whether the editor shows the pair with both channels. */
bool showsBothChannels (PulsotropeEditor& editor, const DifferingLink& link)
{
    const juce::String id (link.link);
    auto& left = editor.leftPanel;
    auto& right = editor.rightPanel;

    if (id == P::PID_FRAC_LINK)
        return ! left.fracLinked && left.numGridB.isVisible() && ! left.fracLinkButton.getToggleState();

    if (id == P::PID_SC_FILTER_LINK)
        return ! left.scFilterRow.linked && left.scFilterRow.sliderB.isVisible() && ! left.scFilterRow.linkButton.getToggleState();

    auto& row = id == P::PID_SC_GAIN_LINK ? left.scInRow
              : id == P::PID_SENSITIVITY_LINK ? left.sensitivityRow
              : id == P::PID_IN_GAIN_LINK ? right.inRow
              : id == P::PID_DRY_GAIN_LINK ? right.dryRow
                                           : right.wetRow;
    return ! row.linked && row.sliderB.isVisible() && ! row.linkButton.getToggleState();
}

/** One event. `prepare` runs on both processors before any editor exists; `happen` runs
    with the editor (null for the processor without one). */
struct StateEvent
{
    const char* what;
    bool needsValuesKeptByEveryLoad;
    bool opensTheEditor;
    std::function<void (PulsotropeProcessor&, const LinkStates&, const DifferingLink&)> prepare;
    std::function<void (PulsotropeProcessor&, PulsotropeEditor*, const LinkStates&)> happen;
};

const std::vector<StateEvent>& stateEvents()
{
    using States = const LinkStates&;
    using Link = const DifferingLink&;

    const auto showBefore = [] (PulsotropeProcessor& p, States s, Link) { restore (p, s.before); };
    const auto beforeThenUndoable = [] (PulsotropeProcessor& p, States s, Link)
    {
        restore (p, s.arriving);
        p.pushUndoSnapshot();
        restore (p, s.before);
    };
    const auto beforeThenRedoable = [] (PulsotropeProcessor& p, States s, Link)
    {
        restore (p, s.before);
        p.pushUndoSnapshot();
        restore (p, s.arriving);
        p.undo();
    };
    // The link on while the channels agree, then the host moves one channel with no
    // editor open.
    const auto hostMovesChannel = [] (int channel)
    {
        return [channel] (PulsotropeProcessor& p, States s, Link link)
        {
            restore (p, s.arriving);
            setChannel (p, link, channel, channel == 0 ? link.valueB : link.valueA);
            setChannel (p, link, channel, channel == 0 ? link.valueA : link.valueB);
        };
    };
    const auto nothing = [] (PulsotropeProcessor&, PulsotropeEditor*, States) {};

    // The step as the editor takes it (its keys, its top bar), or on the processor without one.
    using EditorStep = std::function<void (PulsotropeEditor&)>;
    using ProcessorStep = std::function<void (PulsotropeProcessor&)>;
    const auto editorOr = [] (EditorStep withEditor, ProcessorStep without)
    {
        return [withEditor, without] (PulsotropeProcessor& p, PulsotropeEditor* e, States)
        {
            if (e != nullptr)
                withEditor (*e);
            else
                without (p);
        };
    };
    const auto onBoth = [] (ProcessorStep step)
    {
        return [step] (PulsotropeProcessor& p, PulsotropeEditor*, States) { step (p); };
    };

    const auto load = [] (int slot) { return [slot] (PulsotropeProcessor& p) { p.loadFromSlot (slot); }; };
    const ProcessorStep undo = [] (PulsotropeProcessor& p) { p.undo(); };
    const ProcessorStep redo = [] (PulsotropeProcessor& p) { p.redo(); };

    static const std::vector<StateEvent> events {
        { "the editor opens after the host moved channel A", false, true, hostMovesChannel (0), nothing },
        { "the editor opens after the host moved channel B", false, true, hostMovesChannel (1), nothing },
        { "the top bar's > loads slot 9", false, false, showBefore,
          editorOr ([] (PulsotropeEditor& e) { topBarButton (e, ">").triggerClick(); }, load (9)) },
        { "the top bar's selector loads slot 0", true, false, showBefore,
          editorOr ([] (PulsotropeEditor& e) { slotSelector (e).setSelectedId (1, juce::sendNotificationSync); }, load (0)) },
        { "slot 9 loads without onSlotLoaded", false, false, showBefore, onBoth (load (9)) },
        { "slot 0 loads without onSlotLoaded", true, false, showBefore, onBoth (load (0)) },
        { "Ctrl+Z", false, false, beforeThenUndoable, editorOr ([] (PulsotropeEditor& e) { pressKey (e, 'z'); }, undo) },
        { "the top bar's undo", false, false, beforeThenUndoable,
          editorOr ([] (PulsotropeEditor& e) { topBarButton (e, "\xe2\x86\xa9").triggerClick(); }, undo) },
        { "Ctrl+Y", false, false, beforeThenRedoable, editorOr ([] (PulsotropeEditor& e) { pressKey (e, 'y'); }, redo) },
        { "the top bar's redo", false, false, beforeThenRedoable,
          editorOr ([] (PulsotropeEditor& e) { topBarButton (e, "\xe2\x86\xaa").triggerClick(); }, redo) },
        { "a host restore", false, false, showBefore,
          [] (PulsotropeProcessor& p, PulsotropeEditor*, States s) { restore (p, s.arriving); } },
        { "a host restore on the host's thread", false, false, showBefore,
          [] (PulsotropeProcessor& p, PulsotropeEditor*, States s) { onTheHostsThread ([&] { restore (p, s.arriving); }); } },
    };
    return events;
}

class StoredLinkOverDifferingChannels : public ::testing::TestWithParam<size_t>
{
};

TEST_P (StoredLinkOverDifferingChannels, IsShownWithoutAWriteAfterEveryEventThatIsNoEdit)
{
    const auto& link = differingLinks()[GetParam()];
    const auto states = statesFor (link);

    for (const auto& event : stateEvents())
    {
        if (event.needsValuesKeptByEveryLoad && ! link.keptByEveryLoad)
            continue;

        SCOPED_TRACE (event.what);
        EditorFixture f;
        PulsotropeProcessor reference;

        for (auto* p : { &f.processor, &reference })
        {
            event.prepare (*p, states, link);
            runMessageLoop();
        }

        if (! event.opensTheEditor)
            f.open();

        ParameterActivity withEditor (f.processor), withoutEditor (reference);

        if (event.opensTheEditor)
            f.open();

        event.happen (f.processor, f.editor.get(), states);
        event.happen (reference, nullptr, states);
        letEverythingArrive();
        paintEditor (*f.editor);
        letEverythingArrive();

        ASSERT_GT (plain (reference, link.link), 0.5f) << "the event brings the link on";
        ASSERT_TRUE (channelsDiffer (reference, link)) << "over channels that differ";

        const auto expected = allValues (reference);

        for (const auto& [id, value] : allValues (f.processor))
        {
            EXPECT_EQ (value, expected.at (id)) << id;
            EXPECT_EQ (withEditor.writesTo (id), withoutEditor.writesTo (id)) << "host-notifying writes of " << id;
        }

        EXPECT_EQ (withEditor.gesturesBegun, withoutEditor.gesturesBegun);
        EXPECT_EQ (f.processor.undoStack.size(), reference.undoStack.size());
        EXPECT_EQ (f.processor.redoStack.size(), reference.redoStack.size());
        EXPECT_EQ (f.processor.isPresetModified(), reference.isPresetModified());
        EXPECT_TRUE (showsBothChannels (*f.editor, link));

        // The user's edits elsewhere leave it so: only the user's link copies A to B.
        dragTo (f.processor, P::PID_MIN_DEL_A, 40.0f);
        dragTo (f.processor, P::PID_FEEDBACK_A, 0.6f);
        letEverythingArrive();
        EXPECT_TRUE (channelsDiffer (f.processor, link));
        EXPECT_TRUE (showsBothChannels (*f.editor, link));
        EXPECT_GT (plain (f.processor, link.link), 0.5f);
    }
}

// The musician's case: both channels' gains, and with the sticky flags on their sidechain
// values, apart and shown unlinked; every slot the top bar loads (slot 0 and the 50
// factory presets) turns their links on and keeps both channels.
TEST (StoredLinkOverDifferingChannels, EveryFactoryPresetLoadedFromTheTopBarKeepsBothChannelsOfTheKeptValues)
{
    EditorFixture f;
    PulsotropeProcessor reference;
    juce::Array<int> slots;

    for (int slot = 1; slot <= P::LAST_SLOT; ++slot)
        if (reference.isSlotUsed (slot))
            slots.add (slot);

    slots.add (0); // last: slot 0 is the current one to begin with

    ASSERT_EQ (slots.size(), 51);

    for (auto* p : { &f.processor, &reference })
    {
        for (const auto& link : differingLinks())
        {
            if (! link.keptByEveryLoad)
                continue;

            setChannel (*p, link, 0, link.valueA);
            setChannel (*p, link, 1, link.valueB);
            setPlain (*p, link.link, 0.0f);
        }

        p->captureCleanSnapshot();
    }

    auto& editor = f.open();

    for (const auto slot : slots)
    {
        SCOPED_TRACE ("slot " + std::to_string (slot));
        // A modified preset would hold the load in the top bar's question instead.
        editor.topPanel.refresh();
        ASSERT_FALSE (f.processor.isPresetModified());
        ParameterActivity withEditor (f.processor), withoutEditor (reference);

        slotSelector (editor).setSelectedId (slot + 1, juce::sendNotificationSync);
        reference.loadFromSlot (slot);
        letEverythingArrive();

        ASSERT_EQ (f.processor.getCurrentSlot(), slot);
        EXPECT_EQ (allValues (f.processor), allValues (reference));
        EXPECT_EQ (withEditor.totalWrites(), withoutEditor.totalWrites());
        EXPECT_EQ (f.processor.undoStack.size(), reference.undoStack.size());

        for (const auto& link : differingLinks())
        {
            if (link.keptByEveryLoad && plain (reference, link.link) > 0.5f)
            {
                EXPECT_TRUE (channelsDiffer (f.processor, link)) << link.link;
                EXPECT_TRUE (showsBothChannels (editor, link)) << link.link;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EachStoredLink, StoredLinkOverDifferingChannels,
                          ::testing::Range<size_t> (0, differingLinks().size()),
                          [] (const ::testing::TestParamInfo<size_t>& linkInfo)
                          {
                              return juce::String (differingLinks()[linkInfo.param].link).toStdString();
                          });
} // namespace
