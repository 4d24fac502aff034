/*
 * Shows a labelled row of two sliders, channel A above channel B, each bound to a tree parameter
 * when its id exists, with an optional link button. While linked, an edit of either channel is
 * copied to the other and B's controls are hidden; unlinking writes back B's value saved when the
 * link was made. Optional overlays add level meters beneath the sliders and curve circles beside
 * the label, whose curve parameters follow the same link. A per-channel relative mode turns a
 * slider into a picker of delay fractions written to an index parameter, and a timer keeps the
 * thumbs in step with it. syncGuard and curveGuard keep a link's copy from echoing back to its
 * source.
 */
#include "ui/controls/StereoSliderRow.h"

#include "ui/controls/PulsotLookAndFeel.h"
#include "ui/controls/RowGrid.h"
#include "ui/controls/UndoableEdit.h"

#include <cmath>

namespace
{
const juce::Colour labelColour { 0xfff0f5f0 }, amberLabelColour { 0xfff0e0c0 };
const juce::Colour meterBackgroundColour { 0xff2c4450 }, amberMeterBackgroundColour { 0xff3e3418 };
const juce::Colour notchColour { 0xff8a7030 };

struct SliderPalette
{
    juce::Colour background, track, thumb;
};

const SliderPalette normalPalette { juce::Colour (0xff2c4450), juce::Colour (0xff4a8a8a), juce::Colour (0xff4a8a8a) };
const SliderPalette amberPalette { juce::Colour (0xff3e3418), juce::Colour (0xff8a7030), juce::Colour (0xff8a7030) };

const char* const linkTooltip = "on: link channels. off: restore previous. double click reset just these to their default";

// A curve move smaller than this updates the stored value without a repaint.
constexpr float curveEpsilon = 0.000001f;
// Refresh interval of the relative-mode thumbs, which runs only while some channel is in relative
// mode.
constexpr int relativeRefreshMs = 66;

// Indexed by the fraction index parameter; formatFraction clamps the index into the list before
// looking it up.
const char* const glideLabels[] = { "1/128", "1/64", "1/32", "1/16", "1/8", "1/4", "1/3", "1/2",
                                    "2/3", "3/4", "1", "5/4", "3/2", "7/4", "2", "9/4",
                                    "5/2", "11/4", "3", "13/4", "7/2", "15/4", "4" };
const char* const envelopeLabels[] = { "min", "1/64", "1/32", "1/16", "1/8", "1/4", "1/3", "1/2", "2/3",
                                       "3/4", "1/1", "5/4", "3/2", "5/3", "7/4", "2/1", "9/4", "5/2" };

double plainValueOf (const juce::RangedAudioParameter& parameter)
{
    // The parameter's current value in its own units rather than 0 to 1.
    return parameter.convertFrom0to1 (parameter.getValue());
}

/** Equal settings; a millionth of the range absorbs what a copy's round trip through
    the normalised value leaves behind. */
bool sameSetting (const juce::RangedAudioParameter& a, const juce::RangedAudioParameter& b)
{
    const auto& range = a.getNormalisableRange();
    // Example: with a range of 0 to 1000, values up to 0.001 apart count as the same setting.
    return std::abs (plainValueOf (a) - plainValueOf (b)) <= 1.0e-6 * (double) (range.end - range.start);
}

/** A level bar's area: the slider's, inset at both ends. */
juce::Rectangle<int> barArea (juce::Rectangle<int> slider, int inset)
{
    // Width and height are clamped at 0, so a slider narrower than twice the inset gives an empty
    // bar rather than a negative one.
    return { slider.getX() + inset, slider.getY(), juce::jmax (0, slider.getWidth() - 2 * inset),
             juce::jmax (0, slider.getHeight()) };
}

int barInset (int laneHeight)
{
    // The inset is 40% of the lane height; a 20-pixel lane gives 8.
    return (int) (laneHeight * 0.4);
}
} // namespace

