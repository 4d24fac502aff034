/*
 * Paints a render report into a software image and encodes images as PNG. drawRenderPicture hands
 * the report and the image to a Painter, which splits the image into a header strip and a plot
 * area with margins for labels. The plot holds stacked panels: input waveforms, sidechain
 * waveforms when there are any, output waveforms, then an echo-delay graph that takes the
 * remaining height. Every horizontal position comes from one sample-to-x mapping over the whole
 * render, so waveforms, onset marks, note markers, delay steps and the time grid line up. Text
 * uses one font read from a fixed file once per process, with JUCE's default face as the fallback.
 */
#include "tools/render/RenderPicture.h"

#include "tools/render/OutputFiles.h"

#include <cmath>
#include <cstdlib>

namespace pulsotrope::render
{
namespace
{
namespace colours
{
// Fixed palette shared by every panel; the channel A and B colours serve the onset marks, the
// delay lines and the legend in the header alike.
const juce::Colour background { 0xff14161b };
const juce::Colour panel { 0xff1d2027 };
const juce::Colour grid { 0xff2c313a };
const juce::Colour text { 0xffd8dee9 };
const juce::Colour dimText { 0xff8a93a3 };
const juce::Colour inputWave { 0xff7aa2f7 };
const juce::Colour sidechainWave { 0xffb48ead };
const juce::Colour outputWave { 0xff9ece6a };
const juce::Colour channelA { 0xffff9e3b };
const juce::Colour channelB { 0xff2ac3de };
const juce::Colour midiNote { 0xfff0f0f0 };
} // namespace colours

// fontFolder limits JUCE's font scan in useOnlyThePicturesFont; fontFile is read directly by
// textFont.
const char* const fontFolder = "/usr/share/fonts/truetype/dejavu";
const char* const fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The left margin holds the L/R lane letters and the delay axis numbers, the top one the header,
// and the bottom one the time labels under the plot.
constexpr int marginLeft = 64, marginRight = 20, marginTop = 58, marginBottom = 34, panelGap = 12;

/** DejaVu Sans, read from its file so that text looks the same on every machine; JUCE's
    default face where it is missing. */
juce::Font textFont (float height)
{
    // The face is loaded once, on the first call, and reused for every label; a missing or empty
    // file leaves a null pointer, and the return below then falls back to the default face.
    static const juce::Typeface::Ptr dejaVu = []
    {
        juce::MemoryBlock data;

        if (juce::File (fontFile).loadFileAsData (data) && data.getSize() > 0)
            return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

        return juce::Typeface::Ptr();
    }();

    return dejaVu != nullptr ? juce::Font (dejaVu).withHeight (height) : juce::Font (height);
}

/** A step from 1, 2, 5 times a power of ten that splits `span` into about `parts` parts. */
double niceStep (double span, int parts)
{
    // Example: a 10 s span in 12 parts gives raw 0.833 and power 0.1; none of 0.1, 0.2 and 0.5
    // reaches 0.833, so the step is 1.0. A 1100 ms span in 4 parts gives raw 275, power 100 and
    // step 500. The jmax keeps zero or negative parts from dividing by zero; span must be
    // positive, which both callers here ensure.
    const auto raw = span / juce::jmax (1, parts);
    const auto power = std::pow (10.0, std::floor (std::log10 (raw)));

    for (auto factor : { 1.0, 2.0, 5.0 })
        if (factor * power >= raw)
            return factor * power;

    return 10.0 * power;
}

juce::String trimmedNumber (double value)
{
    // Whole numbers print without a decimal point (3 gives "3"); others keep up to three decimals
    // with trailing zeros dropped, so 2.5 prints as "2.5" and not "2.500".
    if (std::abs (value - std::round (value)) < 1.0e-9)
        return juce::String ((juce::int64) std::round (value));

    return juce::String (value, 3).trimCharactersAtEnd ("0");
}

class Painter
{
public:
    Painter (const RenderReport& reportIn, juce::Image& image)
        : report (reportIn), g (image), bounds (image.getBounds())
    {
        // plot is the area shared by all panels and the time axis; the margins around it are left
        // for the header and the labels.
        plot = bounds.withTrimmedLeft (marginLeft).withTrimmedRight (marginRight)
                     .withTrimmedTop (marginTop).withTrimmedBottom (marginBottom);
    }

