#include "ui/controls/PulsotSlider.h"

#include "ui/controls/ComponentImageCache.h"
#include "ui/controls/PulsotLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

/** The slider's cached image: it keeps no pixels unless asked to (keepPicture), and
    narrows the repaints JUCE asks for after a move of the value. */
class PulsotSlider::Repaints : public juce::CachedComponentImage
{
public:
    explicit Repaints (PulsotSlider& owner) : slider (owner) {}

    void keepPicture()
    {
        if (picture == nullptr)
            picture = std::make_unique<ComponentImageCache> (slider);
    }

    void paint (juce::Graphics& g) override
    {
        if (picture != nullptr)
            picture->paint (g);
        else
            slider.paintEntireComponent (g, false);
    }

    bool invalidateAll() override
    {
        const auto now = look();
        const auto before = std::exchange (announced, now);

        if (before.has_value() && before->differsOnlyInThumb (now))
        {
            // Passed on as a repaint of the band alone, which comes back through invalidate().
            if (now.linear && now.alpha > 0.0f)
            {
                const juce::ScopedValueSetter<bool> narrowingNow (narrowing, true);
                slider.repaint (movedBand (*before, now));
                return false;
            }

            if (now.alpha == 0.0f)
                return false; // nothing of it shows
        }

        if (picture != nullptr)
            picture->invalidateAll();

        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        // A part drawn again in a changed look leaves the rest in the old one: the next
        // move is repainted whole.
        if (! narrowing && announced.has_value() && ! (*announced == look()))
            announced.reset();

        return picture == nullptr || picture->invalidate (area);
    }

    void releaseResources() override
    {
        // Hidden or taken off the screen: whatever shows there next is drawn whole.
        announced.reset();

        if (picture != nullptr)
            picture->releaseResources();
    }

private:
    /** Everything the slider's picture depends on. */
    struct Look
    {
        juce::Rectangle<int> size, track;
        float thumb = 0.0f, marker = -1.0f, alpha = 1.0f;
        juce::uint32 colours[3] {};
        const juce::LookAndFeel* lookAndFeel = nullptr;
        bool linear = false, enabled = true;

        bool sameApartFromThumb (const Look& other) const noexcept
        {
            return size == other.size && track == other.track && marker == other.marker && alpha == other.alpha
                && std::equal (std::begin (colours), std::end (colours), std::begin (other.colours))
                && lookAndFeel == other.lookAndFeel && linear == other.linear && enabled == other.enabled;
        }

        bool differsOnlyInThumb (const Look& other) const noexcept { return thumb != other.thumb && sameApartFromThumb (other); }
        bool operator== (const Look& other) const noexcept { return thumb == other.thumb && sameApartFromThumb (other); }
    };

    Look look() const
    {
        Look l;
        auto& lookAndFeel = slider.getLookAndFeel();
        l.lookAndFeel = &lookAndFeel;
        l.size = slider.getLocalBounds();
        l.alpha = slider.getAlpha();
        l.enabled = slider.isEnabled();
        l.linear = slider.getSliderStyle() == juce::Slider::LinearHorizontal
                && dynamic_cast<PulsotLookAndFeel*> (&lookAndFeel) != nullptr;

        if (l.linear)
        {
            l.track = lookAndFeel.getSliderLayout (slider).sliderBounds;
            l.thumb = slider.getPositionOfValue (slider.getValue());
            l.marker = slider.markerValue >= 0.0f ? slider.getPositionOfValue ((double) slider.markerValue) : -1.0f;
        }
        else
        {
            l.thumb = (float) slider.getValue();
        }

        const int ids[] { juce::Slider::backgroundColourId, juce::Slider::trackColourId, juce::Slider::thumbColourId };

        for (size_t i = 0; i < std::size (ids); ++i)
            l.colours[i] = slider.findColour (ids[i]).getARGB();

        return l;
    }

    juce::Rectangle<int> movedBand (const Look& before, const Look& now) const
    {
        const auto track = now.track.toFloat();
        const auto columns = PulsotLookAndFeel::movedThumbColumns (before.thumb, now.thumb, track.getX(),
                                                                   track.getWidth(), track.getHeight());

        // Two pixels more on each side for the anti-aliased edges.
        const auto left = (int) std::floor (columns.getStart()) - 2, right = (int) std::ceil (columns.getEnd()) + 2;
        return juce::Rectangle<int> (left, 0, right - left, now.size.getHeight()).getIntersection (now.size);
    }

    PulsotSlider& slider;
    std::unique_ptr<ComponentImageCache> picture;
    std::optional<Look> announced; // the look when the slider last asked to be repainted
    bool narrowing = false;
};

//==============================================================================
PulsotSlider::PulsotSlider()
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setCachedComponentImage (new Repaints (*this));
}

void PulsotSlider::keepPicture()
{
    if (auto* repaints = dynamic_cast<Repaints*> (getCachedComponentImage()))
        repaints->keepPicture();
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
