/*
 * Binds two range sliders to four filter parameters and keeps them in step both ways. A moved
 * thumb runs the slider's onLowChange or onHighChange, which writes the matching parameter through
 * write(). While the row is linked, copyBand then moves the other slider with notification, so
 * that slider's own callbacks write its parameters. The syncing flag stops that copy from echoing
 * back to the first slider. In the other direction, the watcher calls refreshFromParameters, which
 * moves the thumbs without notification, so following the parameters never writes them. setLinked,
 * showLinked and resetToDefaults all run on top of this same path.
 */
#include "ui/controls/DualHandleFilterRow.h"

#include "ui/controls/PulsotLookAndFeel.h"
#include "ui/controls/RowGrid.h"
#include "ui/controls/UndoableEdit.h"

namespace
{
const juce::Colour labelColour { 0xfff0f5f0 };
constexpr double lowestFrequency = 20.0, highestFrequency = 20000.0;
} // namespace

DualHandleFilterRow::DualHandleFilterRow (const juce::String& labelText, juce::AudioProcessorValueTreeState& tree,
                                          const juce::String& highPassIdA, const juce::String& lowPassIdA,
                                          const juce::String& highPassIdB, const juce::String& lowPassIdB)
    : label (labelText), parameterTree (tree)
{
    // Both channels share the 20 Hz to 20 kHz log range and start at the full band. No callbacks
    // are set yet, so nothing is written.
    for (auto* slider : { &sliderA, &sliderB })
    {
        slider->minValue = lowestFrequency;
        slider->maxValue = highestFrequency;
        slider->logScale = true;
        slider->setValues (lowestFrequency, highestFrequency, juce::dontSendNotification);
        slider->applyFafoColors (false);
    }

    // getParameter gives nullptr for an unknown ID; write, plainOr and channelsAgree accept that,
    // and the slider then keeps its own value for that side.
    bandA = { tree.getParameter (highPassIdA), tree.getParameter (lowPassIdA) };
    bandB = { tree.getParameter (highPassIdB), tree.getParameter (lowPassIdB) };
    // The thumbs are placed from the parameters before the callbacks exist, so building the row
    // writes no value.
    refreshFromParameters();

    // A thumb moved writes its own parameter, and while linked moves the other channel too.
    const auto writeOnChange = [this] (DualHandleSlider& slider, const Band& band, DualHandleSlider& other)
    {
        // The low thumb is the high-pass cutoff and the high thumb the low-pass cutoff. The
        // captured references all point at members, so they live as long as the row.
        slider.onLowChange = [this, &slider, &band, &other]
        {
            write (band.highPass, slider.lowValue);
            copyBand (slider, other);
        };
        slider.onHighChange = [this, &slider, &band, &other]
        {
            write (band.lowPass, slider.highValue);
            copyBand (slider, other);
        };
    };

    writeOnChange (sliderA, bandA, sliderB);
    writeOnChange (sliderB, bandB, sliderA);

    addAndMakeVisible (sliderA);
    addAndMakeVisible (sliderB);

    // Building the row is no edit: it links only what already agrees.
    linked = channelsAgree();
    savedBLow = (float) sliderB.lowValue;
    savedBHigh = (float) sliderB.highValue;
    sliderB.setVisible (! linked);

    linkButton.setClickingTogglesState (true);
    linkButton.setToggleState (linked, juce::dontSendNotification);
    applyLinkButtonStyle (linkButton);
    linkButton.setTooltip ("on: link channels. off: restore previous. double click reset just these to their default");
    linkButton.onClick = [this] { setLinked (linkButton.getToggleState()); };
    linkButton.keepStateAtFirstPress (tree);
    linkButton.onDoubleClick = [this] { resetToDefaults(); };
    addAndMakeVisible (linkButton);

    // Only IDs that resolve are watched, each once, even when two of the four IDs are the same.
    juce::StringArray watchedIds;
    for (const auto* id : { &highPassIdA, &lowPassIdA, &highPassIdB, &lowPassIdB })
        if (tree.getParameter (*id) != nullptr)
            watchedIds.addIfNotAlreadyThere (*id);

    // The callback ignores which parameters changed and re-reads all four.
    watcher = std::make_unique<ParameterWatcher> (tree, watchedIds, [this] (ParameterWatcher::Changes)
    {
        refreshFromParameters();
    });
}

// Stops the watcher's callback, which reads the sliders and bands, before any other member is
// destroyed.
DualHandleFilterRow::~DualHandleFilterRow()
{
    watcher.reset();
}

//==============================================================================
void DualHandleFilterRow::write (juce::RangedAudioParameter* parameter, double plainValue)
{
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    // snapToLegalValue clamps the value into the parameter's range before it is normalised. For
    // example, a thumb value beyond the range's end is written as that end.
    const auto normalised = parameter->convertTo0to1 (range.snapToLegalValue ((float) plainValue));

    // setValues with notification fires both callbacks, so the side that did not change returns
    // here and is not sent to the host again.
    if (parameter->getValue() != normalised)
        parameter->setValueNotifyingHost (normalised);
}

double DualHandleFilterRow::plainOr (const juce::RangedAudioParameter* parameter, double fallback)
{
    // With no parameter, the caller passes the slider's current value, so the comparison or
    // refresh treats that side as unchanged.
    return parameter != nullptr ? (double) parameter->convertFrom0to1 (parameter->getValue()) : fallback;
}

