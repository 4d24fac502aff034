// The processor's own undo history and the modified test against the clean snapshot.

#include "tests/helpers/ProcessorState.h"

#include <gtest/gtest.h>

namespace
{
using namespace pulsotrope::testing;
} // namespace

TEST (UndoHistory, AGestureRecordsTheValueBeforeIt)
{
    PulsotropeProcessor processor;
    setPlain (processor, "feedbackA", 0.2f);

    auto& feedback = parameter (processor, "feedbackA");
    feedback.beginChangeGesture();
    // The step is pushed when the gesture begins, so it holds 0.2, the value before any change in
    // the gesture.
    ASSERT_EQ (processor.undoStack.size(), 1u);
    feedback.setValueNotifyingHost (feedback.convertTo0to1 (0.5f));
    feedback.setValueNotifyingHost (feedback.convertTo0to1 (0.8f));
    feedback.endChangeGesture();
    // Both value changes inside one gesture still leave a single step.
    EXPECT_EQ (processor.undoStack.size(), 1u);

    // Undo restores the recorded 0.2 and moves the step onto the redo stack; redo then brings back
    // 0.8, the value at the end of the gesture.
    processor.undo();
    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.2f);
    EXPECT_TRUE (processor.undoStack.empty());
    EXPECT_EQ (processor.redoStack.size(), 1u);

    processor.redo();
    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.8f);
    EXPECT_EQ (processor.undoStack.size(), 1u);
    EXPECT_TRUE (processor.redoStack.empty());
}

TEST (UndoHistory, KeepsAtMostFiftyStepsAcrossBothStacks)
{
    PulsotropeProcessor processor;

    // Sixty gestures to 10, 20, …, 600 ms each push a step holding the value before them.
    for (int i = 1; i <= 60; ++i)
        dragTo (processor, "xFadeMs", (float) i * 10.0f);

    // Sixty steps were pushed, but only fifty remain, so the ten oldest were dropped.
    EXPECT_EQ (processor.undoStack.size(), 50u);

    for (int i = 0; i < 50; ++i)
        processor.undo();

    // The oldest step left holds the state before the eleventh gesture.
    EXPECT_FLOAT_EQ (plain (processor, "xFadeMs"), 100.0f);
    EXPECT_TRUE (processor.undoStack.empty());
    EXPECT_EQ (processor.redoStack.size(), 50u);

    // Undo with an empty undo stack leaves the value as it was.
    processor.undo();
    EXPECT_FLOAT_EQ (plain (processor, "xFadeMs"), 100.0f);

    processor.redo();
    processor.redo();
    // Two redos leave 2 undo steps and 48 redo steps, which together still make 50.
    EXPECT_EQ (processor.undoStack.size() + processor.redoStack.size(), 50u);

    // A new gesture empties the redo stack.
    dragTo (processor, "feedbackB", 0.9f);
    // The 2 redone steps plus this gesture's step make 3.
    EXPECT_EQ (processor.undoStack.size(), 3u);
    EXPECT_TRUE (processor.redoStack.empty());
}

TEST (UndoHistory, UndoReturnsFromALoadAndFromAReset)
{
    PulsotropeProcessor processor;
    setPlain (processor, "feedbackA", 0.66f);
    processor.saveToSlot (40);
    setPlain (processor, "feedbackA", 0.11f);

    // Loading pushes a snapshot of the live state. That state has 0.11 and current slot 40, not
    // the 0.66 stored in slot 40.
    processor.loadFromSlot (12);
    ASSERT_EQ (processor.getCurrentSlot(), 12);
    processor.undo();
    EXPECT_FLOAT_EQ (plain (processor, "feedbackA"), 0.11f);
    EXPECT_EQ (processor.getCurrentSlot(), 40);

    processor.redo();
    EXPECT_EQ (processor.getCurrentSlot(), 12);

    setPlain (processor, "holdMode", 1.0f);
    // This snapshot holds holdMode 1 and slot 12. Undoing the reset returns to it and leaves slot
    // 12 current.
    processor.pushUndoSnapshot();
    processor.resetAllDefaults();
    EXPECT_EQ (plain (processor, "holdMode"), 0.0f);
    processor.undo();
    EXPECT_EQ (plain (processor, "holdMode"), 1.0f);
    EXPECT_EQ (processor.getCurrentSlot(), 12);
}

