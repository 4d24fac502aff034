#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

/** Several parameter writes that the user makes with one action of the mouse, such as a
    double-click reset: one edit, so one undo step.

    Collect the new values, then apply(). When at least one of them differs from its
    parameter's value, the processor records one undo step holding the state before any
    of them; then each value that differs is written host-notifying, outside a change
    gesture, as the Reset button writes. What those writes set off (a linked channel that
    follows) comes after the step too, so the next undo brings every value back. When
    nothing would change, nothing is recorded or written. Message thread. */
class UndoableEdit
{
public:
    explicit UndoableEdit (juce::AudioProcessorValueTreeState&);

    /** A parameter of the tree (null: skipped) to a normalised value. */
    UndoableEdit& set (juce::RangedAudioParameter*, float normalised);
    /** The same with a plain value. */
    UndoableEdit& setPlain (juce::RangedAudioParameter*, float plainValue);
    /** The same with the parameter's default. */
    UndoableEdit& setToDefault (juce::RangedAudioParameter*);
    /** The tree's parameter of that identifier to its default (none: skipped). */
    UndoableEdit& setToDefault (const juce::String& parameterId);

    /** The edit began earlier, in this state of the tree (a copy of it, or invalid: it
        begins now): a double click whose clicks already wrote values. The step then holds
        that state, and is recorded when the values written, together with what the
        clicks wrote, leave any parameter other than it was in that state. */
    UndoableEdit& since (const juce::ValueTree& stateBefore);

    /** Records the step and writes; true when a value written changed. */
    bool apply();

private:
    bool endsAsItBegan() const;

    juce::AudioProcessorValueTreeState& tree;
    std::vector<std::pair<juce::RangedAudioParameter*, float>> writes;
    juce::ValueTree begunIn;

    JUCE_DECLARE_NON_COPYABLE (UndoableEdit)
};
