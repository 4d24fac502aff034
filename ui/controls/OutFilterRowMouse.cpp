// The filter row's mouse handling over its plot: hit zones, drags (frequency sideways, Q
// or gain up and down, ten times finer with Shift), double-click resets, the copy menu,
// the context tooltip, and which presses pass through the invisible channel buttons.

#include "ui/controls/OutFilterRow.h"

#include "ui/controls/UndoableEdit.h"

#include <cmath>

namespace
{
using Zone = OutFilterHitZones;

// Shift scales the whole offset from the press point, not each step, so 50 pixels of mouse travel
// act as 5.
constexpr float fineDragFactor = 0.1f;
constexpr float qOctavePixels = 70.0f;       // the HP and LP Q double per 70 pixels upwards
constexpr float bellGainLimit = 12.0f;
// The tilt gains are stored as they are up to 9 dB; beyond that, 3 dB of headroom is approached
// asymptotically.
constexpr float tiltSoftClipStart = 9.0f;    // tilt gains approach 12 dB beyond 9 dB
constexpr float tiltSoftClipRange = 3.0f;
constexpr float tiltGainStep = 0.01f;        // the parameters' step
// Width of the strips at the plot's left and right edges that show the bass and treble tilt
// tooltips.
constexpr int edgeStripWidth = 18;
// Plain frequencies that a double-click on either pivot writes to both pivots.
constexpr float defaultBassPivot = 316.0f, defaultTreblePivot = 1264.0f;

// The Q bracket's arm from 9 pixels (Q 17.31) to its longest (Q 0.3), as exponents of 10.
constexpr float log10OfTopQ = 1.2382971f;     // log10 17.31
constexpr float log10OfBottomQ = -0.52287877f; // log10 0.3
// Equals log10OfTopQ minus log10OfBottomQ (1.2383 + 0.5229), so t from 0 to 1 spans the whole Q
// range.
constexpr float log10OfQRange = 1.7611759f;

juce::String utf8 (const char* text)
{
    // Reads the bytes as UTF-8, so the multi-byte symbols below become single characters.
    return juce::String (juce::CharPointer_UTF8 (text));
}

const juce::String upDown = utf8 ("\xe2\x86\x95");    // the up-down arrow
const juce::String leftRight = utf8 ("\xe2\x86\x94"); // the left-right arrow
const juce::String dash = utf8 ("\xe2\x80\x94");      // the em dash

juce::String formatFreq (float frequency)
{
    // The check comes before rounding: 440.4 gives "440 Hz", and 1500 gives "1.50 kHz".
    if (frequency < 1000.0f)
        return juce::String ((int) std::lround (frequency)) + " Hz";

    return juce::String::formatted ("%.2f kHz", (double) frequency / 1000.0);
}

juce::String formatGain (float gainDb)
{
    // The sign is always shown: 3 gives "+3.0 dB".
    return juce::String::formatted ("%+0.1f dB", (double) gainDb);
}

juce::String formatQ (float q)
{
    return juce::String::formatted ("%.2f", (double) q);
}

/** The stored tilt gain for a dragged amount m: m itself up to 9 dB, then towards 12 dB. */
float softClipTiltGain (float m) noexcept
{
    // Example: m = 12 gives 9 + 3 × (1 − e⁻¹) ≈ 10.90, and m = −12 gives about −10.90.
    const auto magnitude = std::abs (m);

    if (magnitude <= tiltSoftClipStart)
        return m;

    const auto clipped = tiltSoftClipStart + tiltSoftClipRange * (1.0f - std::exp (-(magnitude - tiltSoftClipStart) / tiltSoftClipRange));
    return std::copysign (clipped, m);
}

/** The dragged amount that gives a stored tilt gain, so a new drag starts where the last
    one left off instead of clipping the clipped value again. */
float unclipTiltGain (float gain) noexcept
{
    // Inverse of softClipTiltGain: 10.90 gives remaining ≈ 0.367 and returns about 12, the amount
    // that produced it.
    const auto magnitude = std::abs (gain);

    if (magnitude <= tiltSoftClipStart)
        return gain;

    // 12 dB itself lies at infinity; the nearest stored value below it stands in for it.
    const auto remaining = juce::jmax (1.0f - (magnitude - tiltSoftClipStart) / tiltSoftClipRange,
                                       tiltGainStep / tiltSoftClipRange);
    return std::copysign (tiltSoftClipStart - tiltSoftClipRange * std::log (remaining), gain);
}

float roundedPixel (float value) noexcept
{
    // Used to snap a handle's vertical position to a whole pixel before turning it back into
    // decibels.
    return (float) std::lround (value);
}
} // namespace

