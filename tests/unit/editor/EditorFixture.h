#pragma once

// The whole editor on a real processor, without a display: opened as a host opens it
// (built, sized, made visible), with the message loop and the components' timers run
// for a moment wherever a test needs what they deliver.

#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/ProcessorState.h"
#include "ui/editor/PulsotropeEditor.h"

#include <memory>

namespace pulsotrope::testing
{
/** Lets every delivery arrive: posted ones and those the 33 ms timers pick up. */
inline void letEverythingArrive()
{
    runMessageLoop();
    runMessageLoopFor (120);
    runMessageLoop();
}

inline void click (juce::Button& button)
{
    button.triggerClick();
    runMessageLoop();
}

/** A processor and, once opened, an editor on it (destroyed first). */
struct EditorFixture
{
    /** Builds the editor at the size; `beforeShowing` runs between building and making
        it visible, as a host's own set-up would. */
    PulsotropeEditor& open (int width = PulsotropeEditor::defaultWidth, int height = PulsotropeEditor::defaultHeight,
                            const std::function<void (PulsotropeEditor&)>& beforeShowing = {})
    {
        editor = std::make_unique<PulsotropeEditor> (processor);
        editor->setSize (width, height);

        if (beforeShowing)
            beforeShowing (*editor);

        editor->setVisible (true);
        letEverythingArrive();
        return *editor;
    }

    void close()
    {
        editor.reset();
        letEverythingArrive();
    }

    float raw (const char* id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    ~EditorFixture() { editor.reset(); }

    PulsotropeProcessor processor;
    std::unique_ptr<PulsotropeEditor> editor;
};

/** The editor as the host's window paints it. */
inline juce::Image paintEditor (PulsotropeEditor& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}
} // namespace pulsotrope::testing
