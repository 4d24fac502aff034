#include "ui/controls/CascadeDelayMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour backgroundColour { 0xff0a1018 };
constexpr float hueStep = 0.025f;
constexpr float flashFade = 0.7f;
constexpr float designHeight = 313.0f;
} // namespace

CascadeDelayMeter::CascadeDelayMeter()
    : lastTickMs (juce::Time::getMillisecondCounterHiRes()),
      trailGradient (juce::Colours::white, 0.0f, 0.0f, juce::Colours::transparentWhite, 1.0f, 0.0f, false)
{
    setInterceptsMouseClicks (false, true);
    startTimer (tickIntervalMs);
}

CascadeDelayMeter::~CascadeDelayMeter()
{
    stopTimer();
}

void CascadeDelayMeter::clearLanes()
{
    for (auto& lane : lanes)
    {
        lane.dots.clear();
        lane.active = false;
        lane.delayMs = 0.0f;
    }

    flash = 0.0f;
}

void CascadeDelayMeter::timerCallback()
{
    tick (juce::Time::getMillisecondCounterHiRes());
}

float CascadeDelayMeter::currentDecay() const noexcept
{
    if (feedbackSource == nullptr)
        return fallbackDecay;

    const auto f = feedbackSource->load (std::memory_order_relaxed);
    return std::isfinite (f) ? juce::jlimit (0.0f, maxDecay, f) : fallbackDecay;
}

void CascadeDelayMeter::startCascade (int channel, float delayMs, float decay, double nowMs)
{
    auto& lane = lanes[(size_t) nextLane];
    lane.channel = channel;
    lane.delayMs = delayMs;
    lane.decay = decay;
    lane.hue = nextHue;
    lane.nextEchoMs = nowMs + delayMs;
    lane.nextAmplitude = onsetAmplitude * decay;
    lane.active = true;
    lane.dots.clear();
    lane.dots.push_back ({ 0.0f, onsetAmplitude });

    flash = 1.0f;
    flashHue = nextHue;
    nextHue = std::fmod (nextHue + hueStep, 1.0f);
    nextLane = (nextLane + 1) % numLanes;
}

void CascadeDelayMeter::addDueEchoes (CascadeLane& lane, double nowMs)
{
    int added = 0;

    while (lane.nextEchoMs <= nowMs && lane.nextAmplitude >= faintestAmplitude)
    {
        if (added == maxEchoesPerTick)
        {
            // Echoes that fell due meanwhile would all land on the same spot; the ones past
            // the limit are skipped in one step instead of one by one.
            const auto skipped = std::floor ((nowMs - lane.nextEchoMs) / (double) lane.delayMs) + 1.0;
            lane.nextEchoMs += skipped * (double) lane.delayMs;
            lane.nextAmplitude *= (float) std::pow ((double) lane.decay, skipped);
            break;
        }

        lane.dots.push_back ({ 0.0f, lane.nextAmplitude });
        lane.nextEchoMs += (double) lane.delayMs;
        lane.nextAmplitude *= lane.decay;
        ++added;
    }

    if (lane.nextAmplitude < faintestAmplitude)
        lane.active = false;
}

void CascadeDelayMeter::tick (double nowMs)
{
    const auto dt = (float) (nowMs - lastTickMs);
    lastTickMs = nowMs;
    const auto decay = currentDecay();

    const auto startOnNewOnset = [&] (const std::atomic<int>* counter, int& lastCount,
                                      const std::atomic<float>* delay, int channel)
    {
        if (counter == nullptr)
            return;

        const auto count = counter->load (std::memory_order_relaxed);

        if (count == lastCount)
            return;

        lastCount = count;

        if (delay == nullptr)
            return;

        const auto delayMs = delay->load (std::memory_order_relaxed);

        if (delayMs > 0.0f)
            startCascade (channel, delayMs, decay, nowMs);
    };

    startOnNewOnset (onsetCountSourceA, lastOnsetCountA, delaySourceA, 0);
    startOnNewOnset (onsetCountSourceB, lastOnsetCountB, delaySourceB, 1);

    for (auto& lane : lanes)
    {
        if (lane.active)
            addDueEchoes (lane, nowMs);

        for (auto& dot : lane.dots)
            dot.ageMs += dt;

        lane.dots.erase (std::remove_if (lane.dots.begin(), lane.dots.end(),
                                         [] (const Dot& dot)
                                         { return dot.ageMs > dotLifetimeMs || dot.amplitude < faintestAmplitude; }),
                         lane.dots.end());
    }

    if (flash > 0.0f)
        flash *= flashFade;

    repaintChangedAreas();
}