//==============================================================================
bool OutFilterRow::isInPlotColumns (juce::Point<int> p) const noexcept
{
    // True only inside the plot's columns and within the row's own height.
    return geometry().isInPlotColumns (p.x) && p.y >= 0 && p.y < getHeight();
}

bool OutFilterRow::passesThroughChannelButton (const juce::Component& button, juce::Point<int> p) const
{
    // p arrives in the button's coordinates and is shifted into the row's coordinates by adding
    // the button's position.
    const auto inRow = p + button.getPosition();
    const auto g = geometry();

    if (! g.isInPlotColumns (inRow.x) || inRow.y < OutFilterGeometry::top || inRow.y >= getHeight())
        return false;

    // The bell within 15 pixels, and every other handle of the shown channel by its own zone.
    const auto shown = readSettings (activeChannel);
    // A press passes through the invisible button only when it lands on a handle of the shown
    // channel, so the row can start a drag there.
    return Zone::isNear (inRow, g.bellPixel (shown.bellFrequency, shown.bellGain))
        || Zone::zoneFor (inRow, g, shown) != Zone::nothing;
}

void OutFilterRow::setProxy (Knob knob, float value)
{
    // Synchronous notification lets the proxy's attachment act before setProxy returns, while the
    // drag is still in progress.
    proxies[(size_t) knob].setValue (value, juce::sendNotificationSync);
}

//==============================================================================
void OutFilterRow::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // Cleared first, so a right-click or a press outside the plot cannot continue an earlier drag.
    dragZone = Zone::nothing;

    if (! isInPlotColumns (p))
        return;

    if (e.mods.isRightButtonDown())
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Copy Ch A ==> Ch B");
        menu.addItem (2, "Copy Ch B ==> Ch A");
        // The menu is asynchronous, and the callback holds a SafePointer, so a choice made after
        // the row is gone does nothing.
        menu.showMenuAsync (juce::PopupMenu::Options(), copyMenuCallback (this));
        return;
    }

    const auto g = geometry();
    // All drag maths works from these start values plus the total offset, so rounding errors do
    // not accumulate over mouse moves.
    dragStartValues = readSettings (activeChannel);
    dragZone = Zone::zoneFor (p, g, dragStartValues);
    dragStart = p;

    const auto xb = g.freqToX (dragStartValues.bellFrequency);
    // A press left of the bell gives −1, so dragging further left (negative dx) still lengthens
    // the Q bracket's arm.
    qDragSide = p.x < (int) xb ? -1 : 1;
    armMax = g.maxArmAt (xb);
    // Q drag state is set on every press, but mouseDrag reads it only for the bell Q bracket zone.
    armAtDragStart = OutFilterGeometry::qToArmPx (dragStartValues.bellQ, armMax);
}