//==============================================================================
StereoSliderRow::StereoSliderRow (const juce::String& labelIn, juce::AudioProcessorValueTreeState& tree,
                                  const juce::String& idAIn, const juce::String& idBIn, bool hasLinkIn)
    : label (labelIn), hasLink (hasLinkIn), treeState (&tree), idA (idAIn), idB (idBIn)
{
    addAndMakeVisible (sliderA);
    addAndMakeVisible (sliderB);

    if (hasLink)
    {
        linkButton.setClickingTogglesState (true);
        // Starts on, then is set from channelsAgree at the end of the constructor.
        linkButton.setToggleState (true, juce::dontSendNotification);
        applyLinkButtonStyle (linkButton);
        linkButton.setTooltip (linkTooltip);
        linkButton.onClick = [this] { setLinked (linkButton.getToggleState()); };
        // Records the tree's state at the first press, so resetToDefaults can fold the double
        // click's toggles into its single undo step.
        linkButton.keepStateAtFirstPress (tree);
        linkButton.onDoubleClick = [this] { resetToDefaults(); };
        addAndMakeVisible (linkButton);
    }

    // Without its parameter a channel is a free slider, and channelValue and writeChannel fall
    // back to the slider itself.
    if (tree.getParameter (idA) != nullptr)
        attachmentA = std::make_unique<SafeSliderAttachment> (tree, idA, sliderA);

    if (tree.getParameter (idB) != nullptr)
        attachmentB = std::make_unique<SafeSliderAttachment> (tree, idB, sliderB);

    for (int channel = 0; channel < 2; ++channel)
        if (const auto* parameter = parameterFor (channel))
            sliderFor (channel).resetValue = parameter->convertFrom0to1 (parameter->getDefaultValue());

    // Lets an unlink that comes before any link restore B's starting value.
    savedB = sliderB.getValue();

    // Wired only after the attachments have set the sliders' starting values, so those first
    // values never reach follow.
    sliderA.onValueChange = [this] { follow (0); };
    sliderB.onValueChange = [this] { follow (1); };

    // Linked only when that copies nothing: showing the row must not rewrite a preset.
    linked = channelsAgree();
    linkButton.setToggleState (linked, juce::dontSendNotification);
    setBVisible (! linked);
}

StereoSliderRow::~StereoSliderRow()
{
    // Stopped first, so no relative-mode refresh runs while the sliders are being destroyed.
    stopTimer();
}

//==============================================================================
SafeSliderAttachment* StereoSliderRow::attachmentFor (int channel) const noexcept
{
    // Any channel other than 0 is treated as B.
    return channel == 0 ? attachmentA.get() : attachmentB.get();
}

juce::RangedAudioParameter* StereoSliderRow::parameterFor (int channel) const noexcept
{
    auto* attachment = attachmentFor (channel);
    // Null exactly when the channel's id was missing at construction.
    return attachment != nullptr ? &attachment->getAttachment().getParameter() : nullptr;
}

double StereoSliderRow::channelValue (int channel) const
{
    // The parameter rather than the slider: in fraction-of-delay mode the slider's thumb
    // shows the picked fraction, not the channel's own setting.
    if (const auto* parameter = parameterFor (channel))
        return plainValueOf (*parameter);

    return sliderFor (channel).getValue();
}

void StereoSliderRow::writeChannel (int channel, double plainValue)
{
    // Held for the whole write, so the slider's onValueChange reaches follow with syncGuard set
    // and the copy does not bounce back.
    const juce::ScopedValueSetter<bool> guarding (syncGuard, true);

    if (auto* parameter = parameterFor (channel))
    {
        // The value is compared in normalised form, so an unchanged value sends nothing to the
        // host.
        const auto normalised = parameter->convertTo0to1 ((float) plainValue);

        // The attachment moves the slider at once (this is the message thread).
        if (parameter->getValue() != normalised)
            parameter->setValueNotifyingHost (normalised);
    }
    else
    {
        // Sends the notification synchronously; follow then runs at once and returns because
        // syncGuard is set.
        sliderFor (channel).setValue (plainValue, juce::sendNotificationSync);
    }
}

void StereoSliderRow::follow (int from)
{
    if (! linked || syncGuard)
        return;

    // A new state arriving is no edit of this channel: its other channel arrives too.
    if (auto* attachment = attachmentFor (from))
        if (attachment->getAttachment().isDeliveringStateReplacement())
            return;

    // The other channel takes this slider's current value.
    writeChannel (1 - from, sliderFor (from).getValue());
}

bool StereoSliderRow::curvesAgree() const
{
    // A row without a curve overlay counts as agreeing, so only its sliders decide the link.
    if (curveAttachmentA == nullptr || curveAttachmentB == nullptr)
        return true;

    return sameSetting (curveAttachmentA->getParameter(), curveAttachmentB->getParameter());
}

