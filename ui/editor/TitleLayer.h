#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The see-through layer the editor draws the product name on. The editor keeps it in
    front of the panels, the cascade display, the maker logo and "Display Off", and behind
    the sidechain-monitor haze and the tooltip window, so that both of these cover the
    name. It takes no mouse input and draws through its owner. */
class TitleLayer : public juce::Component
{
public:
    explicit TitleLayer (std::function<void (juce::Graphics&)> paintTitle);
    ~TitleLayer() override;

    void paint (juce::Graphics&) override;

private:
    std::function<void (juce::Graphics&)> paintTitle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitleLayer)
};