//==============================================================================
CascadeDelayMeter::Geometry CascadeDelayMeter::geometry() const noexcept
{
    Geometry g;
    g.height = (float) getHeight();
    g.unit = g.height / designHeight;
    g.centre = (float) (getWidth() / 2);
    g.laneHeight = g.height / (float) numLanes;
    g.radius = g.unit * 3.5f;
    return g;
}

juce::Rectangle<float> CascadeDelayMeter::dotArea (const Geometry& g, const CascadeLane& lane, size_t laneIndex,
                                                   const Dot& dot) noexcept
{
    const auto y = (float) laneIndex * g.laneHeight + 0.5f * g.laneHeight;
    const auto towardsCentre = lane.channel == 0 ? 1.0f : -1.0f;
    const auto x = g.centre - towardsCentre * (dot.ageMs / dotLifetimeMs * g.centre);
    const auto trail = juce::jmin (dot.ageMs, 0.5f * lane.delayMs) / dotLifetimeMs * g.centre;
    const auto tx = trail > 1.0f ? x + towardsCentre * trail : x;
    return { juce::jmin (x, tx) - g.radius, y - g.radius, std::abs (tx - x) + 2.0f * g.radius, 2.0f * g.radius };
}

juce::Rectangle<float> CascadeDelayMeter::flashArea (const Geometry& g) noexcept
{
    const auto lineWidth = g.unit * 4.0f;
    return { g.centre - 0.5f * lineWidth, 0.0f, lineWidth, g.height };
}

juce::Rectangle<int> CascadeDelayMeter::drawnArea (size_t laneIndex) const
{
    if (! displayOn)
        return {};

    const auto g = geometry();
    const auto& lane = lanes[laneIndex];
    juce::Rectangle<float> area;

    for (const auto& dot : lane.dots)
        area = area.isEmpty() ? dotArea (g, lane, laneIndex, dot) : area.getUnion (dotArea (g, lane, laneIndex, dot));

    return area.isEmpty() ? juce::Rectangle<int>() : area.expanded (1.0f).getSmallestIntegerContainer();
}

juce::Rectangle<int> CascadeDelayMeter::drawnFlashArea() const
{
    if (! displayOn || ! (flash > 0.01f))
        return {};

    return flashArea (geometry()).expanded (1.0f).getSmallestIntegerContainer();
}

void CascadeDelayMeter::repaintChangedAreas()
{
    // Each lane repaints the stretch around its dots as they were and as they are now, and
    // the flash its own strip: a lane's dots cover a small part of the display, and what
    // lies between and beneath them (the panels) is not drawn again.
    std::array<juce::Rectangle<int>, 2 * (numLanes + 1)> changes;
    size_t numChanges = 0;

    const auto addChange = [&] (juce::Rectangle<int>& last, juce::Rectangle<int> now)
    {
        // A lane's dots move a few pixels a tick: one box holds both places, unless the lane
        // was taken by a new cascade far from the old one.
        if (! last.isEmpty() && ! now.isEmpty() && last.expanded (1).intersects (now))
            changes[numChanges++] = last.getUnion (now);
        else
            for (const auto& area : { last, now })
                if (! area.isEmpty())
                    changes[numChanges++] = area;

        last = now;
    };

    for (size_t i = 0; i < lanes.size(); ++i)
        addChange (lastDrawnAreas[i], drawnArea (i));

    addChange (lastFlashArea, drawnFlashArea());

    lastRepaintedAreas.clear();

    for (size_t i = 0; i < numChanges; ++i)
    {
        lastRepaintedAreas.add (changes[i]);
        repaint (changes[i]);
    }
}

int CascadeDelayMeter::cornerExtent (juce::Rectangle<int> box, float cornerSize) noexcept
{
    // The rows and columns a corner's rounding reaches into, with a pixel to spare.
    return juce::jmin ((int) std::ceil (cornerSize) + 1, box.getWidth() / 2, box.getHeight() / 2);
}

float CascadeDelayMeter::cornerSize() const noexcept
{
    return (float) getHeight() / designHeight * 4.0f;
}

juce::Colour CascadeDelayMeter::boxColour() const noexcept
{
    return backgroundColour.withMultipliedAlpha (juce::jlimit (0.0f, 1.0f, opacity));
}

bool CascadeDelayMeter::hidesWhatLiesBeneath() const noexcept
{
    return ! noBackground && boxColour().isOpaque();
}

bool CascadeDelayMeter::hitTest (int, int)
{
    // JUCE asks only for points within the display's bounds.
    return hidesWhatLiesBeneath();
}

juce::Rectangle<int> CascadeDelayMeter::getOpaqueArea() const noexcept
{
    if (! hidesWhatLiesBeneath())
        return {};

    return getLocalBounds().reduced (0, cornerExtent (getLocalBounds(), cornerSize()));
}