bool StereoSliderRow::channelsAgree() const
{
    const auto* a = parameterFor (0);
    const auto* b = parameterFor (1);
    // With both parameters, values within the range tolerance agree; otherwise the values must be
    // exactly equal.
    const auto slidersAgree = a != nullptr && b != nullptr ? sameSetting (*a, *b)
                                                           : channelValue (0) == channelValue (1);
    return slidersAgree && curvesAgree();
}

//==============================================================================
void StereoSliderRow::setBVisible (bool shouldBeVisible)
{
    sliderB.setVisible (shouldBeVisible);

    // The overlays may not exist. The casts give the list a single element type.
    for (auto* companion : { (juce::Component*) meterB.get(), ledB.get(), (juce::Component*) curveB.get() })
        if (companion != nullptr)
            companion->setVisible (shouldBeVisible);

    repaint(); // B's bar background belongs to the row's own paint
}

void StereoSliderRow::setLinked (bool on)
{
    // B's values are saved only on the change from unlinked to linked, so linking again while
    // linked keeps the first saved values and not A's copy.
    const auto wasLinked = linked;
    linked = on;
    linkButton.setToggleState (on, juce::dontSendNotification);

    if (on)
    {
        if (! wasLinked)
            savedB = channelValue (1);

        // Example: with A at 3 and B at 5, linking saves 5 and sets B to 3; unlinking later writes
        // 5 back.
        writeChannel (1, channelValue (0));
        setBVisible (false);

        if (curveA != nullptr && curveB != nullptr && curveAttachmentB != nullptr)
        {
            // Keeps curveChanged, reached through B's circle, from copying B's new curve back to
            // A.
            const juce::ScopedValueSetter<bool> guarding (curveGuard, true);

            if (! wasLinked)
                savedCurveB = curveSetting (1);

            copyCurveToB (curveSetting (0));
        }
    }
    else
    {
        // B is shown again before its saved value is restored.
        setBVisible (true);
        writeChannel (1, savedB);

        if (curveB != nullptr && curveAttachmentB != nullptr)
        {
            const juce::ScopedValueSetter<bool> guarding (curveGuard, true);
            copyCurveToB (savedCurveB);
        }
    }

    // Called only after the state, visibility and values have been updated.
    if (onLinkChanged)
        onLinkChanged (on);
}

// Switches the link display and state without writing any parameter. B's current values become the
// ones an unlink will restore.
void StereoSliderRow::showLinked (bool on)
{
    linked = on;
    linkButton.setToggleState (on, juce::dontSendNotification);
    setBVisible (! on);

    savedB = channelValue (1);

    if (curveB != nullptr)
        savedCurveB = curveSetting (1);

    if (onLinkChanged)
        onLinkChanged (on);
}

void StereoSliderRow::resetToDefaults()
{
    // The double click is one edit, its clicks' links included: one undo step.
    UndoableEdit edit (*treeState);
    edit.since (linkButton.getStateAtFirstPress());

    // Empty ids are skipped, so a row without curve circles resets only its sliders.
    for (const auto& id : { idA, idB, curveIdA, curveIdB })
        if (id.isNotEmpty())
            edit.setToDefault (id);

    // A fraction index is reset only for channels in relative mode that have a tree and an index
    // id.
    for (int channel = 0; channel < 2; ++channel)
        if (relativeOn[channel] && relativeTree[channel] != nullptr && relativeIndexId[channel].isNotEmpty())
            edit.setToDefault (relativeTree[channel]->getParameter (relativeIndexId[channel]));

    edit.apply();
}

//==============================================================================
void StereoSliderRow::addMeterOverlay (const std::atomic<float>* levelA, const std::atomic<float>* levelB)
{
    // Any earlier meters are replaced. The level sources are stored as given; the row does not own
    // them.
    meterA = std::make_unique<MeterBar>();
    meterB = std::make_unique<MeterBar>();
    meterA->source = levelA;
    meterB->source = levelB;

    for (auto [meter, slider] : { std::pair<MeterBar*, PulsotSlider*> { meterA.get(), &sliderA },
                                  std::pair<MeterBar*, PulsotSlider*> { meterB.get(), &sliderB } })
    {
        meter->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*meter);
        // Keeps the meter beneath its slider.
        meter->toBehind (slider);

        // The meter beneath moves on every tick: the slider over it is copied from its
        // picture instead of being drawn again.
        slider->keepPicture();
    }

    // B's meter follows the link, like B's slider.
    if (linked)
        meterB->setVisible (false);

    for (auto* slider : { &sliderA, &sliderB })
    {
        // Makes the slider's background and track transparent so the meter shows through;
        // applyFafoColors sets them back to palette colours.
        slider->setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        slider->setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
    }

    // Places the new meters.
    resized();
}

