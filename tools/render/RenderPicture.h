#pragma once

#include "tools/render/RenderReport.h"

#include <juce_graphics/juce_graphics.h>

namespace pulsotrope::render
{
/** Draws the render's picture: the waveforms of the input (and the sidechain, when there
    is one) and of the output over a common time axis, the blocks in which channel A and
    channel B saw an onset marked over the signal they listen to, the MIDI notes, and the
    echo delay of each channel over time. Without a usable trace the delay panel says
    why there are no marks. Draws only into an image: no display is needed. */
juce::Image drawRenderPicture (const RenderReport& report, int width, int height);

/** The picture draws its text in DejaVu Sans from Debian's fonts-dejavu-core. Call before
    JUCE starts: it limits JUCE's font scan to that font's folder (unless JUCE_FONT_PATH
    is set already), since JUCE otherwise opens every font on the machine, which takes
    seconds on a desktop, before it draws the first letter. */
void useOnlyThePicturesFont();

/** Writes an image as a PNG file, replacing a regular file there (see outputProblem) and
    creating its folder; returns an error message, or an empty string on success. */
juce::String writePng (const juce::File& file, const juce::Image& image);
} // namespace pulsotrope::render
