#pragma once

#include "ui/controls/CurveCircle.h"
#include "ui/controls/FittedText.h"
#include "ui/controls/MeterBar.h"
#include "ui/controls/PulsotSlider.h"
#include "ui/controls/SafeParameterAttachments.h"
#include "ui/controls/TextButtons.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

/** A labelled row of two sliders, channel A above channel B, each bound to its own
    parameter, with an optional "L" link button at the right.

    While the row is linked, channel B follows channel A and B's controls are hidden;
    unlinking brings B back with the value it had before. The panels add the optional
    overlays: level bars behind the sliders, onset lights beside them, a curve circle per
    channel in the label column, and per channel a fraction-of-delay mode in which the
    slider picks one of a table of fractions, written to a separate index parameter.

    Showing the row changes no value: it starts linked only when its channels already
    agree, and a replacement of the whole state (slot load, reset, undo, redo, host
    restore) is never copied from one channel to the other; the owner re-applies the
    link afterwards (setLinked or showLinked). Copies made by the link are plain
    host-notifying writes, which record no undo step; the user's own edits are gestures,
    and the link button's double click, which resets the row, is one undo step. So is a
    double click on a slider or a curve circle, wherever it lands (see PulsotSlider and
    CurveCircle).

    Message thread only. Parameter changes from other threads reach the row through its
    attachments' timers.
*/
class StereoSliderRow : public juce::Component,
                        public juce::Timer
{
public:
    /** 0 puts the curve-circle column before the label; any other value after it. */
    using CurveSide = int;

    StereoSliderRow (const juce::String& label, juce::AudioProcessorValueTreeState& tree,
                     const juce::String& idA, const juce::String& idB, bool hasLink);
    ~StereoSliderRow() override;

    /** Called at the end of every setLinked and showLinked with the new state. */
    std::function<void (bool)> onLinkChanged;

    juce::String label;
    PulsotSlider sliderA, sliderB;
    DoubleClickTextButton linkButton { "L" };
    const bool hasLink;
    juce::AudioProcessorValueTreeState* const treeState;
    juce::String curveIdA, curveIdB;
    bool linked = true;
    bool fafoColours = false;
    bool centreNotch = false;
    double savedB = 0.0; // B's setting from before the row linked

private:
    bool syncGuard = false;

public:
    bool labelBesideCircles = false;
    int labelPad = 0;
    int circleX = -1; // negative: computed

    std::unique_ptr<MeterBar> meterA, meterB;
    /** Light slots: the owner puts a light in each, makes it a visible child, hides ledB
        while the row is linked and calls resized(). */
    std::unique_ptr<juce::Component> ledA, ledB;
    std::unique_ptr<CurveCircle> curveA, curveB;

    const juce::String idA, idB;
    std::unique_ptr<SafeSliderAttachment> attachmentA, attachmentB;
    std::unique_ptr<SafeParameterAttachment> curveAttachmentA, curveAttachmentB;

private:
    bool curveGuard = false;

public:
    float savedCurveB = 0.0f;
    CurveSide curveSide = 0;

    bool relativeOn[2] {}, relativeIsEnvelope[2] {};
    juce::AudioProcessorValueTreeState* relativeTree[2] {};
    juce::String relativeIndexId[2];
    std::unique_ptr<SafeParameterAttachment> indexAttachment[2];
    int lastIndex[2] {};

    //==============================================================================
    /** The user's link operation (link button, Link All, the panels): on saves B's
        setting and copies A's to B; off restores B's saved setting. Calls onLinkChanged. */
    void setLinked (bool on);

    /** Re-applies a link state after the whole state was replaced, writing nothing: the
        toggle and B's visibility follow, and B's current settings become its saved ones.
        Calls onLinkChanged. */
    void showLinked (bool on);

    /** True when every setting a link would copy from A to B is already equal in B. */
    bool channelsAgree() const;

    /** Level bars on two published block peaks, behind the sliders. */
    void addMeterOverlay (const std::atomic<float>* levelA, const std::atomic<float>* levelB);

    /** The amber palette (true) or the normal one, on both sliders. */
    void applyFafoColors (bool amber);

    /** A curve circle per channel bound to the two curve parameters; nothing when the
        tree lacks either. */
    void addCurveCircleOverlay (juce::AudioProcessorValueTreeState& tree, const juce::String& curveIdA,
                                const juce::String& curveIdB, CurveCircle::Direction, CurveSide);

    /** Switches channel c (0 = A, 1 = B) into or out of the fraction-of-delay mode, with
        its index parameter and the envelope table (18 fractions) or the glide table (23). */
    void setRelativeModeForChannel (int channel, bool on, juce::AudioProcessorValueTreeState* tree,
                                    const juce::String& indexParamId, bool isEnvelope);

    /** Puts channel c's thumb on its picked index. */
    void updateRelativeSliderValue (int channel);

    /** The label of a fraction index, clamped into the envelope table or the glide table. */
    static juce::String formatFraction (int index, bool envelope);

    /** The label as paint() draws it: its box in the row and its font, shrunk where the
        design's 25.5 px do not fit the row. */
    FittedText labelText() const;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    PulsotSlider& sliderFor (int channel) noexcept { return channel == 0 ? sliderA : sliderB; }
    const PulsotSlider& sliderFor (int channel) const noexcept { return channel == 0 ? sliderA : sliderB; }
    SafeSliderAttachment* attachmentFor (int channel) const noexcept;
    juce::RangedAudioParameter* parameterFor (int channel) const noexcept;
    static int fractionCount (bool envelope) noexcept { return envelope ? 18 : 23; }

    /** The channel's setting: its parameter's plain value, or the slider's value when
        the slider is unbound. */
    double channelValue (int channel) const;
    /** Writes the channel's setting (a host-notifying write outside any gesture) without
        the follow callbacks copying it back. */
    void writeChannel (int channel, double plainValue);
    void follow (int from);
    bool curvesAgree() const;

    void setCurveValue (CurveCircle&, float value);
    /** A channel's curve as its parameter holds it (the circle's when it has none). */
    float curveSetting (int channel) const;
    void curveChanged (int channel, float value);
    void copyCurveToB (float value);
    void pickIndex (int channel, int index);

    void setBVisible (bool shouldBeVisible);
    void resetToDefaults();
    /** The label column's curve circles and text: the circle size, the label's font
        (fitted to the room the circles leave) and width in it, and the x where the
        column (circles and label) starts. */
    struct LabelColumn
    {
        int circleSize = 0, textWidth = 0, x = 0;
        juce::Font font;
    };

    LabelColumn labelColumn() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoSliderRow)
};