void StereoSliderRow::applyFafoColors (bool amber)
{
    const auto& palette = amber ? amberPalette : normalPalette;

    for (auto* slider : { &sliderA, &sliderB })
    {
        slider->setColour (juce::Slider::backgroundColourId, palette.background);
        slider->setColour (juce::Slider::trackColourId, palette.track);
        slider->setColour (juce::Slider::thumbColourId, palette.thumb);
    }

    // paint reads this flag to choose the bar background and label colours.
    fafoColours = amber;
    repaint();
}

//==============================================================================
void StereoSliderRow::setCurveValue (CurveCircle& circle, float value)
{
    // The value is clamped to -1 to 1 and always stored; only a move of at least curveEpsilon
    // repaints the circle.
    const auto clamped = juce::jlimit (-1.0f, 1.0f, value);
    const auto moved = std::abs (clamped - circle.curveValue) >= curveEpsilon;
    circle.curveValue = clamped;

    if (moved)
        circle.repaint();
}

float StereoSliderRow::curveSetting (int channel) const
{
    // The parameter rather than the circle: a value from another thread reaches the
    // circle only on its attachment's next tick.
    const auto* attachment = channel == 0 ? curveAttachmentA.get() : curveAttachmentB.get();

    if (attachment != nullptr)
        return (float) plainValueOf (attachment->getParameter());

    const auto* circle = channel == 0 ? curveA.get() : curveB.get();
    // With neither an attachment nor a circle, the curve reads as 0.
    return circle != nullptr ? circle->curveValue : 0.0f;
}

void StereoSliderRow::copyCurveToB (float value)
{
    // A copy of the link: a plain host-notifying write (no gesture is open on B).
    curveAttachmentB->setValueAsPartOfGesture (value);
    // The circle is updated at once rather than waiting for its attachment's callback.
    setCurveValue (*curveB, value);
}

void StereoSliderRow::addCurveCircleOverlay (juce::AudioProcessorValueTreeState& tree, const juce::String& curveIdAIn,
                                             const juce::String& curveIdBIn, CurveCircle::Direction direction,
                                             CurveSide side)
{
    // Both curve parameters must exist; otherwise the row is left unchanged.
    if (tree.getParameter (curveIdAIn) == nullptr || tree.getParameter (curveIdBIn) == nullptr)
        return;

    curveIdA = curveIdAIn;
    curveIdB = curveIdBIn;
    curveSide = side;

    // The old attachments call into the old circles: they go first.
    curveAttachmentA.reset();
    curveAttachmentB.reset();
    // Replacing the circles destroys any earlier ones.
    curveA = std::make_unique<CurveCircle> (direction);
    curveB = std::make_unique<CurveCircle> (direction);

    for (auto* circle : { curveA.get(), curveB.get() })
    {
        addAndMakeVisible (*circle);
        circle->toFront (false);
    }

    // The callbacks dereference curveA and curveB, which must stay in place as long as these
    // attachments exist.
    curveAttachmentA = std::make_unique<SafeParameterAttachment> (tree, curveIdA, [this] (float v) { setCurveValue (*curveA, v); });
    curveAttachmentB = std::make_unique<SafeParameterAttachment> (tree, curveIdB, [this] (float v) { setCurveValue (*curveB, v); });

    curveA->onCurveChange = [this] (float v) { curveChanged (0, v); };
    curveB->onCurveChange = [this] (float v) { curveChanged (1, v); };
    // Closes the gesture that curveChanged opened during the drag.
    curveA->onDragEnded = [this] { curveAttachmentA->endGesture(); };
    curveB->onDragEnded = [this] { curveAttachmentB->endGesture(); };

    // Gives the circles their parameter values before the agreement check below.
    curveAttachmentA->sendInitialUpdate();
    curveAttachmentB->sendInitialUpdate();

    if (linked)
    {
        // If the curves agree, B's circle is hidden as a linked row's is; if they differ, the row
        // is unlinked without writing anything.
        if (curvesAgree())
        {
            savedCurveB = curveB->curveValue;
            curveB->setVisible (false);
        }
        else
        {
            showLinked (false); // the curves differ: linking now would rewrite B's
        }
    }

    resized();
}