void OutFilterRow::mouseDrag (const juce::MouseEvent& e)
{
    // Only zones numbered above nothing and up to treblePivot start a drag.
    if (dragZone <= Zone::nothing || dragZone > Zone::treblePivot)
        return;

    auto delta = (e.getPosition() - dragStart).toFloat();

    if (e.mods.isShiftDown())
        delta *= fineDragFactor;

    const auto dx = delta.x, dy = delta.y;
    const auto g = geometry();
    const auto cg = (float) g.centre;
    const auto& start = dragStartValues;

    // Frequencies move along the axis in whole pixels.
    const auto moved = [&g, dx] (float startFrequency) { return g.xToFreq ((int) std::lround (g.freqToX (startFrequency) + dx)); };
    const auto qAfter = [dy] (float startQ)
    {
        // Each 70 pixels upwards (dy = −70) doubles Q; 70 downwards halves it; the result stays
        // within 0.3 to 10.
        return juce::jlimit (0.3f, 10.0f, startQ * std::pow (2.0f, -dy / qOctavePixels));
    };

    switch (dragZone)
    {
        case Zone::highPassHandle:
            // The high-pass cutoff stays between 20 Hz and the low-pass cutoff as it was when the
            // drag began.
            setProxy (HP, juce::jmax (20.0f, juce::jmin (start.lowPass, moved (start.highPass))));
            setProxy (HpQ, qAfter (start.highPassQ));
            break;

        case Zone::lowPassHandle:
            setProxy (LP, juce::jmax (start.highPass, juce::jmin (20000.0f, moved (start.lowPass))));
            setProxy (LpQ, qAfter (start.lowPassQ));
            break;

        case Zone::bellHandle:
        {
            setProxy (F, juce::jlimit (20.0f, 20000.0f, moved (start.bellFrequency)));
            // The vertical scale puts 15 dB at g.half pixels from the centre; with centre 60 and
            // half 50, a start of 6 dB sits at pixel 40, dy = 10 moves it to 50, and the result is
            // 3 dB.
            const auto gain = (cg - roundedPixel (cg - start.bellGain / 15.0f * g.half + dy)) / g.half * 15.0f;
            setProxy (G, juce::jlimit (-bellGainLimit, bellGainLimit, gain));
            break;
        }

        case Zone::bellQBracket:
        {
            // The arm length is clamped between 9 pixels and the longest arm the bell's position
            // allows.
            const auto arm = juce::jlimit (armMin, armMax, (float) qDragSide * dx + armAtDragStart);
            const auto t = (arm - armMin) / (armMax - armMin);
            // Example: t = 0.5 gives exponent 1.2383 − 0.8806 = 0.3577, so Q ≈ 2.28.
            const auto exponent = t < 0.0f ? log10OfTopQ : (t > 1.0f ? log10OfBottomQ : log10OfTopQ - log10OfQRange * t);
            setProxy (Q, std::pow (10.0f, exponent));
            break;
        }

        case Zone::leftEdgeSlider:
            dragTiltGain (BassTiltG, start.bassTiltGain, dy, false);
            break;

        case Zone::rightEdgeSlider:
            dragTiltGain (TrebTiltG, start.trebleTiltGain, dy, true);
            break;

        case Zone::bassPivot:
            // Each pivot is limited by the other pivot's start position, so the bass pivot never
            // passes the treble pivot.
            setProxy (BassTiltF, juce::jmax (20.0f, juce::jmin (start.trebleTiltFrequency, moved (start.bassTiltFrequency))));
            break;

        case Zone::treblePivot:
            setProxy (TrebTiltF, juce::jmax (start.bassTiltFrequency, juce::jmin (20000.0f, moved (start.trebleTiltFrequency))));
            break;

        default:
            break;
    }
}

void OutFilterRow::dragTiltGain (Knob knob, float startGain, float dy, bool negated)
{
    // The right-hand handle shows the treble tilt negated, so it follows the mouse while
    // the stored gain moves the other way.
    const auto g = geometry();
    const auto cg = (float) g.centre;
    // The start is unclipped first; re-clipping the stored value would make the handle jump at the
    // press.
    const auto startAmount = unclipTiltGain (negated ? -startGain : startGain);
    // Example with centre 60 and half 50: a treble gain of +3 dB is shown at −3, pixel 70; dy =
    // −10 gives amount 0, so the stored gain becomes 0.
    const auto amount = (cg - roundedPixel (cg - startAmount / 15.0f * g.half + dy)) / g.half * 15.0f;
    const auto gain = softClipTiltGain (amount);
    setProxy (knob, negated ? -gain : gain);
}

void OutFilterRow::mouseUp (const juce::MouseEvent&)
{
    dragZone = Zone::nothing;
}

void OutFilterRow::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    if (! isInPlotColumns (p))
        return;

    const auto g = geometry();
    const auto s = readSettings (activeChannel);
    const auto channel = activeChannel;

    // Whatever it resets, the double click is one edit: one undo step.
    UndoableEdit edit (tree);
    // The channel is captured at the press, so every reset goes to the channel shown when the
    // double-click happened.
    const auto reset = [this, &edit, channel] (std::initializer_list<Knob> knobs)
    {
        for (const auto knob : knobs)
            edit.setToDefault (parameterAt (knobIndex (knob, channel)));
    };

    if (s.tiltMode)
    {
        const auto zone = Zone::hitZoneModeX (p, g, s.bassTiltFrequency, s.bellFrequency, s.bellGain, s.bellQ,
                                              s.trebleTiltFrequency);

        if (zone == Zone::leftEdgeSlider)
        {
            reset ({ BassTiltG });
        }
        else if (zone == Zone::rightEdgeSlider)
        {
            reset ({ TrebTiltG });
        }
        else if (zone == Zone::bassPivot || zone == Zone::treblePivot)
        {
            // Either pivot resets both pivots to fixed plain values, not to the parameters'
            // defaults.
            edit.setPlain (parameterAt (knobIndex (BassTiltF, channel)), defaultBassPivot);
            edit.setPlain (parameterAt (knobIndex (TrebTiltF, channel)), defaultTreblePivot);
        }
        else
        {
            // Anywhere else in tilt mode, the bell's frequency, gain and Q are reset.
            reset ({ F, G, Q });
        }
    }
    else
    {
        const auto zone = Zone::hitZone (p, g, s.highPass, s.lowPass, s.bellFrequency, s.bellGain, s.bellQ,
                                         s.highPassQ, s.lowPassQ);

        if (zone == Zone::highPassHandle)
            reset ({ HP, HpQ });
        else if (zone == Zone::lowPassHandle)
            reset ({ LP, LpQ });
        else
            reset ({ F, G, Q });
    }

    // The collected resets are written together here, as one undo step.
    edit.apply();
}

