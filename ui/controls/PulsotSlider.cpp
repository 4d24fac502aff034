#include "ui/controls/PulsotSlider.h"

#include <cmath>

PulsotSlider::PulsotSlider()
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
}

//==============================================================================
void PulsotSlider::pickIndexAt (float x)
{
    if (getWidth() < 1)
        return;

    const auto proportion = juce::jlimit (0.0f, 1.0f, x / (float) getWidth());
    const auto index = juce::jlimit (0, indexCount - 1, (int) std::lround ((float) (indexCount - 1) * proportion));

    if (onIndexPicked)
        onIndexPicked (index);
}

void PulsotSlider::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;

    if (indexMode)
    {
        pickIndexAt (e.position.x);
        return;
    }

    setVelocityBasedMode (e.mods.isShiftDown());
    juce::Slider::mouseDown (e);
}

void PulsotSlider::mouseDrag (const juce::MouseEvent& e)
{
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
        setVelocityBasedMode (false);
    }

    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void PulsotSlider::mouseUp (const juce::MouseEvent& e)
{
    dragging = false;
    juce::Slider::mouseUp (e);
}

void PulsotSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (indexMode)
    {
        if (onIndexPicked)
            onIndexPicked (0);

        return;
    }

    setValue (resetValue, juce::sendNotificationSync);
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
