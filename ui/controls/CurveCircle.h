#pragma once

#include "ui/controls/DoubleClickPresses.h"
#include "ui/controls/DragTooltipProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A small ring with a diagonal that sets an envelope's curvature from -1 to 1
    (0 is linear). Dragging the middle half of the diagonal across bends it, towards
    its upper side for positive values; a double click straightens it. It knows no
    parameter: its owner sets onCurveChange and keeps curveValue in step.

    The owner records the undo steps: it calls presses.pressRecordedStep() when a press
    records one, and writes the double click's reset within that step while
    presses.resetJoinsPressStep() is true, so that a double click (whose first press
    already bends the curve) is one undo step (see DoubleClickPresses).
*/
class CurveCircle : public juce::Component,
                    public juce::SettableTooltipClient,
                    public DragTooltipProvider
{
public:
    /** 0: the diagonal runs from top left to bottom right; any other value: from bottom
        left to top right. */
    using Direction = int;

    explicit CurveCircle (Direction);

    std::function<void (float)> onCurveChange;
    /** Called at the release of a press that grabbed the diagonal, so that an owner can
        make the whole drag one change gesture. */
    std::function<void()> onDragEnded;
    Direction direction;
    float curveValue = 0.0f;
    bool dragging = false;
    DoubleClickPresses presses { [this] (const juce::MouseEvent& e) { grab (e); } };

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    bool isDraggingForTooltip() const override;
    juce::String getDragTooltip() const override;

private:
    struct Geometry
    {
        juce::Point<float> start, end, unit, normal, centre;
        float length, radius, diameter, across;
    };

    Geometry getGeometry() const;
    bool isInMiddleHalf (const Geometry&, juce::Point<float>) const;
    bool isOnBand (const Geometry&, juce::Point<float>) const;
    void applyValueFrom (juce::Point<float>);
    /** A press that lands on the grab band takes the value of its point at once. */
    void grab (const juce::MouseEvent&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveCircle)
};
