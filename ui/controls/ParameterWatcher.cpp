/*
 * Turns listener calls for chosen parameters, which may arrive on any thread, into callbacks on
 * the message thread. Each watched parameter's last plain value is kept; a notification that
 * changes it raises the edit or replacement flag, and posts an async update only when it runs on
 * the message thread. handleAsyncUpdate and each PollClock tick both drain the flags through
 * deliverPending, so whichever runs first delivers and the other finds nothing.
 */
#include "ui/controls/ParameterWatcher.h"

#include "processor/PulsotropeProcessor.h"

ParameterWatcher::ParameterWatcher (juce::AudioProcessorValueTreeState& treeIn, const juce::StringArray& parameterIds,
                                    Callback onChanges)
    : tree (treeIn),
      watched (new Watched[(size_t) parameterIds.size()]),
      watchedByParameterIndex ((size_t) tree.processor.getParameters().size(), -1),
      callback (std::move (onChanges))
{
    for (const auto& id : parameterIds)
    {
        auto* parameter = tree.getParameter (id);

        // Unknown IDs are skipped and a repeated ID is watched once, so no parameter gets two
        // listeners or two entries.
        if (parameter == nullptr || watchedByParameterIndex[(size_t) parameter->getParameterIndex()] >= 0)
            continue;

        auto& entry = watched[(size_t) numWatched];
        entry.parameter = parameter;
        entry.lastPlainValue.store (parameter->convertFrom0to1 (parameter->getValue()));
        watchedByParameterIndex[(size_t) parameter->getParameterIndex()] = numWatched++;
        parameter->addListener (this);
    }

    PollClock::add (*this);
}

ParameterWatcher::~ParameterWatcher()
{
    for (int i = 0; i < numWatched; ++i)
        watched[(size_t) i].parameter->removeListener (this);

    PollClock::remove (*this);
    cancelPendingUpdate();
}

bool ParameterWatcher::isReplacingState() const noexcept
{
    const auto* processor = dynamic_cast<const PulsotropeProcessor*> (&tree.processor);
    return processor != nullptr && processor->isReplacingState();
}

// Any thread. Nothing here posts, locks or allocates unless it runs on the message thread.
void ParameterWatcher::parameterValueChanged (int parameterIndex, float)
{
    if (parameterIndex < 0 || (size_t) parameterIndex >= watchedByParameterIndex.size()
        || watchedByParameterIndex[(size_t) parameterIndex] < 0)
        return;

    auto& entry = watched[(size_t) watchedByParameterIndex[(size_t) parameterIndex]];
    const auto plain = entry.parameter->convertFrom0to1 (entry.parameter->getValue());

    // The swap and the comparison are one atomic step: of two threads reporting the same new
    // value, only one raises a flag.
    if (entry.lastPlainValue.exchange (plain) == plain)
        return;

    (isReplacingState() ? replacementPending : editPending).store (true);

    if (messageThread.isMessageThread())
        triggerAsyncUpdate();
}

void ParameterWatcher::handleAsyncUpdate() { deliverPending(); }
void ParameterWatcher::poll()
{
    messageThread.refresh();
    deliverPending();
}

void ParameterWatcher::deliverPending()
{
    Changes changes;
    // Each flag is cleared as it is read; a change flagged after this waits for the next delivery
    // and is not lost.
    changes.stateReplaced = replacementPending.exchange (false);
    changes.edited = editPending.exchange (false);

    if ((changes.edited || changes.stateReplaced) && callback != nullptr)
        callback (changes);
}
