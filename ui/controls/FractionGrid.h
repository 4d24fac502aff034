#pragma once

#include "ui/controls/SafeParameterAttachments.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A one-row picker of cells bound to an integer index parameter: a click on a cell
    sets the parameter to that cell's index (one complete gesture, only when the value
    changes), and the cell of the current index is highlighted.

    One cell may be a separator: it has no label, cannot be picked and is skipped by the
    index, so the cells after it stand for one index lower.
*/
class FractionGrid : public juce::Component
{
public:
    /** `labels` (not owned) holds `count` texts; `separatorIndex` is -1 for none. */
    FractionGrid (juce::AudioProcessorValueTreeState&, const juce::String& parameterId,
                  const char* const* labels, int count, int separatorIndex);
    ~FractionGrid() override;

    /** Called after every pick, also one that left the value as it was. */
    std::function<void()> onChange;

    int selectedCell = 0;

    /** The index a cell stands for, or -1 for the separator. */
    int indexOfCell (int cell) const noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void follow (float plainValue);
    juce::Rectangle<float> cellBounds (int cell) const noexcept;
    /** The pixels a cell's painting touches. */
    juce::Rectangle<int> cellArea (int cell) const noexcept;

    juce::RangedAudioParameter* const parameter;
    std::unique_ptr<SafeParameterAttachment> attachment; // only when the parameter exists
    const char* const* const labels;
    const int count;
    const int separatorIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FractionGrid)
};
