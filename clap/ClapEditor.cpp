#include "clap/ClapEditor.h"

#include "ui/editor/PulsotropeEditor.h"

namespace pulsotrope::clap
{
static_assert (ClapEditor::minScale == PulsotropeEditor::minScale && ClapEditor::maxScale == PulsotropeEditor::maxScale,
               "the host scales the wrapper accepts are those the editor takes");

namespace
{
// JUCE's VST3 client reports sizes to hosts on Linux the same way: its own desktop scale
// times the component's size (which already includes the host's scale).
int toPhysical (int logical)   { return juce::roundToInt ((float) logical * juce::Desktop::getInstance().getGlobalScaleFactor()); }
int toLogical (uint32_t physical) { return juce::roundToInt ((float) physical / juce::Desktop::getInstance().getGlobalScaleFactor()); }
} // namespace

/** The top-level component on the host's window: it holds the editor at the origin and
    keeps its own size equal to the editor's scaled bounds. */
class ClapEditor::Wrapper : public juce::Component
{
public:
    Wrapper (juce::AudioProcessor& processor, const clap_host& hostIn, const clap_host_gui* hostGuiIn)
        : host (hostIn), hostGui (hostGuiIn), editor (processor.createEditorIfNeeded())
    {
        setOpaque (true);

        if (editor != nullptr)
        {
            addAndMakeVisible (*editor);
            editor->setTopLeftPosition (0, 0);
            fitToEditor();
        }
    }

    ~Wrapper() override
    {
        if (editor != nullptr)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            editor->processor.editorBeingDeleted (editor.get());
            editor.reset();
        }

        removeFromDesktop();
    }

    bool hasEditor() const noexcept { return editor != nullptr; }
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    void setEditorScale (float scale)
    {
        {
            const juce::ScopedValueSetter<bool> settingChild (resizingChild, true);
            editor->setScaleFactor (scale);
        }

        fitToEditor();
    }

    /** The closest area of ours to `logicalArea` whose editor area the editor's limits
        take: `logicalArea` itself when its editor area is within them. */
    juce::Rectangle<int> constrain (juce::Rectangle<int> logicalArea) const
    {
        if (fitsEditor (logicalArea))
            return logicalArea;

        auto editorArea = editor->getLocalArea (this, logicalArea).withPosition (0, 0);

        if (auto* constrainer = editor->getConstrainer())
            constrainer->checkBounds (editorArea, editor->getBounds(), {}, false, false, true, true);

        return getLocalArea (editor.get(), editorArea).withPosition (0, 0);
    }

    /** Whether the editor takes the area `logicalArea` of ours gives it as it is. The
        check is made on the editor's side of its host scale, so that no rounding of the
        way back refuses a size the editor takes. */
    bool fitsEditor (juce::Rectangle<int> logicalArea) const
    {
        const auto editorArea = editor->getLocalArea (this, logicalArea).withPosition (0, 0);
        auto checked = editorArea;

        if (auto* constrainer = editor->getConstrainer())
            constrainer->checkBounds (checked, editor->getBounds(), {}, false, false, true, true);

        return checked == editorArea;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
    }

    void resized() override
    {
        if (editor == nullptr || resizingSelf)
            return;

        const juce::ScopedValueSetter<bool> settingChild (resizingChild, true);
        editor->setBounds (editor->getLocalArea (this, getLocalBounds()).withPosition (0, 0));
    }

    // The editor changed its own size: ask the host to follow, or undo the change.
    void childBoundsChanged (juce::Component*) override
    {
        if (editor == nullptr || resizingChild || resizingSelf)
            return;

        const auto wanted = editorAreaInOurCoordinates();

        if (wanted.getWidth() == getWidth() && wanted.getHeight() == getHeight())
            return;

        bool accepted = true;

        if (hostGui != nullptr && hostGui->request_resize != nullptr)
        {
            const juce::ScopedValueSetter<bool> settingSelf (resizingSelf, true);
            accepted = hostGui->request_resize (&host, (uint32_t) toPhysical (wanted.getWidth()),
                                                        (uint32_t) toPhysical (wanted.getHeight()));
        }

        if (accepted)
        {
            fitToEditor();
        }
        else
        {
            const juce::ScopedValueSetter<bool> settingChild (resizingChild, true);
            editor->setBounds (editor->getLocalArea (this, getLocalBounds()).withPosition (0, 0));
        }
    }

private:
    juce::Rectangle<int> editorAreaInOurCoordinates() const
    {
        return getLocalArea (editor.get(), editor->getLocalBounds()).withPosition (0, 0);
    }

