// Showing the cascade display, the range row, the fraction grids, the slew/throw grid and
// the onset source row is no edit, and neither is a replacement of the whole state while
// they are shown: they change no parameter for either.

#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/ProcessorState.h"
#include "tests/unit/controls/ParameterActivity.h"
#include "ui/controls/CascadeDelayMeter.h"
#include "ui/controls/DualHandleFilterRow.h"
#include "ui/controls/FractionGrid.h"
#include "ui/controls/FractionGridLabels.h"
#include "ui/controls/OnsetSourceRow.h"
#include "ui/controls/SlewThrowGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <utility>

using namespace pulsotrope::testing;
namespace Frac = GUIConstants::Frac;

namespace
{
/** The controls of this group as the panels and the editor build them. */
struct ShownControls
{
    explicit ShownControls (PulsotropeProcessor& processor)
    {
        auto& tree = processor.apvts;
        cascade.setSize (1240, 283);
        cascade.onsetCountSourceA = &processor.onsetCountA;
        cascade.onsetCountSourceB = &processor.onsetCountB;
        cascade.delaySourceA = &processor.delayMsA;
        cascade.delaySourceB = &processor.delayMsB;

        scFilterRow = std::make_unique<DualHandleFilterRow> ("SC Filter", tree, "scHpA", "scLpA", "scHpB", "scLpB");
        numGridA = std::make_unique<FractionGrid> (tree, "numeratorIndex", Frac::numLabels, Frac::numCount, -1);
        denGridA = std::make_unique<FractionGrid> (tree, "denominatorIndex", Frac::denCombinedLabels,
                                                   Frac::denCombinedCount, Frac::denSeparatorIndex);
        numGridB = std::make_unique<FractionGrid> (tree, "numeratorIndexB", Frac::numLabels, Frac::numCount, -1);
        denGridB = std::make_unique<FractionGrid> (tree, "denominatorIndexB", Frac::denCombinedLabels,
                                                   Frac::denCombinedCount, Frac::denSeparatorIndex);
        onsetSourceRow = std::make_unique<OnsetSourceRow> (tree, "onsetSource", "scMon");

        scFilterRow->setSize (558, 45);
        onsetSourceRow->setSize (558, 29);
        slewThrowGrid.setSize (558, 54);
        for (auto* grid : { numGridA.get(), denGridA.get(), numGridB.get(), denGridB.get() })
            grid->setSize (500, 33);
    }

    /** Paints and ticks everything once, as an open editor does. */
    void show()
    {
        cascade.timerCallback();
        for (auto* c : std::initializer_list<juce::Component*> { &cascade, scFilterRow.get(), numGridA.get(), denGridA.get(),
                                                                 numGridB.get(), denGridB.get(), &slewThrowGrid,
                                                                 onsetSourceRow.get() })
            paintToImage (*c);
    }

    CascadeDelayMeter cascade;
    std::unique_ptr<DualHandleFilterRow> scFilterRow;
    std::unique_ptr<FractionGrid> numGridA, denGridA, numGridB, denGridB;
    SlewThrowGrid slewThrowGrid;
    std::unique_ptr<OnsetSourceRow> onsetSourceRow;
};

/** Gives A and B of every pair these controls touch different values. */
void makeChannelsDiffer (ProcessorFixture& f)
{
    f.setRaw ("scHpA", 120.0f);
    f.setRaw ("scLpA", 6000.0f);
    f.setRaw ("scHpB", 300.0f);
    f.setRaw ("scLpB", 9000.0f);
    f.setRaw ("numeratorIndex", 3.0f);
    f.setRaw ("numeratorIndexB", 7.0f);
    f.setRaw ("denominatorIndex", 12.0f);
    f.setRaw ("denominatorIndexB", 2.0f);
    f.setRaw ("onsetSource", 2.0f);
    f.setRaw ("scMon", 1.0f);
    f.setRaw ("scFilterLink", 1.0f);
}

void makeChannelsAgree (ProcessorFixture& f)
{
    const std::pair<const char*, const char*> pairs[] = {
        { "scHpA", "scHpB" }, { "scLpA", "scLpB" },
        { "numeratorIndex", "numeratorIndexB" }, { "denominatorIndex", "denominatorIndexB" },
    };

    for (const auto& [a, b] : pairs)
        f.setRaw (b, f.raw (a));

    f.setRaw ("onsetSource", 0.0f);
    f.setRaw ("scMon", 0.0f);
}

/** Lets every delivery arrive: posted ones and those picked up by the 33 ms timers. */
void letEverythingArrive()
{
    runMessageLoop();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (120);
    runMessageLoop();
}

void expectSameValues (const std::map<juce::String, float>& expected, PulsotropeProcessor& processor, const char* what)
{
    for (const auto& [id, value] : allValues (processor))
        EXPECT_EQ (value, expected.at (id)) << what << ": " << id;
}
} // namespace

