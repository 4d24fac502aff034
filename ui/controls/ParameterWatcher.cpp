#include "ui/controls/ParameterWatcher.h"

#include "processor/PulsotropeProcessor.h"

ParameterWatcher::ParameterWatcher (juce::AudioProcessorValueTreeState& treeIn, const juce::StringArray& parameterIds,
                                    Callback onChanges, int pollIntervalMs)
    : tree (treeIn), ids (parameterIds), callback (std::move (onChanges))
{
    for (const auto& id : ids)
        tree.addParameterListener (id, this);

    startTimer (pollIntervalMs);
}

ParameterWatcher::~ParameterWatcher()
{
    for (const auto& id : ids)
        tree.removeParameterListener (id, this);

    stopTimer();
    cancelPendingUpdate();
}

bool ParameterWatcher::isReplacingState() const noexcept
{
    const auto* processor = dynamic_cast<const PulsotropeProcessor*> (&tree.processor);
    return processor != nullptr && processor->isReplacingState();
}

// Any thread. Nothing here posts, locks or allocates unless it runs on the message thread.
void ParameterWatcher::parameterChanged (const juce::String&, float)
{
    (isReplacingState() ? replacementPending : editPending).store (true);

    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
}

void ParameterWatcher::handleAsyncUpdate() { deliverPending(); }
void ParameterWatcher::timerCallback()     { deliverPending(); }

void ParameterWatcher::deliverPending()
{
    Changes changes;
    changes.stateReplaced = replacementPending.exchange (false);
    changes.edited = editPending.exchange (false);

    if ((changes.edited || changes.stateReplaced) && callback != nullptr)
        callback (changes);
}
