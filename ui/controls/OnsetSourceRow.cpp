/*
 * Builds the onset source row: three radio buttons and a monitor toggle share one colour set, the
 * source buttons write the choice parameter through pickSource, and a ParameterWatcher feeds
 * parameter changes back through followSourceParameter, which updates the buttons and tells the
 * owner. Both paths end in showSource, which keeps currentSource and the three toggle states in
 * step. The monitor toggle is left to a SafeButtonAttachment when its parameter exists.
 */
#include "ui/controls/OnsetSourceRow.h"

#include "ui/controls/RowGrid.h"

namespace
{
const juce::Colour buttonColour { 0xff1a2628 };
const juce::Colour buttonOnColour { 0xff285868 };
const juce::Colour textOffColour { 0xff90a8a0 };
// The colours of the onset lights for each source.
const juce::Colour mainTextOnColour { 0xff50a0e0 };
const juce::Colour extScTextOnColour { 0xff3cc850 };
const juce::Colour midiTextOnColour { 0xffc83c3c };

// Rounds a raw choice value to the nearest source and clamps it to 0..2; e.g. 1.6 gives 2, while
// -1 and 5 give 0 and 2.
int sourceOfRawValue (float value)
{
    return juce::jlimit (0, 2, juce::roundToInt (value));
}
} // namespace

OnsetSourceRow::OnsetSourceRow (juce::AudioProcessorValueTreeState& treeIn, const juce::String& sourceIdIn,
                                const juce::String& monitorId)
    : tree (treeIn), sourceId (sourceIdIn)
{
    for (auto* button : { &mainButton, &extScButton, &midiButton, &monitorButton })
    {
        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::buttonColourId, buttonColour);
        button->setColour (juce::TextButton::buttonOnColourId, buttonOnColour);
        button->setColour (juce::TextButton::textColourOffId, textOffColour);
        addAndMakeVisible (*button);
    }

    mainButton.setColour (juce::TextButton::textColourOnId, mainTextOnColour);
    extScButton.setColour (juce::TextButton::textColourOnId, extScTextOnColour);
    midiButton.setColour (juce::TextButton::textColourOnId, midiTextOnColour);

    for (auto* button : { &mainButton, &extScButton, &midiButton })
        button->setRadioGroupId (sourceRadioGroup);

    // JUCE also runs onClick of the button that a radio click switches off; only the
    // button clicked on counts.
    mainButton.onClick = [this] { if (mainButton.getToggleState()) pickSource (0); };
    extScButton.onClick = [this] { if (extScButton.getToggleState()) pickSource (1); };
    midiButton.onClick = [this] { if (midiButton.getToggleState()) pickSource (2); };

    // The initial state comes from the stored value before the watcher exists; without the
    // parameter the row shows Main.
    if (const auto* raw = tree.getRawParameterValue (sourceId))
        showSource (sourceOfRawValue (raw->load()));
    else
        showSource (0);

    sourceWatcher = std::make_unique<ParameterWatcher> (tree, juce::StringArray { sourceId },
                                                        [this] (ParameterWatcher::Changes c) { followSourceParameter (c); });

    // Without the monitor parameter the button has no attachment and only toggles itself when
    // clicked.
    if (tree.getParameter (monitorId) != nullptr)
        monitorAttachment = std::make_unique<SafeButtonAttachment> (tree, monitorId, monitorButton);
}

OnsetSourceRow::~OnsetSourceRow()
{
    // Drops the watcher and the attachment in the destructor body, while every button and
    // onSourceChanged are still alive.
    sourceWatcher.reset();
    monitorAttachment.reset();
}

void OnsetSourceRow::showSource (int source)
{
    currentSource = source;
    mainButton.setToggleState (source == 0, juce::dontSendNotification);
    extScButton.setToggleState (source == 1, juce::dontSendNotification);
    midiButton.setToggleState (source == 2, juce::dontSendNotification);
}

void OnsetSourceRow::pickSource (int source)
{
    // convertTo0to1 turns the index into the parameter's normalised value; without the parameter
    // only the buttons and the owner are updated.
    if (auto* parameter = tree.getParameter (sourceId))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) source));

    // The buttons and currentSource are set at once rather than waiting for the watcher to report
    // the write.
    showSource (source);

    if (onSourceChanged)
        onSourceChanged (source);
}

void OnsetSourceRow::followSourceParameter (ParameterWatcher::Changes changes)
{
    const auto* raw = tree.getRawParameterValue (sourceId);

    if (raw == nullptr)
        return;

    const auto source = sourceOfRawValue (raw->load());
    showSource (source);

    if (onSourceChanged)
    {
        // The setter restores the previous flag when onSourceChanged returns, so
        // isDeliveringStateReplacement answers for this call only.
        const juce::ScopedValueSetter<bool> marking (deliveringReplacement, changes.stateReplaced);
        onSourceChanged (source);
    }
}

void OnsetSourceRow::resized()
{
    // Sizes scale with the grid: at scale 1 each button is 84 pixels wide with a 4-pixel gap, so
    // the source buttons start at left, left + 88 and left + 176, and the monitor button ends pad
    // pixels before 580 × scale.
    const RowGrid grid (*this);
    const auto h = getHeight();
    // The outer padding is 40% of the row height, truncated to whole pixels.
    const auto pad = (int) (0.4f * (float) h);
    const auto left = pad + grid.controlX;
    const auto buttonWidth = (int) (84.0f * grid.scale);
    const auto step = buttonWidth + juce::jmax (1, (int) (4.0f * grid.scale));

    mainButton.setBounds (left, 0, buttonWidth, h);
    extScButton.setBounds (left + step, 0, buttonWidth, h);
    midiButton.setBounds (left + 2 * step, 0, buttonWidth, h);
    monitorButton.setBounds ((int) (580.0f * grid.scale) - pad - buttonWidth, 0, buttonWidth, h);
}
