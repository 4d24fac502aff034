/*
 * Draws nothing itself: it hands each paint call to the owner's callback, which may be empty.
 */
#include "ui/editor/TitleLayer.h"

TitleLayer::TitleLayer (std::function<void (juce::Graphics&)> paintTitleIn) : paintTitle (std::move (paintTitleIn))
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

TitleLayer::~TitleLayer() = default;

void TitleLayer::paint (juce::Graphics& g)
{
    if (paintTitle)
        paintTitle (g);
}
