// The processor's own undo history of parameter states, and the clean snapshot of the
// last loaded, saved, reset or restored preset that the modified test compares against.

#include "processor/PulsotropeProcessor.h"

#include "processor/state/StateTrees.h"

namespace
{
// Loading and resetting keep these, and no preset stores bypass, so changing them does
// not modify a preset.
void stripPreservedValues (juce::ValueTree state)
{
    using P = PulsotropeProcessor;
    stripParamsFromState (state, { P::PID_IN_GAIN_A, P::PID_IN_GAIN_B, P::PID_DRY_GAIN_A,
                                   P::PID_DRY_GAIN_B, P::PID_WET_GAIN_A, P::PID_WET_GAIN_B, P::PID_BYPASS });
}
} // namespace

void PulsotropeProcessor::pushUndoSnapshot()
{
    if (! suppressUndo)
        pushUndoSnapshot (apvts.copyState());
}

void PulsotropeProcessor::pushUndoSnapshot (const juce::ValueTree& earlierState)
{
    if (suppressUndo)
        return;

    undoStack.push_back ({ earlierState.createCopy(), getCurrentSlot() });

    while ((int) undoStack.size() > MAX_UNDO_STEPS)
        undoStack.pop_front();

    redoStack.clear();
    sendChangeMessage();
}

void PulsotropeProcessor::undo() { stepThroughHistory (undoStack, redoStack); }
void PulsotropeProcessor::redo() { stepThroughHistory (redoStack, undoStack); }

// Undo and redo restore everything the step holds, bypass and the gains included.
void PulsotropeProcessor::stepThroughHistory (std::deque<UndoEntry>& from, std::deque<UndoEntry>& to)
{
    if (from.empty())
        return;

    const ScopedStateReplacement replacing (*this);
    to.push_back ({ apvts.copyState(), getCurrentSlot() });

    auto entry = from.back();
    from.pop_back();

    apvts.replaceState (completeParameterState (std::move (entry.state)));
    setCurrentSlot (entry.slot);
    sendBankChangeMessage();
}

void PulsotropeProcessor::captureCleanSnapshot()
{
    auto snapshot = apvts.copyState();
    stripPreservedValues (snapshot);

    const juce::ScopedLock lock (presetBankLock);
    cleanSnapshot = snapshot;
}

bool PulsotropeProcessor::isPresetModified()
{
    juce::ValueTree clean;

    {
        const juce::ScopedLock lock (presetBankLock);
        clean = cleanSnapshot;
    }

    if (! clean.isValid())
        return false;

    auto current = apvts.copyState();
    stripPreservedValues (current);
    return ! current.isEquivalentTo (clean);
}
