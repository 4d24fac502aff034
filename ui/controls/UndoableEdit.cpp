#include "ui/controls/UndoableEdit.h"

#include "processor/PulsotropeProcessor.h"

#include <algorithm>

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

bool UndoableEdit::apply()
{
    const auto changes = [] (const std::pair<juce::RangedAudioParameter*, float>& write)
    {
        return write.first->getValue() != write.second;
    };

    if (std::none_of (writes.begin(), writes.end(), changes))
        return false;

    if (auto* processor = dynamic_cast<PulsotropeProcessor*> (&tree.processor))
        processor->pushUndoSnapshot();

    // In order; an earlier write may already have moved a later one's parameter (a
    // linked channel follows), and JUCE notifies the host even of an unchanged value.
    for (const auto& write : writes)
        if (changes (write))
            write.first->setValueNotifyingHost (write.second);

    writes.clear();
    return true;
}
