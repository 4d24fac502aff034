#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <vector>

/** One cascade of the echo display: the dots of one onset's echoes in a lane of its own. */
struct CascadeLane
{
    struct Dot
    {
        float ageMs = 0.0f;     // since the dot appeared
        float amplitude = 0.0f; // 0..1, also the dot's opacity
    };

    int channel = 0;          // 0: channel A, drifts left; 1: channel B, drifts right
    float delayMs = 0.0f;     // echo spacing: the channel's delay when the onset was seen
    float decay = 0.0f;       // amplitude factor per echo
    float hue = 0.0f;
    double nextEchoMs = 0.0;  // on the millisecond counter
    float nextAmplitude = 0.0f;
    bool active = false;      // more echoes are to come
    std::vector<Dot> dots;    // oldest first
};

/** The strip that pictures the echoes. Each onset of channel A or B starts a cascade: a
    row of dots that leave the centre line (left for A, right for B) and drift to the
    edge over three seconds, one dot per echo, each quieter by the decay factor. It hears
    no audio: it rebuilds the cascades from the published onset counters and delays.

    Up to 20 cascades show at once, each in a lane and a hue of its own; a flash marks the
    centre whenever one starts. While its box hides what lies beneath (drawn and opaque),
    the display takes the mouse itself, so that nothing hidden under it can be clicked,
    dragged or scrolled or show its tooltip; otherwise the mouse passes through to what
    lies beneath. Each tick
    repaints only the stretches of the lanes where dots were and are, and the flash's
    strip: nothing while the display is empty.
*/
class CascadeDelayMeter : public juce::Component,
                          public juce::Timer
{
public:
    using Dot = CascadeLane::Dot;

    static constexpr int numLanes = 20;
    static constexpr int tickIntervalMs = 33;
    static constexpr float dotLifetimeMs = 3000.0f;
    static constexpr float onsetAmplitude = 0.9f;
    static constexpr float faintestAmplitude = 0.02f;
    static constexpr float fallbackDecay = 0.33f;
    /** The decay factor is kept below 1, so that every cascade comes to an end. */
    static constexpr float maxDecay = 0.95f;
    /** A lane adds at most this many echoes in one tick, however long the message thread
        stalled; echoes due beyond them are skipped. */
    static constexpr int maxEchoesPerTick = 32;

    CascadeDelayMeter();
    ~CascadeDelayMeter() override;

    // Set by the owner: the processor's published values.
    const std::atomic<int>* onsetCountSourceA = nullptr;
    const std::atomic<int>* onsetCountSourceB = nullptr;
    int lastOnsetCountA = 0, lastOnsetCountB = 0; // set to the counters' current values when connecting
    const std::atomic<float>* delaySourceA = nullptr; // milliseconds
    const std::atomic<float>* delaySourceB = nullptr;
    const std::atomic<float>* feedbackSource = nullptr; // decay factor per echo; null: 0.33

    bool displayOn = true;     // false: only the background is drawn
    bool noBackground = false; // true: the background box is not drawn
    /** Everything is drawn at this opacity (the owner's faint overlay): applied to each
        colour, so that no offscreen layer is painted for it on every tick. */
    float opacity = 1.0f;

    std::array<CascadeLane, numLanes> lanes;
    int nextLane = 0;
    float nextHue = 0.0f;
    float flash = 0.0f; // brightness of the centre flash, 0..1
    float flashHue = 0.0f;
    double lastTickMs;

    /** Empties every lane and the flash (the owner's "Display Off"). */
    void clearLanes();

    /** One step of the display at `nowMs` on the high-resolution millisecond counter;
        the timer calls it with the current time. */
    void tick (double nowMs);

    /** The part of the display, in its own coordinates, that its box covers with opaque
        pixels whatever else is drawn (all of it but the rows of the rounded corners);
        empty without the box or when the box is translucent. What lies beneath this part
        need not be painted. */
    juce::Rectangle<int> getOpaqueArea() const noexcept;

    /** The box's colour as drawn, with the owner's opacity. */
    juce::Colour boxColour() const noexcept;

    /** Whether the box is drawn and opaque, so that nothing beneath it can be seen. */
    bool hidesWhatLiesBeneath() const noexcept;

    /** What the last tick asked to be repainted. */
    const juce::RectangleList<int>& getLastRepaintedAreas() const noexcept { return lastRepaintedAreas; }

    /** The whole display while its box hides what lies beneath, nothing otherwise. */
    bool hitTest (int x, int y) override;

    void paint (juce::Graphics&) override;
    void resized() override {}
    void timerCallback() override;

private:
    struct Geometry
    {
        float height = 0.0f, unit = 0.0f, centre = 0.0f, laneHeight = 0.0f, radius = 0.0f;
    };

    Geometry geometry() const noexcept;
    /** Where a dot and its trail are drawn. */
    static juce::Rectangle<float> dotArea (const Geometry&, const CascadeLane&, size_t laneIndex, const Dot&) noexcept;
    static juce::Rectangle<float> flashArea (const Geometry&) noexcept;
    /** Where a lane's dots and the flash are drawn now (empty when nothing is). */
    juce::Rectangle<int> drawnArea (size_t laneIndex) const;
    juce::Rectangle<int> drawnFlashArea() const;
    void repaintChangedAreas();

    static void fillRoundedBackground (juce::Graphics&, juce::Rectangle<int> box, float cornerSize, juce::Colour);
    static int cornerExtent (juce::Rectangle<int> box, float cornerSize) noexcept;
    float cornerSize() const noexcept;
    float currentDecay() const noexcept;
    void startCascade (int channel, float delayMs, float decay, double nowMs);
    static void addDueEchoes (CascadeLane&, double nowMs);

    juce::ColourGradient trailGradient; // reused for every trail: no allocation per dot
    std::array<juce::Rectangle<int>, numLanes> lastDrawnAreas;
    juce::Rectangle<int> lastFlashArea;
    juce::RectangleList<int> lastRepaintedAreas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CascadeDelayMeter)
};

/** An opaque component the owner lays just beneath a cascade display, over the opaque part
    of its box: JUCE paints nothing that an opaque component covers, so the display's many
    small repaints do not paint what lies under the box as well. It shows only while the
    box is opaque, in the box's colour (the box covers it anyway). */
class CascadeUnderlay : public juce::Component
{
public:
    explicit CascadeUnderlay (CascadeDelayMeter&);

    /** Takes the display's place, stacking order and mode: call whenever they change. */
    void follow();

    void paint (juce::Graphics&) override;

private:
    CascadeDelayMeter& display;
};

