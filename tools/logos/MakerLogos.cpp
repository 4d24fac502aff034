// Draws the two maker logos that the editor embeds, from vector shapes only (no font):
//
//   pulsotrope_logos <output folder>
//
// writes velmoran_VQ_only_535x535trans.png (the initials mark: a V inside the ring of a Q,
// for the centre panel) and VelmoranLight740x371.png (the mark above the name, light on
// transparent, for the editor). The files in resources/ are this tool's output; run it
// into resources/ after changing a shape. The same build writes the same bytes, which
// the test suite checks against the committed files.
//
// Exits with 1 when a file could not be written.

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
const juce::Colour ringColour { 0xffa0d8d0 };  // the teal of the title's first glyphs
const juce::Colour initialColour { 0xffe8d090 }; // the amber of its last glyphs
const juce::Colour nameColour { 0xffdae6e2 };

/** The outline of a centre line stroked with round joins and ends. */
juce::Path strokeOutline (const juce::Path& centreLine, float width)
{
    juce::Path outline;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, centreLine);
    return outline;
}

void fillMapped (juce::Graphics& g, juce::Path outline, const juce::AffineTransform& toImage, juce::Colour colour)
{
    outline.applyTransform (toImage);
    g.setColour (colour);
    g.fillPath (outline);
}

//==============================================================================
// The initials mark, in design units: a ring with a tail (the Q) and a V whose arms
// start on the ring's upper diagonals and meet at its lowest point, cut off along the
// ring's outer edge.
struct InitialsMark
{
    static constexpr float centre = 500.0f, radius = 360.0f, stroke = 64.0f;

    InitialsMark()
    {
        const auto diagonal = 0.70710678f;

        juce::Path ringLine;
        ringLine.addEllipse (centre - radius, centre - radius, 2.0f * radius, 2.0f * radius);
        ring = strokeOutline (ringLine, stroke);

        juce::Path tailLine;
        tailLine.startNewSubPath (centre + 300.0f * diagonal, centre + 300.0f * diagonal);
        tailLine.lineTo (centre + 575.0f * diagonal, centre + 575.0f * diagonal);
        ring.addPath (strokeOutline (tailLine, stroke));

        const auto armOffset = radius * diagonal;
        juce::Path initialLine;
        initialLine.startNewSubPath (centre - armOffset, centre - armOffset);
        initialLine.lineTo (centre, centre + radius);
        initialLine.lineTo (centre + armOffset, centre - armOffset);
        initial = strokeOutline (initialLine, 1.1f * stroke);

        const auto outer = radius + 0.5f * stroke;
        disc.addEllipse (centre - outer, centre - outer, 2.0f * outer, 2.0f * outer);
    }

    /** Draws the mark as large as fits in the area, centred. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area) const
    {
        const auto toImage = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                 .getTransformToFit (ring.getBounds(), area);
        fillMapped (g, ring, toImage, ringColour);

        const juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (disc, toImage);
        fillMapped (g, initial, toImage, initialColour);
    }

    juce::Path ring, initial, disc;
};

//==============================================================================
// The name in capitals of our own drawing: centre lines on a cap height of 100 units,
// each letter starting at x = 0.
constexpr float capHeight = 100.0f, nameStroke = 14.0f, letterGap = 27.0f;

struct Letter
{
    float width;
    juce::Path centreLine;
};

juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    bool first = true;

    for (auto p : points)
    {
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        first = false;
    }

    return path;
}

Letter letterFor (juce::juce_wchar c)
{
    switch (c)
    {
        case 'V': return { 80.0f, polyline ({ { 0, 0 }, { 40, 100 }, { 80, 0 } }) };
        case 'L': return { 52.0f, polyline ({ { 0, 0 }, { 0, 100 }, { 52, 100 } }) };
        case 'M': return { 88.0f, polyline ({ { 0, 100 }, { 0, 0 }, { 44, 64 }, { 88, 0 }, { 88, 100 } }) };
        case 'N': return { 72.0f, polyline ({ { 0, 100 }, { 0, 0 }, { 72, 100 }, { 72, 0 } }) };
        case 'E':
        {
            auto path = polyline ({ { 56, 0 }, { 0, 0 }, { 0, 100 }, { 56, 100 } });
            path.addPath (polyline ({ { 0, 50 }, { 46, 50 } }));
            return { 56.0f, path };
        }
        case 'A':
        {
            auto path = polyline ({ { 0, 100 }, { 40, 0 }, { 80, 100 } });
            path.addPath (polyline ({ { 14.8f, 63 }, { 65.2f, 63 } }));
            return { 80.0f, path };
        }
        case 'O':
        {
            juce::Path path;
            path.addEllipse (0.0f, 0.0f, 100.0f, 100.0f);
            return { 100.0f, path };
        }
        case 'R':
        {
            juce::Path path;
            path.startNewSubPath (0, 100);
            path.lineTo (0, 0);
            path.lineTo (36, 0);
            path.addCentredArc (36, 27, 27, 27, 0.0f, 0.0f, juce::MathConstants<float>::pi);
            path.lineTo (0, 54);
            path.addPath (polyline ({ { 30, 54 }, { 64, 100 } }));
            return { 64.0f, path };
        }
        default: jassertfalse; return { 0.0f, {} };
    }
}

/** The word's centre lines from x = 0 and its width between the outer centre lines. */
Letter wordFor (const juce::String& word)
{
    Letter result { 0.0f, {} };

    for (auto c : word)
    {
        if (result.width > 0.0f)
            result.width += letterGap;

        const auto letter = letterFor (c);
        result.centreLine.addPath (letter.centreLine, juce::AffineTransform::translation (result.width, 0.0f));
        result.width += letter.width;
    }

    return result;
}

/** Draws the word with its cap height `height` (centre lines), centred on `centreX`, its
    top centre line at `top`. */
void drawName (juce::Graphics& g, const juce::String& word, float centreX, float top, float height)
{
    const auto name = wordFor (word);
    const auto scale = height / capHeight;
    const auto toImage = juce::AffineTransform::scale (scale).translated (centreX - 0.5f * name.width * scale, top);
    fillMapped (g, strokeOutline (name.centreLine, nameStroke), toImage, nameColour);
}

//==============================================================================
juce::Image makeInitialsLogo()
{
    juce::Image image (juce::Image::ARGB, 535, 535, true);
    juce::Graphics g (image);
    InitialsMark().draw (g, juce::Rectangle<float> (535.0f, 535.0f).reduced (22.0f));
    return image;
}

juce::Image makeMakerLogo()
{
    juce::Image image (juce::Image::ARGB, 740, 371, true);
    juce::Graphics g (image);

    InitialsMark().draw (g, { 270.0f, 26.0f, 200.0f, 200.0f });
    drawName (g, "VELMORAN", 370.0f, 262.0f, 72.0f);
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's PNG writer ignores failed writes to its stream, so the file is written in
    // one go and its size checked.
    juce::MemoryOutputStream png;

    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return false;

    return file.replaceWithData (png.getData(), png.getDataSize()) && file.getSize() == (juce::int64) png.getDataSize();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: pulsotrope_logos <output folder>\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const auto written = writePng (makeInitialsLogo(), folder.getChildFile ("velmoran_VQ_only_535x535trans.png"))
                      && writePng (makeMakerLogo(), folder.getChildFile ("VelmoranLight740x371.png"));

    std::cout << (written ? "wrote the logos to " : "could not write the logos to ") << folder.getFullPathName() << "\n";
    return written ? 0 : 1;
}