    void fitToEditor()
    {
        const juce::ScopedValueSetter<bool> settingSelf (resizingSelf, true);
        setSize (editorAreaInOurCoordinates().getWidth(), editorAreaInOurCoordinates().getHeight());
    }

    const clap_host& host;
    const clap_host_gui* hostGui;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool resizingChild = false, resizingSelf = false;
};

//==============================================================================
ClapEditor::ClapEditor (juce::AudioProcessor& processor, const clap_host& host, const clap_host_gui* hostGui)
    : wrapper (std::make_unique<Wrapper> (processor, host, hostGui))
{
}

ClapEditor::~ClapEditor() = default;

bool ClapEditor::hasEditor() const noexcept
{
    return wrapper->hasEditor();
}

bool ClapEditor::setScale (double scale)
{
    if (! wrapper->hasEditor() || ! isDrawableScale (scale))
        return false;

    wrapper->setEditorScale ((float) scale);
    return true;
}

bool ClapEditor::getSize (uint32_t& width, uint32_t& height) const
{
    if (! wrapper->hasEditor())
        return false;

    width = (uint32_t) toPhysical (wrapper->getWidth());
    height = (uint32_t) toPhysical (wrapper->getHeight());
    return true;
}

bool ClapEditor::canResize() const
{
    return wrapper->hasEditor() && wrapper->getEditor()->isResizable();
}

bool ClapEditor::getResizeHints (clap_gui_resize_hints& hints) const
{
    if (! wrapper->hasEditor())
        return false;

    hints = {};
    hints.can_resize_horizontally = hints.can_resize_vertically = canResize();

    if (auto* constrainer = wrapper->getEditor()->getConstrainer())
    {
        const auto ratio = constrainer->getFixedAspectRatio();

        if (canResize() && ratio > 0.0)
        {
            hints.preserve_aspect_ratio = true;
            hints.aspect_ratio_width = (uint32_t) juce::roundToInt (ratio * 1000.0);
            hints.aspect_ratio_height = 1000;
        }
    }

    return true;
}

bool ClapEditor::adjustSize (uint32_t& width, uint32_t& height) const
{
    if (! canResize())
        return false;

    const auto adjusted = wrapper->constrain ({ juce::jmax (1, toLogical (width)), juce::jmax (1, toLogical (height)) });
    width = (uint32_t) toPhysical (adjusted.getWidth());
    height = (uint32_t) toPhysical (adjusted.getHeight());
    return true;
}

bool ClapEditor::setSize (uint32_t width, uint32_t height)
{
    if (! wrapper->hasEditor())
        return false;

    const auto logicalWidth = toLogical (width), logicalHeight = toLogical (height);

    if (! canResize())
        return logicalWidth == wrapper->getWidth() && logicalHeight == wrapper->getHeight();

    // Only a size the editor takes as it is (one adjust_size gives): for any other the
    // editor would not be the size the host believes it set.
    if (logicalWidth < 1 || logicalHeight < 1 || ! wrapper->fitsEditor ({ logicalWidth, logicalHeight }))
        return false;

    wrapper->setSize (logicalWidth, logicalHeight);
    return true;
}

bool ClapEditor::setParent (clap_xwnd parent)
{
    if (! wrapper->hasEditor() || parent == 0)
        return false;

    wrapper->addToDesktop (0, reinterpret_cast<void*> (static_cast<uintptr_t> (parent)));
    wrapper->setVisible (true);
    return wrapper->isOnDesktop();
}

bool ClapEditor::show()
{
    wrapper->setVisible (true);
    return true;
}

bool ClapEditor::hide()
{
    wrapper->setVisible (false);
    return true;
}
} // namespace pulsotrope::clap