void CascadeDelayMeter::fillRoundedBackground (juce::Graphics& g, juce::Rectangle<int> box, float cornerSize,
                                               juce::Colour colour)
{
    g.setColour (colour);

    // The same pixels as one fillRoundedRectangle of the box, for an opaque colour: away
    // from the corners every pixel is covered whole, and a plain rectangle costs only the
    // pixels in the clip, while a path is traced over the whole clip's bounds, for every
    // small piece repainted.
    const auto corner = cornerExtent (box, cornerSize);

    if (! colour.isOpaque() || corner < 1)
    {
        g.fillRoundedRectangle (box.toFloat(), cornerSize);
        return;
    }

    // JUCE's renderer gives a shape that runs on past the right edge of the clip only
    // 255/256 of its cover in the clip's last column: the left corners are drawn one column
    // wider, and that column is covered again by the straight part drawn after them.
    const auto square = box.withSize (corner, corner);
    const juce::Rectangle<int> corners[] = { square.withWidth (corner + 1),
                                             square.withBottomY (box.getBottom()).withWidth (corner + 1),
                                             square.withRightX (box.getRight()),
                                             square.withRightX (box.getRight()).withBottomY (box.getBottom()) };

    for (const auto& area : corners)
    {
        if (! g.clipRegionIntersects (area))
            continue;

        const juce::Graphics::ScopedSaveState cornerOnly (g);
        g.reduceClipRegion (area);
        g.fillRoundedRectangle (box.toFloat(), cornerSize);
    }

    g.fillRect (box.reduced (corner, 0));
    g.fillRect (box.reduced (0, corner).withWidth (corner));
    g.fillRect (box.reduced (0, corner).withTrimmedLeft (box.getWidth() - corner));
}

void CascadeDelayMeter::paint (juce::Graphics& g)
{
    const auto seen = juce::jlimit (0.0f, 1.0f, opacity);

    if (! noBackground)
        fillRoundedBackground (g, getLocalBounds(), cornerSize(), boxColour());

    if (! displayOn)
        return;

    const auto geo = geometry();
    const auto clip = g.getClipBounds().toFloat();

    for (size_t i = 0; i < lanes.size(); ++i)
    {
        const auto& lane = lanes[i];
        const auto y = (float) i * geo.laneHeight + 0.5f * geo.laneHeight;
        const auto towardsCentre = lane.channel == 0 ? 1.0f : -1.0f;

        for (const auto& dot : lane.dots)
        {
            // Each dot is drawn within its own area: JUCE's renderer builds a shape's
            // coverage over the whole clip's bounds and cuts it down to each rectangle
            // of the clip, and a repainted region of several lanes has many.
            const auto area = dotArea (geo, lane, i, dot).expanded (1.0f).getSmallestIntegerContainer();

            if (! area.toFloat().intersects (clip))
                continue;

            const juce::Graphics::ScopedSaveState dotOnly (g);

            if (! g.reduceClipRegion (area))
                continue;

            const auto x = geo.centre - towardsCentre * (dot.ageMs / dotLifetimeMs * geo.centre);
            const auto colour = juce::Colour::fromHSV (lane.hue, 0.7f, 0.85f, juce::jlimit (0.0f, 1.0f, dot.amplitude) * seen);
            const auto trail = juce::jmin (dot.ageMs, 0.5f * lane.delayMs) / dotLifetimeMs * geo.centre;

            if (trail > 1.0f)
            {
                const auto tx = x + towardsCentre * trail;
                trailGradient.point1 = { x, y };
                trailGradient.point2 = { tx, y };
                trailGradient.setColour (0, colour);
                trailGradient.setColour (1, colour.withAlpha (0.0f));
                g.setGradientFill (trailGradient);
                g.fillRect (juce::jmin (x, tx), y - geo.radius, std::abs (tx - x), 2.0f * geo.radius);
            }

            g.setColour (colour);
            g.fillEllipse (x - geo.radius, y - geo.radius, 2.0f * geo.radius, 2.0f * geo.radius);
        }
    }

    if (flash > 0.01f)
    {
        g.setColour (juce::Colour::fromHSV (flashHue, 0.3f, 1.0f, juce::jlimit (0.0f, 1.0f, flash) * seen));
        g.fillRect (flashArea (geo));
    }
}

//==============================================================================
CascadeUnderlay::CascadeUnderlay (CascadeDelayMeter& displayIn) : display (displayIn)
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

void CascadeUnderlay::follow()
{
    const auto area = display.getOpaqueArea();
    setVisible (display.isVisible() && ! area.isEmpty());
    setBounds (area + display.getPosition());

    if (auto* parent = getParentComponent(); parent != nullptr && parent == display.getParentComponent())
        toBehind (&display);
}

void CascadeUnderlay::paint (juce::Graphics& g)
{
    g.fillAll (display.boxColour());
}