//==============================================================================
void OutFilterRow::handleCopyMenuResult (int result)
{
    // A dismissed menu passes 0, which matches neither choice.
    if (result == 1)
        copyChannelParams (0, 1);
    else if (result == 2)
        copyChannelParams (1, 0);
}

std::function<void (int)> OutFilterRow::copyMenuCallback (juce::Component::SafePointer<OutFilterRow> row)
{
    return [row] (int result)
    {
        if (auto* alive = row.getComponent())
            alive->handleCopyMenuResult (result);
    };
}

//==============================================================================
juce::String OutFilterRow::getTooltip()
{
    // Reads the mouse position relative to the row at the moment the tooltip is requested.
    return getTooltipAt (getMouseXYRelative());
}

juce::String OutFilterRow::getTooltipAt (juce::Point<int> p) const
{
    if (! isInPlotColumns (p))
        return {};

    const auto g = geometry();
    const auto s = readSettings (activeChannel);
    const auto dragAmount = "    (drag " + upDown + " amount)";
    const auto dragPivot = "    (drag " + leftRight + " pivot)";
    const auto dragCutoff = "    (drag " + leftRight + " freq, " + upDown + " Q)";

    if (s.tiltMode)
    {
        // The edge strips are checked before the pivots, so a pivot within 18 pixels of an edge
        // shows the tilt tooltip.
        if (p.x <= g.x0 + edgeStripWidth)
            return "Bass tilt: " + formatGain (s.bassTiltGain) + dragAmount;

        if (p.x >= g.x0 + g.w - edgeStripWidth)
            return "Treble tilt: " + formatGain (s.trebleTiltGain) + dragAmount;

        if (Zone::isNearPivot (p, g, s.bassTiltFrequency))
            return "Bass pivot: " + formatFreq (s.bassTiltFrequency) + "    Gain: " + formatGain (s.bassTiltGain) + dragPivot;

        if (Zone::isNearPivot (p, g, s.trebleTiltFrequency))
            return "Treble pivot: " + formatFreq (s.trebleTiltFrequency) + "    Gain: " + formatGain (s.trebleTiltGain)
                 + dragPivot;

        return bellTooltip (p, g, s);
    }

    // Outside tilt mode, the high-pass handle is checked before the low-pass handle and the bell.
    if (Zone::isNear (p, Zone::cutoffPixel (g, s.highPass, s.highPassQ)))
        return "HP: " + formatFreq (s.highPass) + "    Q: " + formatQ (s.highPassQ) + dragCutoff;

    if (Zone::isNear (p, Zone::cutoffPixel (g, s.lowPass, s.lowPassQ)))
        return "LP: " + formatFreq (s.lowPass) + "    Q: " + formatQ (s.lowPassQ) + dragCutoff;

    return bellTooltip (p, g, s);
}

juce::String OutFilterRow::bellTooltip (juce::Point<int> p, const OutFilterGeometry& g, const OutFilterSettings& s) const
{
    const auto bell = g.bellPixel (s.bellFrequency, s.bellGain);

    if (Zone::isNear (p, bell))
        return "Freq: " + formatFreq (s.bellFrequency) + "    Gain: " + formatGain (s.bellGain) + "    Q: " + formatQ (s.bellQ);

    // Within 12 pixels of the bell's height, and inside the arm's reach on either side, the point
    // is on the Q bracket.
    if (std::abs (p.y - bell.y) <= 12)
    {
        const auto arm = (int) OutFilterGeometry::qToArmPx (s.bellQ, (float) g.maxArmAtPixel (bell.x));

        if ((p.x < bell.x && p.x >= bell.x - arm) || (p.x >= bell.x && p.x <= bell.x + arm))
            return "Bell Q: " + formatQ (s.bellQ) + " " + dash + " drag to adjust resonance";
    }

    return {};
}
