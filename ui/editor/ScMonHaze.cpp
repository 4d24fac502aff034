#include "ui/editor/ScMonHaze.h"

namespace
{
/** Whether the component and every parent up to (not including) `top` are visible: the
    same as showing on screen once `top` is, and answerable without a window. */
bool isShownWithin (const juce::Component& component, const juce::Component* top)
{
    for (auto* c = &component; c != nullptr && c != top; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    return true;
}
} // namespace

ScMonHaze::ScMonHaze()
{
    setInterceptsMouseClicks (true, false);
}

ScMonHaze::~ScMonHaze() = default;

juce::RectangleList<int> ScMonHaze::clearAreas() const
{
    juce::RectangleList<int> areas;
    const auto* editor = getParentComponent();

    for (auto* hole : holes)
        if (hole != nullptr && isShownWithin (*hole, editor))
            areas.addWithoutMerging (getLocalArea (hole, hole->getLocalBounds()));

    if (editor != nullptr)
        for (auto* sibling : editor->getChildren())
            if (dynamic_cast<juce::ResizableCornerComponent*> (sibling) != nullptr && sibling->isVisible())
                areas.addWithoutMerging (getLocalArea (sibling, sibling->getLocalBounds()));

    return areas;
}

bool ScMonHaze::hitTest (int x, int y)
{
    return ! clearAreas().containsPoint ({ x, y });
}

void ScMonHaze::paint (juce::Graphics& g)
{
    for (const auto& area : clearAreas())
        g.excludeClipRegion (area);

    g.fillAll (juce::Colour (fillColour));
}