TEST (UndoHistory, UndoRestoresBypassAndTheGainsTooAndChangesNoSlot)
{
    PulsotropeProcessor processor;
    processor.pushUndoSnapshot();
    const auto bankBefore = processor.presetBank.toXmlString();

    // These setPlain calls push no step, so undo returns to the snapshot taken above, which holds
    // the defaults.
    setPlain (processor, "bypass", 1.0f);
    setPlain (processor, "inGainA", 2.0f);
    setPlain (processor, "wetGainB", 0.1f);

    processor.undo();

    EXPECT_EQ (plain (processor, "bypass"), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, "inGainA"), 1.0f);
    EXPECT_FLOAT_EQ (plain (processor, "wetGainB"), 0.7079f);
    // Undo leaves the stored presets untouched and does not leave the loading flag set.
    EXPECT_EQ (processor.presetBank.toXmlString(), bankBefore);
    EXPECT_FALSE (processor.loadingPreset.load());
}

TEST (UndoHistory, ChangeMessagesAndSuppression)
{
    PulsotropeProcessor processor;
    ChangeCounter changes (processor);
    changes.take();

    // With both stacks empty, undo and redo send no change message.
    processor.undo();
    processor.redo();
    EXPECT_EQ (changes.take(), 0);

    // A gesture sends one change message, and so does the undo of it.
    dragTo (processor, "panA", 0.0f);
    EXPECT_EQ (changes.take(), 1);
    processor.undo();
    EXPECT_EQ (changes.take(), 1);

    // While suppressUndo is set, neither a gesture nor an explicit push adds a step. The redo step
    // left by the earlier undo also survives the gesture.
    processor.suppressUndo = true;
    dragTo (processor, "panA", 0.5f);
    processor.pushUndoSnapshot();
    EXPECT_TRUE (processor.undoStack.empty());
    EXPECT_EQ (processor.redoStack.size(), 1u);
}

// Loads and resets keep the six gains and bypass, and no preset stores bypass.
TEST (UndoHistory, ModifiedIgnoresTheSixGainsAndBypassOnly)
{
    PulsotropeProcessor processor;
    ASSERT_FALSE (processor.isPresetModified());

    for (const auto* gain : { "inGainA", "inGainB", "dryGainA", "dryGainB", "wetGainA", "wetGainB" })
        setPlain (processor, gain, 0.05f);

    setPlain (processor, "bypass", 1.0f);

    EXPECT_FALSE (processor.isPresetModified());

    // scGainA is not one of the six ignored gains, so changing it counts.
    setPlain (processor, "scGainA", 2.0f);
    EXPECT_TRUE (processor.isPresetModified());

    // Going back to the stored value is not a modification.
    setPlain (processor, "scGainA", 1.0f);
    EXPECT_FALSE (processor.isPresetModified());
}

TEST (UndoHistory, NotModifiedRightAfterSaveLoadResetAndRestore)
{
    PulsotropeProcessor processor;
    const auto modify = [&processor]
    {
        // Flipping between 0.91 and 0.12 changes the value on every call, whichever side of 0.5 it
        // starts on.
        setPlain (processor, "feedbackB", plain (processor, "feedbackB") < 0.5f ? 0.91f : 0.12f);
        ASSERT_TRUE (processor.isPresetModified());
    };

    modify();
    processor.saveToSlot (20);
    EXPECT_FALSE (processor.isPresetModified());

    modify();
    processor.loadFromSlot (20);
    EXPECT_FALSE (processor.isPresetModified());

    // Includes slots that were never saved, up to 127.
    for (const int slot : { 1, 25, 48, 127 })
    {
        modify();
        processor.loadFromSlot (slot);
        EXPECT_FALSE (processor.isPresetModified()) << slot;
    }

    modify();
    processor.resetAllDefaults();
    EXPECT_FALSE (processor.isPresetModified());

    const auto saved = stateOf (processor);
    modify();
    // Restoring a captured state also makes the processor unmodified.
    restore (processor, saved);
    EXPECT_FALSE (processor.isPresetModified());
}
