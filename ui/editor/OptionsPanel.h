#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class PulsotropeProcessor;

/** The content of the preferences window: five switches that keep sidechain-related
    values when a preset loads or the plug-in resets ("sticky" values), and the onset
    source a new instance starts with. Every change goes to the settings file at once; a
    switch also sets the processor's matching sticky flag, so it holds for this instance
    straight away. The settings are read only when the panel is built. */
class OptionsPanel : public juce::Component
{
public:
    explicit OptionsPanel (PulsotropeProcessor&);
    ~OptionsPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int defaultWidth = 240, defaultHeight = 154;

private:
    void addSwitch (juce::ToggleButton&, const juce::String& text, const char* settingsKey, std::atomic<bool>& flag);
    void startSourceChosen();

    PulsotropeProcessor& processor;
    juce::ToggleButton scSelectToggle, sendToggle, scGainToggle, scFilterToggle, scSensitivityToggle;
    juce::Label startLabel;
    juce::ComboBox startSourceBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsPanel)
};
