#include "ui/controls/UndoableEdit.h"

#include "processor/PulsotropeProcessor.h"

#include <algorithm>
#include <cmath>

UndoableEdit::UndoableEdit (juce::AudioProcessorValueTreeState& treeIn) : tree (treeIn) {}

UndoableEdit& UndoableEdit::set (juce::RangedAudioParameter* parameter, float normalised)
{
    if (parameter != nullptr)
        writes.emplace_back (parameter, normalised);

    return *this;
}

UndoableEdit& UndoableEdit::setPlain (juce::RangedAudioParameter* parameter, float plainValue)
{
    return parameter != nullptr ? set (parameter, parameter->convertTo0to1 (plainValue)) : *this;
}

UndoableEdit& UndoableEdit::setToDefault (juce::RangedAudioParameter* parameter)
{
    return parameter != nullptr ? set (parameter, parameter->getDefaultValue()) : *this;
}

UndoableEdit& UndoableEdit::setToDefault (const juce::String& parameterId)
{
    return setToDefault (tree.getParameter (parameterId));
}

UndoableEdit& UndoableEdit::since (const juce::ValueTree& stateBefore)
{
    begunIn = stateBefore;
    return *this;
}

// Every parameter of the tree, once the writes are made, as it was where the edit began.
bool UndoableEdit::endsAsItBegan() const
{
    for (auto* parameter : tree.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        auto value = ranged->getValue();

        for (const auto& write : writes)
            if (write.first == ranged)
                value = write.second;

        const auto stored = begunIn.getChildWithProperty ("id", ranged->paramID);

        // The state holds plain values, which come back to within rounding.
        if (! stored.isValid() || std::abs (ranged->convertTo0to1 ((float) stored.getProperty ("value")) - value) > 1.0e-6f)
            return false;
    }

    return true;
}

bool UndoableEdit::apply()
{
    const auto changes = [] (const std::pair<juce::RangedAudioParameter*, float>& write)
    {
        return write.first->getValue() != write.second;
    };

    const bool writesChange = std::any_of (writes.begin(), writes.end(), changes);
    const bool begunEarlier = begunIn.isValid();

    // Writes that only bring back the state the edit began in (the clicks of a double
    // click that cycle a state round) are no step.
    const bool isStep = begunEarlier ? ! endsAsItBegan() : writesChange;

    if (! writesChange && ! isStep)
        return false;

    if (auto* processor = dynamic_cast<PulsotropeProcessor*> (&tree.processor); processor != nullptr && isStep)
    {
        if (begunEarlier)
            processor->pushUndoSnapshot (begunIn);
        else
            processor->pushUndoSnapshot();
    }

    // In order; an earlier write may already have moved a later one's parameter (a
    // linked channel follows), and JUCE notifies the host even of an unchanged value.
    for (const auto& write : writes)
        if (changes (write))
            write.first->setValueNotifyingHost (write.second);

    writes.clear();
    return writesChange;
}