TEST (ControlsLeaveTheStateAlone, BuildingAndShowingThemOnDifferingChannelsChangesNothing)
{
    ProcessorFixture fixture;
    randomiseParameters (fixture.processor, 20547);
    makeChannelsDiffer (fixture);
    const auto before = allValues (fixture.processor);
    const auto undoSteps = fixture.processor.undoStack.size();
    ParameterActivity activity (fixture.processor);

    ShownControls controls (fixture.processor);
    controls.show();
    letEverythingArrive();
    controls.show();

    EXPECT_EQ (activity.totalWrites(), 0);
    EXPECT_EQ (activity.gesturesBegun, 0);
    expectSameValues (before, fixture.processor, "after building");
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps);
    EXPECT_FALSE (controls.scFilterRow->linked) << "the stored link is the owner's to apply";
}

TEST (ControlsLeaveTheStateAlone, ReplacingTheWholeStateWhileTheyAreShownCopiesNothing)
{
    struct Replacement
    {
        const char* what;
        std::function<void (PulsotropeProcessor&, const juce::MemoryBlock& differing)> replace;
    };

    const Replacement replacements[] = {
        { "slot load", [] (PulsotropeProcessor& p, const juce::MemoryBlock&) { p.loadFromSlot (9); } },
        { "undo", [] (PulsotropeProcessor& p, const juce::MemoryBlock&) { p.undo(); } },
        { "host restore on the host's thread", [] (PulsotropeProcessor& p, const juce::MemoryBlock& state)
          {
              std::thread host ([&] { restore (p, state); });
              host.join();
          } },
    };

    for (const auto& replacement : replacements)
    {
        ProcessorFixture fixture;
        fixture.processor.stickyScSelect = false; // let the slot bring its own sidechain values
        fixture.processor.stickyScFilter = false;

        // The state to arrive: A and B differ. It goes into slot 9, the state block and
        // the undo history.
        makeChannelsDiffer (fixture);
        fixture.processor.saveToSlot (9);
        const auto differing = stateOf (fixture.processor);
        fixture.processor.pushUndoSnapshot();
        const auto expected = allValues (fixture.processor);

        // What is shown before: A and B agree, so the range row links.
        makeChannelsAgree (fixture);
        ShownControls controls (fixture.processor);
        ASSERT_TRUE (controls.scFilterRow->linked);
        controls.show();
        letEverythingArrive();

        replacement.replace (fixture.processor, differing);
        letEverythingArrive();
        controls.show();

        EXPECT_TRUE (fixture.processor.getStateReplacementCount() > 0) << replacement.what;
        for (const auto* id : { "scHpA", "scLpA", "scHpB", "scLpB", "numeratorIndex", "numeratorIndexB",
                                "denominatorIndex", "denominatorIndexB", "onsetSource", "scMon" })
            EXPECT_EQ (fixture.raw (id), expected.at (id)) << replacement.what << ": " << id;

        // The controls show what arrived, B's band included, and the link is as it was
        // until the owner re-applies it.
        EXPECT_DOUBLE_EQ (controls.scFilterRow->sliderB.lowValue, 300.0) << replacement.what;
        EXPECT_DOUBLE_EQ (controls.scFilterRow->sliderA.lowValue, 120.0) << replacement.what;
        EXPECT_TRUE (controls.scFilterRow->linked) << replacement.what;
        EXPECT_EQ (controls.denGridA->selectedCell, 13) << replacement.what;
        EXPECT_EQ (controls.denGridB->selectedCell, 2) << replacement.what;
        EXPECT_EQ (controls.onsetSourceRow->currentSource, 2) << replacement.what;
        EXPECT_TRUE (controls.onsetSourceRow->monitorButton.getToggleState()) << replacement.what;
    }
}
