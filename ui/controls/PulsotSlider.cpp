#include "ui/controls/PulsotSlider.h"

#include "ui/controls/PulsotLookAndFeel.h"

#include <cmath>
#include <limits>

PulsotSlider::PulsotSlider()
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
}

//==============================================================================
int PulsotSlider::indexAt (float x)
{
    // Near the ends the drawn thumb stops a radius inside the track, so the evenly spaced
    // positions are compared where their thumbs are drawn: a press on the thumb picks
    // the index it shows. Where several thumbs coincide (a very short slider), the one
    // showing now wins, else the one whose own position is nearest.
    const auto area = getLookAndFeel().getSliderLayout (*this).sliderBounds.toFloat();
    const auto last = juce::jmax (0, indexCount - 1);
    const auto current = juce::roundToInt (valueToProportionOfLength (getValue()) * last);
    auto best = 0;
    auto bestDistance = std::numeric_limits<float>::max();
    auto bestOwnDistance = std::numeric_limits<float>::max();

    for (int i = 0; i <= last; ++i)
    {
        const auto proportion = last > 0 ? (float) i / (float) last : 0.0f;
        const auto position = area.getX() + proportion * area.getWidth();
        const auto drawnCentre = PulsotLookAndFeel::thumbCentreX (position, area.getX(), area.getWidth(), area.getHeight());
        const auto distance = std::abs (drawnCentre - x);
        const auto ownDistance = std::abs (position - x);
        const auto tie = std::abs (distance - bestDistance) < 0.001f;

        if ((! tie && distance < bestDistance)
            || (tie && best != current && (i == current || ownDistance < bestOwnDistance)))
        {
            best = i;
            bestDistance = juce::jmin (distance, bestDistance);
            bestOwnDistance = ownDistance;
        }
    }

    return best;
}

void PulsotSlider::pickIndexAt (float x)
{
    if (getWidth() < 1)
        return;

    const auto index = indexAt (x);

    if (onIndexPicked)
        onIndexPicked (index);
}

void PulsotSlider::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    dragOffsetX = 0.0f;
    presses.mouseDown (e);
}

void PulsotSlider::beginPress (const juce::MouseEvent& e)
{
    if (indexMode)
    {
        pickIndexAt (e.position.x);
        return;
    }

    setVelocityBasedMode (e.mods.isShiftDown());
    juce::Slider::mouseDown (e);
}

void PulsotSlider::startedDragging()
{
    presses.pressRecordedStep();
}

void PulsotSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! presses.mouseDrag (e))
        return;

    if (indexMode)
    {
        pickIndexAt (e.position.x);
        return;
    }

    if (e.mods.isShiftDown())
    {
        setVelocityBasedMode (true);
        setVelocityModeParameters (0.1, 1, 0.0, true, juce::ModifierKeys::ctrlAltCommandModifiers);
    }
    else
    {
        // Leaving a fine drag: JUCE's ordinary drag puts the thumb under the pointer, so
        // the pointer is shifted onto the thumb from here on and the value stays put.
        if (getVelocityBasedMode())
            dragOffsetX = getPositionOfValue (getValue()) - e.position.x;

        setVelocityBasedMode (false);
    }

    if (isEnabled())
        juce::Slider::mouseDrag (e.withNewPosition (e.position.translated (dragOffsetX, 0.0f)));
}

void PulsotSlider::mouseUp (const juce::MouseEvent& e)
{
    dragging = false;

    if (presses.mouseUp (e))
        juce::Slider::mouseUp (e);
}

void PulsotSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    const DoubleClickPresses::ScopedReset resetting (presses);

    if (indexMode)
    {
        if (onIndexPicked)
            onIndexPicked (0);

        return;
    }

    if (presses.resetJoinsPressStep())
    {
        // Within the step of the press before it, whose drag gesture has ended.
        setValue (resetValue, juce::sendNotificationSync);
    }
    else
    {
        // No press of this slider recorded a step for it: the reset is one gesture of its own.
        const ScopedDragNotification gesture (*this);
        setValue (resetValue, juce::sendNotificationSync);
    }
}

void PulsotSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (indexMode)
        juce::Component::mouseWheelMove (e, wheel); // passes it to the parent
    else
        juce::Slider::mouseWheelMove (e, wheel);
}

bool PulsotSlider::keyPressed (const juce::KeyPress& key)
{
    return ! indexMode && juce::Slider::keyPressed (key);
}

//==============================================================================
bool PulsotSlider::hasValueTextRule() const
{
    return relativeTextFunction || valueTextFunction || showDecibels || showPanPercent;
}

juce::String PulsotSlider::getValueText() const
{
    if (relativeTextFunction)
        return relativeTextFunction();

    if (valueTextFunction)
        return valueTextFunction();

    const auto value = getValue();

    if (showDecibels)
        return value <= 0.001 ? juce::String ("-inf dB")
                              : juce::String (20.0 * std::log10 (value), 1) + " dB";

    if (showPanPercent)
    {
        const auto percent = std::llround (std::abs (value) * 100.0);

        if (percent == 0)
            return "0";

        return juce::String (percent) + (value < 0.0 ? "% L" : "% R");
    }

    return juce::String (value, 2);
}

bool PulsotSlider::isDraggingForTooltip() const
{
    return dragging;
}

juce::String PulsotSlider::getDragTooltip() const
{
    return getValueText();
}

juce::String PulsotSlider::getTooltip()
{
    return getTooltipForMouseX ((float) getMouseXYRelative().x);
}

juce::String PulsotSlider::getTooltipForMouseX (float x)
{
    if (dragging)
        return getDragTooltip();

    const auto thumbX = isHorizontal() || isVertical() ? getPositionOfValue (getValue()) : 0.0f;

    if (std::abs (x - thumbX) <= 0.5f * (float) getHeight() && hasValueTextRule())
        return getValueText();

    return juce::Slider::getTooltip();
}
