#include "ui/editor/PiecewisePainter.h"

PiecewisePainter::PiecewisePainter (juce::Component& ownerIn) : owner (ownerIn)
{
    jassert (owner.isOpaque());
}

bool PiecewisePainter::invalidateAll()
{
    repainted = owner.getLocalBounds();
    return true; // the repaint goes on to the parent and the window
}

bool PiecewisePainter::invalidate (const juce::Rectangle<int>& area)
{
    repainted.add (area.getIntersection (owner.getLocalBounds()));

    // A window that does not paint for a while (hidden by the host, say) must not leave
    // the list to grow piece by piece.
    if (repainted.getNumRectangles() > 4 * maxPasses)
        repainted = repainted.getBounds();

    return true;
}

void PiecewisePainter::paint (juce::Graphics& g)
{
    auto pieces = std::move (repainted);
    repainted.clear();
    pieces.clipTo (g.getClipBounds());
    pieces.consolidate();

    if (pieces.getNumRectangles() < 2 || pieces.getNumRectangles() > maxPasses)
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    for (const auto& piece : pieces)
    {
        const juce::Graphics::ScopedSaveState state (g);

        if (g.reduceClipRegion (piece))
            owner.paintEntireComponent (g, false);
    }

    // What the window asked for besides (an exposed area, a repaint from outside).
    const juce::Graphics::ScopedSaveState state (g);

    for (const auto& piece : pieces)
        g.excludeClipRegion (piece);

    if (! g.isClipEmpty())
        owner.paintEntireComponent (g, false);
}