    void paint()
    {
        g.fillAll (colours::background);
        paintHeader();

        const auto hasSidechain = report.sidechain.getNumChannels() > 0;
        const auto numWavePanels = hasSidechain ? 3 : 2;
        // The two or three waveform panels share 68% of the height left after the gaps, and the
        // delay graph gets the rest. Example at 900 px: plot is 808 px; with a sidechain, (808 -
        // 36) * 0.68 / 3 gives 174 px per waveform, which leaves 250 px for the delay graph.
        const auto available = plot.getHeight() - panelGap * numWavePanels;
        const auto waveHeight = (int) (available * 0.68 / numWavePanels);

        auto area = plot;
        const auto inputArea = area.removeFromTop (waveHeight);
        area.removeFromTop (panelGap);
        juce::Rectangle<int> sidechainArea;

        if (hasSidechain)
        {
            sidechainArea = area.removeFromTop (waveHeight);
            area.removeFromTop (panelGap);
        }

        const auto outputArea = area.removeFromTop (waveHeight);
        area.removeFromTop (panelGap);
        const auto delayArea = area;

        // The grid goes down first, so the translucent panel fills and the waveforms sit over its
        // lines.
        paintTimeGrid (plot);

        paintWaves (inputArea, report.input, colours::inputWave, "Input");

        if (hasSidechain)
            paintWaves (sidechainArea, report.sidechain, colours::sidechainWave, "Sidechain");

        paintWaves (outputArea, report.output, colours::outputWave, "Output");
        // Onset marks go over the signal the detectors listened to: the sidechain panel only when
        // the report says so and that panel exists, otherwise the input panel.
        paintOnsets (report.onsetsFromSidechain && hasSidechain ? sidechainArea : inputArea);
        paintNotes (inputArea);
        paintDelays (delayArea);
        paintTimeAxis();
    }

private:
    float xForSample (double sample) const
    {
        // Maps a sample index across the full plot width, so 0 lands on the left edge and
        // numSamples on the right; the jmax keeps an empty render from dividing by zero.
        return (float) plot.getX() + (float) (sample / juce::jmax (1, report.numSamples()) * plot.getWidth());
    }

    void label (const juce::String& text, juce::Rectangle<int> area, juce::Colour colour, float height,
                juce::Justification justification = juce::Justification::centredLeft)
    {
        g.setColour (colour);
        g.setFont (textFont (height));
        // The final true lets drawText shorten text that does not fit with an ellipsis, which
        // keeps a long parameter list from running into the legend.
        g.drawText (text, area, justification, true);
    }

    void paintHeader()
    {
        // The header fills the top margin, inset 6 px vertically, and starts at marginLeft so it
        // lines up with the plot; the title takes the first 24 px, and the facts and the legend
        // share the row below.
        auto header = bounds.withHeight (marginTop).reduced (marginRight, 6).withTrimmedLeft (marginLeft - marginRight);
        label ("Pulsotrope render: " + report.inputDescription, header.removeFromTop (24), colours::text, 18.0f);

        juce::StringArray facts { trimmedNumber (report.sampleRate) + " Hz", "block " + juce::String (report.blockSize),
                                  juce::String (report.seconds(), 2) + " s", "onset source " + report.onsetSource };

        for (const auto& setting : report.parameters)
            facts.add (setting.identifier + "=" + setting.typed);

        // The legend takes the right 360 px as three 120 px entries, each a 14 px swatch column, a
        // 6 px gap and the name; the facts get the width left of it.
        auto legend = header.removeFromRight (360);
        label (facts.joinIntoString ("  |  "), header, colours::dimText, 13.0f);

        const std::pair<juce::Colour, const char*> entries[] = { { colours::channelA, "channel A" },
                                                                 { colours::channelB, "channel B" },
                                                                 { colours::midiNote, "MIDI note" } };

        for (const auto& [colour, name] : entries)
        {
            auto entry = legend.removeFromLeft (120);
            g.setColour (colour);
            g.fillRect (entry.removeFromLeft (14).withSizeKeepingCentre (10, 10));
            entry.removeFromLeft (6);
            label (name, entry, colours::dimText, 13.0f);
        }
    }

    void paintTimeGrid (juce::Rectangle<int> area)
    {
        g.setColour (colours::grid);

        // One vertical line per timeStep from 0 s to the render's length, spanning the whole plot
        // height so that it crosses every panel.
        for (double t = 0.0; t <= report.seconds(); t += timeStep())
            g.drawVerticalLine ((int) xForSample (t * report.sampleRate), (float) area.getY(), (float) area.getBottom());
    }

    void paintTimeAxis()
    {
        // Labels sit under the plot, 80 px wide and centred on their grid line; the small
        // tolerance keeps rounding from dropping the label at the very end of the render.
        for (double t = 0.0; t <= report.seconds() + 1.0e-9; t += timeStep())
        {
            const auto x = (int) xForSample (t * report.sampleRate);
            label (trimmedNumber (t) + " s", { x - 40, plot.getBottom() + 6, 80, 18 }, colours::dimText, 13.0f,
                   juce::Justification::centred);
        }
    }

