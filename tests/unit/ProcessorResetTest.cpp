// What a new instance holds, and the reset to defaults.

#include "tests/helpers/ExpectedParameters.h"
#include "tests/helpers/ProcessorState.h"

#include <gtest/gtest.h>

namespace
{
using namespace pulsotrope::testing;

// Ids a reset never changes.
const char* const preserved[] = { "bypass", "inGainA", "inGainB", "dryGainA", "dryGainB", "wetGainA", "wetGainB" };
// A reset keeps these too, although loading slot zero writes them to their defaults.
const char* const untouched[] = { "outFiltRouteA", "outFiltRouteB", "outFiltDeltaA", "outFiltDeltaB",
                                  "slewSpeedA", "slewSpeedB", "throwDistA", "throwDistB" };
// A reset keeps these only while their sticky flag is on, which it is in a new instance.
const char* const sticky[] = { "sendMode", "onsetSource", "scGainA", "scGainB", "scHpA",
                               "scLpA", "scHpB", "scLpB", "sensitivityA", "sensitivityB" };

// Linear search of a fixed list for an id.
template <size_t N>
bool contains (const char* const (&list)[N], const juce::String& id)
{
    return std::any_of (std::begin (list), std::end (list), [&id] (const char* entry) { return id == entry; });
}
} // namespace

// A new instance has slot 0 current, 50 bank entries, empty undo and redo stacks, clearRequested
// set and all sticky flags on.
TEST (ProcessorConstruction, NewInstanceState)
{
    PulsotropeProcessor processor;

    EXPECT_EQ (processor.getCurrentSlot(), 0);
    EXPECT_EQ (processor.presetBank.getNumChildren(), 50);
    EXPECT_TRUE (processor.undoStack.empty());
    EXPECT_TRUE (processor.redoStack.empty());
    EXPECT_FALSE (processor.isPresetModified());
    EXPECT_TRUE (processor.clearRequested.load());
    EXPECT_FALSE (processor.loadingPreset.load());
    EXPECT_FALSE (processor.suppressUndo);
    // Chain order starts at 3, not the layout default that slot zero loads, so the layout loop
    // below skips it.
    EXPECT_EQ (plain (processor, "outFiltChainOrderA"), 3.0f);
    EXPECT_EQ (plain (processor, "outFiltChainOrderB"), 3.0f);
    EXPECT_EQ (plain (processor, "onsetSource"), 0.0f);

    for (auto* flag : { &processor.stickyScSelect, &processor.stickySend, &processor.stickyScGain,
                        &processor.stickyScFilter, &processor.stickyScSensitivity })
        EXPECT_TRUE (flag->load());

    // Each stored send gain starts at 0.7079.
    for (auto& gain : processor.sendSavedGains)
        EXPECT_FLOAT_EQ (gain.load(), 0.7079f);

    // Every other parameter starts at its layout default.
    for (const auto& row : expectedLayout)
    {
        if (juce::String (row.id).startsWith ("outFiltChainOrder"))
            continue;

        EXPECT_NEAR (parameter (processor, row.id).getValue(), expectedNormalisedDefault (row), 1.0e-5f) << row.id;
    }
}

// All sticky flags are off, so every sticky id must reset.
TEST (ProcessorReset, WritesEveryResetValueAndKeepsWhatItMust)
{
    PulsotropeProcessor processor;
    for (auto* flag : { &processor.stickyScSelect, &processor.stickySend, &processor.stickyScGain,
                        &processor.stickyScFilter, &processor.stickyScSensitivity })
        flag->store (false);

    randomiseParameters (processor, 99);
    processor.saveToSlot (30);
    dragTo (processor, "feedbackA", 0.5f);
    const auto before = allValues (processor);
    // The undo count is recorded so the reset can be shown to add no step.
    const auto undoSteps = processor.undoStack.size();
    // Cleared here so the check after the reset proves the reset sets it.
    processor.clearRequested = false;
    ChangeCounter changes (processor);

    processor.resetAllDefaults();

    for (const auto& row : expectedLayout)
    {
        const juce::String id (row.id);

        // Preserved and untouched ids keep their exact values, chain order becomes 3, and all
        // others take their normalised layout default.
        if (contains (preserved, id) || contains (untouched, id))
            EXPECT_EQ (plain (processor, id), before.at (id)) << id << " is kept";
        else if (id.startsWith ("outFiltChainOrder"))
            EXPECT_EQ (plain (processor, id), 3.0f);
        else
            EXPECT_NEAR (parameter (processor, id).getValue(), expectedNormalisedDefault (row), 1.0e-5f) << id;
    }

    EXPECT_EQ (processor.getCurrentSlot(), 0);
    EXPECT_TRUE (processor.clearRequested.load());
    EXPECT_FALSE (processor.loadingPreset.load());
    EXPECT_FALSE (processor.isPresetModified());
    EXPECT_EQ (processor.undoStack.size(), undoSteps);
    EXPECT_EQ (changes.take(), 1);
}

TEST (ProcessorReset, StickyValuesSurviveWhileTheirFlagIsOn)
{
    PulsotropeProcessor processor;
    randomiseParameters (processor, 17);
    const auto before = allValues (processor);

    processor.resetAllDefaults();

    for (const auto* id : sticky)
        EXPECT_EQ (plain (processor, id), before.at (id)) << id;

    setPlain (processor, "scGainA", 4.0f);
    setPlain (processor, "scGainB", 5.0f);
    // With only stickyScGain off, the gains reset to 1 while sensitivityA, still sticky, keeps its
    // value.
    processor.stickyScGain = false;
    processor.resetAllDefaults();

    EXPECT_FLOAT_EQ (plain (processor, "scGainA"), 1.0f);
    EXPECT_FLOAT_EQ (plain (processor, "scGainB"), 1.0f);
    EXPECT_EQ (plain (processor, "sensitivityA"), before.at ("sensitivityA"));
}

TEST (ProcessorReset, PreservedValuesNeverPassThroughTheirResetValue)
{
    // Counts value-change notifications for one parameter.
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        int changes = 0;
    };

    PulsotropeProcessor processor;
    setPlain (processor, "inGainA", 2.0f);
    setPlain (processor, "onsetSource", 2.0f);

    Recorder inGain, source;
    parameter (processor, "inGainA").addListener (&inGain);
    parameter (processor, "onsetSource").addListener (&source);

    processor.resetAllDefaults();
    // Both a reset and a slot load run, and zero notifications mean neither wrote inGainA or
    // onsetSource, not even with their current value.
    processor.loadFromSlot (4);

    EXPECT_EQ (inGain.changes, 0);
    EXPECT_EQ (source.changes, 0);
    EXPECT_FLOAT_EQ (plain (processor, "inGainA"), 2.0f);

    parameter (processor, "inGainA").removeListener (&inGain);
    parameter (processor, "onsetSource").removeListener (&source);
}

// Loading slot zero sets chain order 1, while a reset sets 3.
TEST (ProcessorReset, SlotZeroHoldsTheLayoutDefaultsWhileAResetSetsChainOrderThree)
{
    PulsotropeProcessor processor;
    processor.loadFromSlot (0);
    EXPECT_EQ (plain (processor, "outFiltChainOrderA"), 1.0f);

    processor.resetAllDefaults();
    EXPECT_EQ (plain (processor, "outFiltChainOrderA"), 3.0f);
}
