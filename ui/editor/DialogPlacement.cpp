#include "ui/editor/DialogPlacement.h"

namespace DialogPlacement
{
juce::Rectangle<int> over (juce::Rectangle<int> editorWindow, juce::Point<int> size, juce::Rectangle<int> screenArea)
{
    const auto centred = juce::Rectangle<int> (size.x, size.y).withCentre (editorWindow.getCentre());

    // Right and bottom first, so that a dialog larger than the area keeps its top left in it.
    const auto x = juce::jmax (screenArea.getX(), juce::jmin (centred.getX(), screenArea.getRight() - size.x));
    const auto y = juce::jmax (screenArea.getY(), juce::jmin (centred.getY(), screenArea.getBottom() - size.y));
    return centred.withPosition (x, y);
}

void placeOver (juce::Component& dialog, const juce::Component& anchor)
{
    const auto* editorWindow = anchor.getTopLevelComponent();
    const auto editorBounds = editorWindow->getScreenBounds();
    const auto* screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editorBounds);

    if (screen == nullptr)
        return;

    // A dialog drawn at a scale of its own (a message box takes the editor's) measures the
    // screen in its own units, as juce::TopLevelWindow::centreAroundComponent does.
    const auto scale = dialog.getDesktopScaleFactor() / juce::Desktop::getInstance().getGlobalScaleFactor();
    juce::BorderSize<int> frame;

    if (const auto* peer = dialog.getPeer())
        if (const auto known = peer->getFrameSizeIfPresent())
            frame = *known;

    const auto framed = frame.addedTo (dialog.getBounds());

    const auto placed = over (editorBounds / scale, { framed.getWidth(), framed.getHeight() }, screen->userArea / scale);
    dialog.setBounds (frame.subtractedFrom (placed));
}
} // namespace DialogPlacement
