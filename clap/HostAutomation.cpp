#include "clap/HostAutomation.h"

namespace pulsotrope::clap
{
namespace
{
const juce::Identifier idProperty ("id"), valueProperty ("value");

/** The tree object as the listener of its own state. The tree reads a value written into
    its state as a new value for the parameter; excluded, it cannot set the parameter back
    to a value the audio thread has replaced meanwhile. The tree inherits the listener
    privately, and only an explicit conversion reaches that base. */
juce::ValueTree::Listener* asStateListener (juce::AudioProcessorValueTreeState& tree) noexcept
{
    return (juce::ValueTree::Listener*) &tree;
}
} // namespace

HostAutomation::HostAutomation (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState* treeIn)
    : tree (treeIn)
{
    const auto& all = processor.getParameters();
    parameters.resize ((size_t) all.size());
    pending.reset (new std::atomic<bool>[(size_t) all.size()]);

    for (int i = 0; i < all.size(); ++i)
    {
        auto& entry = parameters[(size_t) i];
        entry.parameter = all[i];
        entry.ranged = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        pending[(size_t) i].store (false);

        if (entry.ranged != nullptr && tree != nullptr && tree->getParameter (entry.ranged->paramID) == entry.ranged)
        {
            entry.id = entry.ranged->paramID;
            entry.raw = tree->getRawParameterValue (entry.id);
        }
    }
}

void HostAutomation::apply (int parameterIndex, float normalisedValue) noexcept
{
    if (parameterIndex < 0 || (size_t) parameterIndex >= parameters.size())
        return;

    auto& entry = parameters[(size_t) parameterIndex];
    entry.parameter->setValue (normalisedValue);

    // What the tree's adapter would store: the parameter's own value, snapped to its steps.
    if (entry.raw != nullptr)
        entry.raw->store (entry.ranged->convertFrom0to1 (entry.ranged->getValue()));

    pending[(size_t) parameterIndex].store (true, std::memory_order_release);
    anyPending.store (true, std::memory_order_release);
}

void HostAutomation::deliverPending()
{
    if (! anyPending.exchange (false, std::memory_order_acq_rel))
        return;

    for (size_t i = 0; i < parameters.size(); ++i)
        if (pending[i].exchange (false, std::memory_order_acq_rel))
            deliver (parameters[i]);
}

void HostAutomation::deliver (Parameter& entry)
{
    if (entry.raw != nullptr)
    {
        if (! entry.child.isValid() || entry.child.getParent() != tree->state || entry.child[idProperty].toString() != entry.id)
            entry.child = findChild (entry);

        // Where the tree's own flush would write it, read by a saved state.
        if (entry.child.isValid())
            entry.child.setPropertyExcludingListener (asStateListener (*tree), valueProperty, entry.raw->load(), nullptr);
    }

    entry.parameter->sendValueChangedMessageToListeners (entry.parameter->getValue());
}

juce::ValueTree HostAutomation::findChild (const Parameter& entry) const
{
    return tree->state.getChildWithProperty (idProperty, entry.id);
}
} // namespace pulsotrope::clap