void StereoSliderRow::curveChanged (int channel, float value)
{
    auto& circle = channel == 0 ? *curveA : *curveB;
    auto& own = channel == 0 ? *curveAttachmentA : *curveAttachmentB;

    if (circle.dragging)
    {
        // The whole drag is one gesture (one undo step), ended at the release.
        auto& parameter = own.getParameter();

        // A gesture opens on the first drag step that changes the value, or continues if already
        // open, so a drag that never moves the value opens none.
        if (own.isGestureOpen() || parameter.getValue() != parameter.convertTo0to1 (value))
        {
            own.beginGesture();
            own.setValueAsPartOfGesture (value);
            circle.presses.pressRecordedStep();
        }
    }
    else if (circle.presses.resetJoinsPressStep())
    {
        own.setValueAsPartOfGesture (value); // a double click's reset, within its press's step
    }
    else
    {
        own.setValueAsCompleteGesture (value); // a double click's reset
    }

    // The copy runs only outside a copy already in progress, so it never bounces back.
    if (linked && ! curveGuard)
    {
        const juce::ScopedValueSetter<bool> guarding (curveGuard, true);
        auto& other = channel == 0 ? *curveAttachmentB : *curveAttachmentA;

        // The link's copy: a plain host-notifying write.
        other.setValueAsPartOfGesture (value);
        setCurveValue (channel == 0 ? *curveB : *curveA, value);
    }
}

//==============================================================================
juce::String StereoSliderRow::formatFraction (int index, bool envelope)
{
    const auto last = fractionCount (envelope) - 1;
    // Example: glide index 30 is clamped to 22 and gives "4"; -1 gives "1/128".
    const auto clamped = juce::jlimit (0, last, index);
    return envelope ? envelopeLabels[clamped] : glideLabels[clamped];
}

void StereoSliderRow::setRelativeModeForChannel (int channel, bool on, juce::AudioProcessorValueTreeState* tree,
                                                 const juce::String& indexParamId, bool isEnvelope)
{
    jassert (channel == 0 || channel == 1);
    // Any channel other than 0 is handled as B.
    const auto c = channel == 0 ? 0 : 1;
    auto& slider = sliderFor (c);
    const auto count = fractionCount (isEnvelope);

    relativeOn[c] = on;
    relativeIsEnvelope[c] = isEnvelope;
    relativeTree[c] = tree;
    relativeIndexId[c] = indexParamId;

    // Without a tree or a found index parameter, the channel takes the free-slider branch even
    // when on is true.
    auto* indexParameter = on && tree != nullptr ? tree->getParameter (indexParamId) : nullptr;

    if (indexParameter != nullptr)
    {
        lastIndex[c] = (int) plainValueOf (*indexParameter);
        // Each update is clamped to 0 to count - 1, and moves the thumb only while relative mode
        // is on.
        indexAttachment[c] = std::make_unique<SafeParameterAttachment> (*tree, indexParamId, [this, c, count] (float v)
        {
            lastIndex[c] = juce::jlimit (0, count - 1, (int) v);

            if (relativeOn[c])
                updateRelativeSliderValue (c);
        });
        indexAttachment[c]->sendInitialUpdate();

        slider.onIndexPicked = [this, c] (int index) { pickIndex (c, index); };
        slider.relativeTextFunction = [this, c]
        {
            return "Delay * " + formatFraction (lastIndex[c], relativeIsEnvelope[c]);
        };
        // Makes the slider a fraction picker whose picks go to pickIndex.
        slider.indexMode = true;
        slider.indexCount = count;
        slider.repaint();
        updateRelativeSliderValue (c);
    }
    else
    {
        slider.indexMode = false;
        slider.indexCount = count;
        slider.repaint();
        slider.onIndexPicked = nullptr;
        slider.relativeTextFunction = nullptr;
        indexAttachment[c].reset();

        // The thumb returns to the channel's own setting.
        if (relativeTree[c] != nullptr)
            if (auto* own = relativeTree[c]->getParameter (c == 0 ? idA : idB))
                slider.setValue (plainValueOf (*own), juce::dontSendNotification);
    }

    // The timer runs while at least one channel is in relative mode.
    if (relativeOn[0] || relativeOn[1])
    {
        if (! isTimerRunning())
            startTimer (relativeRefreshMs);
    }
    else
    {
        stopTimer();
    }
}