double DualHandleFilterRow::defaultOf (const juce::RangedAudioParameter& parameter)
{
    return (double) parameter.convertFrom0to1 (parameter.getDefaultValue());
}

void DualHandleFilterRow::refreshFromParameters()
{
    // dontSendNotification keeps the followed values from running the callbacks, which would write
    // them back.
    sliderA.setValues (plainOr (bandA.highPass, sliderA.lowValue), plainOr (bandA.lowPass, sliderA.highValue),
                       juce::dontSendNotification);
    sliderB.setValues (plainOr (bandB.highPass, sliderB.lowValue), plainOr (bandB.lowPass, sliderB.highValue),
                       juce::dontSendNotification);
}

bool DualHandleFilterRow::channelsAgree() const
{
    // This is exact equality of plain values, so bands that differ by any amount do not count as
    // agreeing.
    return plainOr (bandA.highPass, sliderA.lowValue) == plainOr (bandB.highPass, sliderB.lowValue)
        && plainOr (bandA.lowPass, sliderA.highValue) == plainOr (bandB.lowPass, sliderB.highValue);
}

// While linked, a thumb moved on one channel moves the other channel's band along; the
// copy's own callbacks write that channel's parameters and do not copy back.
void DualHandleFilterRow::copyBand (DualHandleSlider& from, DualHandleSlider& to)
{
    // Inside a copy, syncing is set, so the target slider's callbacks end here instead of copying
    // back to the source.
    if (! linked || syncing)
        return;

    const juce::ScopedValueSetter<bool> copying (syncing, true);
    // sendNotificationSync runs the target's callbacks now, and those write its two parameters.
    to.setValues (from.lowValue, from.highValue, juce::sendNotificationSync);
}

//==============================================================================
void DualHandleFilterRow::setLinked (bool on)
{
    // Work from the parameters as they are now, also when a change from another thread
    // has not reached the thumbs yet.
    refreshFromParameters();

    const auto wasLinked = linked;
    linked = on;
    linkButton.setToggleState (on, juce::dontSendNotification);

    if (on)
    {
        // Switching on while already linked keeps the saved band. Otherwise it would be replaced
        // by A's band, which B already holds.
        if (! wasLinked)
        {
            savedBLow = (float) sliderB.lowValue;
            savedBHigh = (float) sliderB.highValue;
        }

        {
            const juce::ScopedValueSetter<bool> copying (syncing, true);
            // B's callbacks write B's parameters, and syncing keeps them from copying back into A.
            sliderB.setValues (sliderA.lowValue, sliderA.highValue, juce::sendNotificationSync);
        }

        sliderB.setVisible (false);
    }
    else
    {
        sliderB.setVisible (true);
        const juce::ScopedValueSetter<bool> copying (syncing, true);
        // The saved band is stored as float, so the restored values pass through float precision
        // before they are written.
        sliderB.setValues (savedBLow, savedBHigh, juce::sendNotificationSync);
    }

    if (onLinkChanged)
        onLinkChanged (on);
}

void DualHandleFilterRow::showLinked (bool on)
{
    // The saved band is taken from the replaced state, not from thumbs that have not caught up
    // with it yet.
    refreshFromParameters();

    linked = on;
    linkButton.setToggleState (on, juce::dontSendNotification);
    sliderB.setVisible (! on);
    savedBLow = (float) sliderB.lowValue;
    savedBHigh = (float) sliderB.highValue;

    if (onLinkChanged)
        onLinkChanged (on);
}

void DualHandleFilterRow::resetToDefaults()
{
    // The double click is one edit, its clicks' links included: one undo step.
    UndoableEdit edit (parameterTree);
    edit.since (linkButton.getStateAtFirstPress());

    for (auto* parameter : { bandA.highPass, bandA.lowPass, bandB.highPass, bandB.lowPass })
        edit.setToDefault (parameter);

    edit.apply();

    const juce::ScopedValueSetter<bool> copying (syncing, true);

    // The thumbs are set to the defaults at once without notification, so they write nothing more.
    // A channel missing either parameter keeps its thumbs until the watcher moves them.
    if (bandA.highPass != nullptr && bandA.lowPass != nullptr)
        sliderA.setValues (defaultOf (*bandA.highPass), defaultOf (*bandA.lowPass), juce::dontSendNotification);

    if (bandB.highPass != nullptr && bandB.lowPass != nullptr)
        sliderB.setValues (defaultOf (*bandB.highPass), defaultOf (*bandB.lowPass), juce::dontSendNotification);
}

//==============================================================================
void DualHandleFilterRow::resized()
{
    // RowGrid gives the slider lanes and the button's box; labelText reads the same grid, so the
    // label stays aligned with the controls.
    const RowGrid grid (*this);
    sliderA.setBounds (grid.laneA());
    sliderB.setBounds (grid.laneB());
    linkButton.setBounds (grid.linkButton());
}

FittedText DualHandleFilterRow::labelText() const
{
    const RowGrid grid (*this);
    // The box runs from x = 4 to grid.controlX − 4, with width and height kept at least 0. For
    // example, controlX 120 gives a box at x 4, 112 wide.
    const juce::Rectangle<int> box (4, 0, juce::jmax (0, grid.controlX - 8), juce::jmax (0, grid.laneHeight));
    return { label, box, grid.labelFont (label, (float) box.getWidth()), juce::Justification::centredRight };
}

void DualHandleFilterRow::paint (juce::Graphics& g)
{
    // Only the label is painted here; the sliders and the button paint themselves as child
    // components.
    g.setColour (labelColour);
    labelText().draw (g);
}
