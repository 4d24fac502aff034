/*
 * Builds the preferences content: five toggles, each bound to a settings key and a processor flag,
 * and a combo box for the onset source a new instance starts with. The constructor reads the
 * settings once. A toggle click writes its key, saves the file and then sets the flag. A combo
 * choice stores its item id minus one and saves. resized stacks the toggles in 22-unit rows from y
 * 8 and puts the start-source row below them.
 */
#include "ui/editor/OptionsPanel.h"

#include "processor/PulsotropeProcessor.h"
#include "processor/state/AppPrefs.h"

namespace
{
const juce::Colour panelColour (0xff121b20);
const juce::Colour textColour (0xffc8d8d0);

// The start-up source items; the settings hold the item id minus one, the "onsetSource" value.
constexpr int firstSourceId = 1, lastSourceId = 3;
} // namespace

OptionsPanel::OptionsPanel (PulsotropeProcessor& processorIn) : processor (processorIn)
{
    // Each switch reads as on when its key is missing from the settings.
    addSwitch (scSelectToggle, "sidechain select sticky", AppPrefKeys::stickyScSelect, processor.stickyScSelect);
    addSwitch (sendToggle, "send/solo sticky", AppPrefKeys::stickySend, processor.stickySend);
    addSwitch (scGainToggle, "SC gain sticky", AppPrefKeys::stickyScGain, processor.stickyScGain);
    addSwitch (scFilterToggle, "SC filter sticky", AppPrefKeys::stickyScFilter, processor.stickyScFilter);
    addSwitch (scSensitivityToggle, "SC sensitivity sticky", AppPrefKeys::stickyScSensitivity, processor.stickyScSensitivity);

    startLabel.setText ("Start in:", juce::dontSendNotification);
    startLabel.setColour (juce::Label::textColourId, textColour);
    startLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (startLabel);

    startSourceBox.addItem ("Main", 1);
    startSourceBox.addItem ("Ext SC", 2);
    startSourceBox.addItem ("MIDI", 3);

    // A stored value outside the three sources selects nothing.
    const auto storedId = getAppPrefs()->getIntValue (AppPrefKeys::startupOnsetSource, 0) + 1;

    if (storedId >= firstSourceId && storedId <= lastSourceId)
        startSourceBox.setSelectedId (storedId, juce::dontSendNotification);

    startSourceBox.onChange = [this] { startSourceChosen(); };
    addAndMakeVisible (startSourceBox);

    setSize (defaultWidth, defaultHeight);
}

OptionsPanel::~OptionsPanel() = default;

void OptionsPanel::addSwitch (juce::ToggleButton& toggle, const juce::String& text, const char* settingsKey,
                              std::atomic<bool>& flag)
{
    toggle.setButtonText (text);
    toggle.setColour (juce::ToggleButton::textColourId, textColour);
    toggle.setToggleState (getAppPrefs()->getBoolValue (settingsKey, true), juce::dontSendNotification);
    addAndMakeVisible (toggle);

    // The click has already toggled the switch.
    toggle.onClick = [&toggle, settingsKey, &flag]
    {
        const auto on = toggle.getToggleState();
        getAppPrefs()->setValue (settingsKey, on);
        // The file is saved on every click before the flag changes, so the setting holds even if
        // the instance ends at once.
        saveAppPrefs();
        flag.exchange (on);
    };
}

void OptionsPanel::startSourceChosen()
{
    const auto id = startSourceBox.getSelectedId();

    // An empty selection has id 0 and writes nothing.
    if (id < firstSourceId || id > lastSourceId)
        return;

    getAppPrefs()->setValue (AppPrefKeys::startupOnsetSource, id - 1);
    saveAppPrefs();
}

void OptionsPanel::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);
}

void OptionsPanel::resized()
{
    const auto width = getWidth();
    int i = 0;

    for (auto* toggle : { &scSelectToggle, &sendToggle, &scGainToggle, &scFilterToggle, &scSensitivityToggle })
        toggle->setBounds (8, 8 + 22 * i++, width - 16, 22);

    // The row starts four units below the last toggle; 122 + 24 + 8 gives the 154 of
    // defaultHeight.
    startLabel.setBounds (8, 122, 60, 24);
    startSourceBox.setBounds (72, 122, width - 80, 24);
}
