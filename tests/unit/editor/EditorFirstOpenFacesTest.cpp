// The faces of the first editor a process opens, as in every host session: nothing of
// ours has been built before it, so whatever its construction resolves while JUCE's own
// look-and-feel is still the desktop default must not stay behind in JUCE's typeface
// cache. This file is a test executable of its own and holds a single test, so that the
// editor it opens is the process's first whichever way it is run.

#include "tests/unit/editor/EditorFaces.h"
#include "tests/unit/editor/EditorFixture.h"

#include <gtest/gtest.h>

using namespace pulsotrope::testing;

namespace
{
TEST (EditorFirstOpen, DrawsRegularAndBoldTextInTheEmbeddedFaceFromTheStart)
{
    PulsotropeProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> opened (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<PulsotropeEditor*> (opened.get());
    ASSERT_NE (editor, nullptr);

    // Opened as a host opens it: shown, then painted.
    editor->setVisible (true);
    letEverythingArrive();
    paintEditor (*editor);

    expectAveriaEverywhere (*editor);
}
} // namespace