void StereoSliderRow::updateRelativeSliderValue (int channel)
{
    const auto c = channel == 0 ? 0 : 1;

    // Without its index parameter the channel stays a free slider.
    if (indexAttachment[c] == nullptr)
        return;

    const auto last = fractionCount (relativeIsEnvelope[c]) - 1;
    const auto index = lastIndex[c];
    // Example: glide has 23 labels, so last is 22 and index 11 gives 0.5; a negative index gives
    // 0, and one above last gives 1.
    const auto proportion = index < 0 ? 0.0 : (double) juce::jmin (index, last) / (double) last;
    auto& slider = sliderFor (c);
    const auto target = slider.proportionOfLengthToValue (proportion);

    // Without notification: the slider's own parameter is not written.
    if (std::abs (slider.getValue() - target) > 0.0001)
        slider.setValue (target, juce::dontSendNotification);
}

void StereoSliderRow::pickIndex (int channel, int index)
{
    lastIndex[channel] = index;

    if (auto* attachment = indexAttachment[channel].get())
    {
        auto& presses = sliderFor (channel).presses;

        // A double click's pick 0 belongs to the step its first press's pick recorded.
        if (presses.resetJoinsPressStep())
            attachment->setValueAsPartOfGesture ((float) index);
        else if (attachment->setValueAsCompleteGesture ((float) index))
            presses.pressRecordedStep();
    }

    if (relativeOn[channel])
        updateRelativeSliderValue (channel);

    if (linked && ! syncGuard)
    {
        const juce::ScopedValueSetter<bool> guarding (syncGuard, true);
        const auto other = 1 - channel;

        // The copy is made only when the other channel is in relative mode with its own index
        // attachment.
        if (relativeOn[other] && indexAttachment[other] != nullptr)
        {
            // The link's copy: a plain host-notifying write.
            lastIndex[other] = index;
            indexAttachment[other]->setValueAsPartOfGesture ((float) index);
            updateRelativeSliderValue (other);
        }
    }
}

void StereoSliderRow::timerCallback()
{
    // Pulls index values that changed elsewhere back into the thumbs.
    for (int channel = 0; channel < 2; ++channel)
        if (relativeOn[channel])
            updateRelativeSliderValue (channel);
}

//==============================================================================
StereoSliderRow::LabelColumn StereoSliderRow::labelColumn() const
{
    const RowGrid grid (*this);
    LabelColumn column;
    // The circle is one pixel shorter than a lane, at least 8.
    column.circleSize = juce::jmax (8, grid.laneHeight - 1);

    // Circles and text lie between the column's start (4 when computed) and 4 pixels
    // before the sliders, with 4 pixels between them.
    const auto start = circleX >= 0 ? circleX : 4;
    // Example: controlX 120 and laneHeight 20 give a circle of 19 and 120 - 19 - 8 - 4 = 89 pixels
    // of room for the text.
    column.font = grid.labelFont (label, (float) (grid.controlX - column.circleSize - 8 - start));
    column.textWidth = (int) std::ceil (column.font.getStringWidthFloat (label));
    // Uses a fixed circleX when set; otherwise the text and circle end 4 pixels before the
    // sliders.
    column.x = circleX >= 0 ? circleX : grid.controlX - column.circleSize - column.textWidth - 8;
    return column;
}

FittedText StereoSliderRow::labelText() const
{
    const RowGrid grid (*this);

    // The label always sits in channel A's lane.
    if (curveA != nullptr || curveB != nullptr || labelBesideCircles)
    {
        const auto column = labelColumn();
        // With curveSide nonzero the text comes first and the circle after it; with 0 the circle
        // comes first.
        const auto textX = curveSide != 0 ? column.x : column.x + column.circleSize + 4;
        return { label, { textX, 0, column.textWidth, grid.laneHeight }, column.font, juce::Justification::centredRight };
    }

    // Without circles the label fills from x 4 to labelPad + 8 pixels before the sliders.
    const juce::Rectangle<int> box (4, 0, juce::jmax (0, grid.controlX - labelPad - 8), juce::jmax (0, grid.laneHeight));
    return { label, box, grid.labelFont (label, (float) box.getWidth()), juce::Justification::centredRight };
}

