/*
 * Creates the preferences window on the first request and reuses it afterwards. Closing only hides
 * it, so the panel stays alive until the owner releases the pointer.
 */
#include "ui/editor/PrefsWindow.h"

#include "ui/editor/OptionsPanel.h"

PrefsWindow::PrefsWindow (PulsotropeProcessor& processor)
    : juce::DocumentWindow ("Preferences", juce::Colour (0xff121b20), juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new OptionsPanel (processor), true);
    setResizable (false, false);
}

PrefsWindow::~PrefsWindow() = default;

void PrefsWindow::closeButtonPressed()
{
    // Hiding instead of deleting keeps the owner's pointer valid, so show() can bring back the
    // same window.
    setVisible (false);
}

void PrefsWindow::show (std::unique_ptr<PrefsWindow>& window, juce::Component& editor, PulsotropeProcessor& processor)
{
    if (window == nullptr)
    {
        window = std::make_unique<PrefsWindow> (processor);
        window->centreAroundComponent (&editor, window->getWidth(), window->getHeight());
    }

    if (window->isVisible())
        window->toFront (true);
    else
        window->setVisible (true);
}
