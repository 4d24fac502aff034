#pragma once

#include "clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace pulsotrope::clap
{
/** The processor's editor embedded in a host's X11 window, with the sizing, scaling and
    resizing the CLAP gui extension asks for. Sizes cross the interface in physical
    pixels. Main thread only. */
class ClapEditor
{
public:
    ClapEditor (juce::AudioProcessor&, const clap_host&, const clap_host_gui*);
    ~ClapEditor();

    /** False when the processor gave no editor. */
    bool hasEditor() const noexcept;

    /** The host scales the editor is drawn at. Far beyond them its scaled image outgrows
        what JUCE's graphics and the X server can take (at 1000 the paint crashes, at 100
        the window's size no longer fits the interface's numbers); the range holds for any
        content of the editor. */
    static constexpr double minScale = 0.5, maxScale = 4.0;

    /** Whether `scale` lies in minScale to maxScale; NaN and infinities do not. */
    static bool isDrawableScale (double scale) noexcept { return scale >= minScale && scale <= maxScale; }

    /** False, changing nothing, for a scale the editor is not drawn at. */
    bool setScale (double scale);
    bool getSize (uint32_t& width, uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap_gui_resize_hints&) const;
    /** The closest size the editor takes (its size limits, at the host's scale). */
    bool adjustSize (uint32_t& width, uint32_t& height) const;
    /** Takes only a size the editor takes as it is, as adjustSize gives one; false,
        changing nothing, for any other. */
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (clap_xwnd parent);
    bool show();
    bool hide();

private:
    class Wrapper;
    std::unique_ptr<Wrapper> wrapper;

    JUCE_DECLARE_NON_COPYABLE (ClapEditor)
};
} // namespace pulsotrope::clap
