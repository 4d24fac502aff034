#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PulsotropeProcessor;

/** The preferences window: a small non-modal desktop window with the system's title bar,
    a close button only, not resizable, holding an OptionsPanel on the editor's processor.
    Closing hides it; its owner (the editor) keeps it until it goes itself. */
class PrefsWindow : public juce::DocumentWindow
{
public:
    explicit PrefsWindow (PulsotropeProcessor&);
    ~PrefsWindow() override;

    void closeButtonPressed() override;

    /** The editor's "show preferences": the first request creates the window, centred on
        `editor`, and stores it in `window`; every request shows it, bringing it to the
        front with keyboard focus when it is shown already. Needs a display. */
    static void show (std::unique_ptr<PrefsWindow>& window, juce::Component& editor, PulsotropeProcessor&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrefsWindow)
};