    double timeStep() const
    {
        // Grid and labels ask for the same step, about 12 divisions; the 1 ms floor keeps niceStep
        // away from a zero span on an empty render.
        return niceStep (juce::jmax (report.seconds(), 1.0e-3), 12);
    }

    void paintPanel (juce::Rectangle<int> area, const juce::String& title)
    {
        g.setColour (colours::panel.withAlpha (0.55f));
        g.fillRect (area);
        label (title, area.withHeight (18).translated (6, 2), colours::text, 13.0f);
    }

    void paintWaves (juce::Rectangle<int> area, const juce::AudioBuffer<float>& audio, juce::Colour colour,
                     const juce::String& title)
    {
        paintPanel (area, title);

        // Each waveform panel is split into two equal lanes, the upper for channel 0 (L) and the
        // lower for channel 1 (R), each with a centre line at zero and its letter in the left
        // margin.
        auto lanes = area;
        const auto top = lanes.removeFromTop (area.getHeight() / 2);
        const juce::Rectangle<int> laneAreas[] = { top, lanes };
        const char* const laneNames[] = { "L", "R" };

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto lane = laneAreas[ch].reduced (0, 3);
            const auto centre = (float) lane.getCentreY();
            const auto halfHeight = (float) lane.getHeight() * 0.5f;

            g.setColour (colours::grid);
            g.drawHorizontalLine ((int) centre, (float) lane.getX(), (float) lane.getRight());
            label (laneNames[ch], { area.getX() - 26, lane.getY(), 20, lane.getHeight() }, colours::dimText, 13.0f,
                   juce::Justification::centredRight);

            g.setColour (colour);
            const auto* samples = audio.getReadPointer (ch);
            // Each pixel column covers perPixel samples and is drawn as a vertical line from the
            // lowest to the highest sample in that range; 480000 samples over a 1516 px lane give
            // about 316.6 samples per column.
            const auto perPixel = (double) audio.getNumSamples() / lane.getWidth();

            for (int x = 0; x < lane.getWidth(); ++x)
            {
                const auto first = (int) (x * perPixel);
                // The +1 reaches the next column's first sample so that neighbouring columns join,
                // and jmax (first + 1, ...) keeps at least one sample per column when there are
                // fewer samples than pixels.
                const auto last = juce::jmax (first + 1, juce::jmin (audio.getNumSamples(), (int) ((x + 1) * perPixel) + 1));
                auto low = 0.0f, high = 0.0f;
                bool any = false;

                // NaN and infinite samples are skipped, and a column holding only such samples
                // stays blank.
                for (int i = first; i < last && i < audio.getNumSamples(); ++i)
                    if (std::isfinite (samples[i]))
                    {
                        low = any ? juce::jmin (low, samples[i]) : samples[i];
                        high = any ? juce::jmax (high, samples[i]) : samples[i];
                        any = true;
                    }

                if (! any)
                    continue;

                // Peaks are clamped to ±1 so that louder audio stops at the lane edge, and the
                // line is at least 1 px tall so that silence still shows as a trace along the
                // centre.
                const auto yTop = centre - juce::jlimit (-1.0f, 1.0f, high) * halfHeight;
                const auto yBottom = centre - juce::jlimit (-1.0f, 1.0f, low) * halfHeight;
                g.drawVerticalLine (lane.getX() + x, yTop, juce::jmax (yTop + 1.0f, yBottom));
            }
        }
    }

    /** Marks each block in which a channel saw an onset, A over the left lane and B over
        the right, since A listens to the left (or mid) signal and B to the right (or side). */
    void paintOnsets (juce::Rectangle<int> area)
    {
        // Without a usable trace there is nothing to mark; the delay panel shows the reason
        // instead.
        if (! report.trace.usable())
            return;

        auto lanes = area;
        const auto laneA = lanes.removeFromTop (area.getHeight() / 2);
        const std::pair<EchoChannel, juce::Rectangle<int>> channels[] = { { EchoChannel::A, laneA },
                                                                          { EchoChannel::B, lanes } };

        for (const auto& [channel, lane] : channels)
        {
            g.setColour (channel == EchoChannel::A ? colours::channelA : colours::channelB);
            // Counters are compared row to row: a row gets a mark, at the centre of its block,
            // when its count rises above the row before. Starting from 0 means a first row with a
            // nonzero count is marked too.
            int previous = 0;

            for (const auto& row : report.trace.rows)
            {
                if (onsetCount (row, channel) > previous)
                {
                    const auto x = xForSample (row.start + row.length * 0.5);
                    g.drawLine (x, (float) lane.getY() + 2.0f, x, (float) lane.getBottom() - 2.0f, 1.5f);
                }

                previous = onsetCount (row, channel);
            }
        }
    }