void StereoSliderRow::resized()
{
    const RowGrid grid (*this);
    const auto laneHeight = grid.laneHeight;

    sliderA.setBounds (grid.laneA());
    sliderB.setBounds (grid.laneB());

    if (hasLink)
        linkButton.setBounds (grid.linkButton());

    const auto inset = barInset (laneHeight);

    if (meterA != nullptr)
        meterA->setBounds (barArea (sliderA.getBounds(), inset));

    if (meterB != nullptr)
        meterB->setBounds (barArea (sliderB.getBounds(), inset));

    // The LED is a square 80% of the lane height, centred vertically at the slider's left edge.
    const auto lightSize = juce::jmax (1, (int) (laneHeight * 0.8));
    const auto lightOffset = (laneHeight - lightSize) / 2;

    if (ledA != nullptr)
        ledA->setBounds (sliderA.getX(), sliderA.getY() + lightOffset, lightSize, lightSize);

    if (ledB != nullptr)
        ledB->setBounds (sliderB.getX(), sliderB.getY() + lightOffset, lightSize, lightSize);

    if (curveA != nullptr || curveB != nullptr)
    {
        const auto column = labelColumn();
        // Places the circle to match labelText's order of text and circle.
        const auto x = curveSide != 0 ? column.x + column.textWidth + 4 : column.x;

        if (curveA != nullptr)
            curveA->setBounds (x, 0, column.circleSize, column.circleSize);

        // B's circle sits in the second lane, one pixel below the first.
        if (curveB != nullptr)
            curveB->setBounds (x, laneHeight + 1, column.circleSize, column.circleSize);
    }
}

void StereoSliderRow::paint (juce::Graphics& g)
{
    const RowGrid grid (*this);
    const auto laneHeight = grid.laneHeight;

    if (meterA != nullptr)
    {
        g.setColour (fafoColours ? amberMeterBackgroundColour : meterBackgroundColour);
        // The corner radius is 0.3 times the lane height.
        const auto corner = (float) laneHeight * 0.6f * 0.5f;
        const auto inset = barInset (laneHeight);

        if (sliderA.getWidth() > 0)
            g.fillRoundedRectangle (barArea (sliderA.getBounds(), inset).toFloat(), corner);

        // B's bar background is painted only while B is visible, which is why setBVisible
        // repaints.
        if (sliderB.isVisible() && sliderB.getWidth() > 0)
            g.fillRoundedRectangle (barArea (sliderB.getBounds(), inset).toFloat(), corner);
    }

    g.setColour (fafoColours ? amberLabelColour : labelColour);
    labelText().draw (g);
}

void StereoSliderRow::paintOverChildren (juce::Graphics& g)
{
    if (! centreNotch)
        return;

    const auto half = (float) getHeight() * 0.5f;
    const auto halfWidth = juce::jmax (6.0f, 0.45f * half);
    // Sizes scale with half the height, with a half-width of at least 6 and a depth of at least 4.
    const auto depth = juce::jmax (4.0f, 0.32f * half);

    g.setColour (notchColour);

    const auto a = sliderA.getBounds().toFloat();
    const auto centreA = a.getX() + a.getWidth() * 0.5f;
    juce::Path notches;
    // A's notch points down from just above the centre of A's top edge; B's points up from just
    // below its bottom edge.
    notches.addTriangle (centreA - halfWidth, a.getY() - 1.0f, centreA + halfWidth, a.getY() - 1.0f,
                         centreA, a.getY() + depth);

    if (sliderB.isVisible())
    {
        const auto b = sliderB.getBounds().toFloat();
        const auto centreB = b.getX() + b.getWidth() * 0.5f;
        const auto bottom = b.getBottom();
        notches.addTriangle (centreB - halfWidth, bottom + 1.0f, centreB + halfWidth, bottom + 1.0f,
                             centreB, bottom - depth);
    }

    g.fillPath (notches);
}