    void paintNotes (juce::Rectangle<int> area)
    {
        g.setColour (colours::midiNote);

        for (auto position : report.notePositions)
        {
            const auto x = xForSample (position);
            juce::Path triangle;
            // A downward-pointing triangle, 10 px wide and 8 px tall, hangs from the top edge of
            // the panel at each note's sample position.
            triangle.addTriangle (x - 5.0f, (float) area.getY(), x + 5.0f, (float) area.getY(), x, (float) area.getY() + 8.0f);
            g.fillPath (triangle);
        }
    }

    void paintDelays (juce::Rectangle<int> area)
    {
        paintPanel (area, "Echo delay");

        if (! report.trace.usable())
        {
            label ("no onset/delay marks: " + report.trace.problem, area.reduced (20), colours::dimText, 15.0f,
                   juce::Justification::centred);
            return;
        }

        auto highest = 0.0f;

        for (const auto& row : report.trace.rows)
            highest = juce::jmax (highest, row.delayMsA, row.delayMsB);

        const auto graph = area.withTrimmedTop (22).withTrimmedBottom (6);
        // Leaves 10% headroom above the largest delay; with no delay at all the axis still runs to
        // 1000 ms, so the empty graph keeps a scale. Example: a highest of 1000 ms gives a top of
        // 1100 and grid lines every 500 ms.
        const auto top = highest > 0.0f ? highest * 1.1 : 1000.0;
        const auto step = niceStep (top, 4);
        const auto yFor = [&] (double ms) { return (float) graph.getBottom() - (float) (ms / top * graph.getHeight()); };

        for (double ms = 0.0; ms <= top; ms += step)
        {
            g.setColour (colours::grid);
            g.drawHorizontalLine ((int) yFor (ms), (float) graph.getX(), (float) graph.getRight());
            // Axis numbers go in the left margin, right-aligned and ending 6 px short of the
            // panel.
            label (trimmedNumber (ms), { area.getX() - marginLeft, (int) yFor (ms) - 9, marginLeft - 6, 18 },
                   colours::dimText, 12.0f, juce::Justification::centredRight);
        }

        label ("ms", { area.getX() - marginLeft, graph.getY() - 20, marginLeft - 6, 18 }, colours::dimText, 12.0f,
               juce::Justification::centredRight);

        // Checked only after the axis is drawn, so the empty graph still shows its scale.
        if (highest <= 0.0f)
        {
            label ("no echo delay published yet (0 ms in every block)", graph, colours::dimText, 15.0f,
                   juce::Justification::centred);
            return;
        }

        for (auto channel : { EchoChannel::A, EchoChannel::B })
        {
            juce::Path line;
            bool drawing = false;

            for (const auto& row : report.trace.rows)
            {
                const auto delay = delayMs (row, channel);

                // Rows without a delay break the line, so stretches where a channel has published
                // nothing stay as gaps.
                if (delay <= 0.0f)
                {
                    drawing = false;
                    continue;
                }

                // Each row becomes a horizontal segment across its block; joining the previous
                // segment's end to this one's start at the new height gives a step shape.
                const auto x0 = xForSample (row.start), x1 = xForSample (row.start + row.length);

                if (drawing)
                    line.lineTo (x0, yFor (delay));
                else
                    line.startNewSubPath (x0, yFor (delay));

                line.lineTo (x1, yFor (delay));
                drawing = true;
            }

            g.setColour (channel == EchoChannel::A ? colours::channelA : colours::channelB);
            g.strokePath (line, juce::PathStrokeType (2.0f));
        }
    }

    const RenderReport& report;
    juce::Graphics g;
    juce::Rectangle<int> bounds, plot;
};
} // namespace

// The folder is offered only when the font file is there; otherwise JUCE keeps its usual scan and
// textFont falls back to the default face.
void useOnlyThePicturesFont()
{
    if (juce::File (fontFile).existsAsFile())
        ::setenv ("JUCE_FONT_PATH", fontFolder, 0);
}

juce::Image drawRenderPicture (const RenderReport& report, int width, int height)
{
    // The image starts transparent and uses JUCE's software renderer. The Painter is a temporary,
    // so it and its Graphics are destroyed at the end of the next statement, before the image is
    // returned.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    Painter (report, image).paint();
    return image;
}

juce::String writePng (const juce::File& file, const juce::Image& image)
{
    // Encoded in memory first: JUCE's PNG writer ignores failed writes to its stream.
    juce::MemoryOutputStream encoded;

    if (! juce::PNGImageFormat().writeImageToStream (image, encoded))
        return "cannot write " + file.getFullPathName() + ": the PNG encoder failed";

    return writeWholeFile (file, encoded.getMemoryBlock());
}
} // namespace pulsotrope::render
