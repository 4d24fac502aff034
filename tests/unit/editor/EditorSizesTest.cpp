// The editor from its minimum to its maximum size, in SANE and FAFO mode, linked and
// unlinked, as the components lay themselves out and say where they draw their texts:
// every row label and caption fits its box in a font no smaller than the legible floor,
// no text runs into another text or a control, each link button lies inside its row, and
// the A/B pairs of neighbouring rows keep a visible gap. At the default size every text
// keeps the design's size.

#include "tests/helpers/ChannelsApart.h"
#include "tests/unit/editor/EditorFixture.h"
#include "ui/controls/CurveCircle.h"
#include "ui/controls/OutFilterPlot.h"
#include "ui/controls/RowGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace pulsotrope::testing;

namespace
{
struct Mode
{
    const char* name;
    bool fafo, unlinked;
};

const Mode modes[] = {
    { "SANE, linked", false, false },
    { "SANE, unlinked", false, true },
    { "FAFO, linked", true, false },
    { "FAFO, unlinked", true, true },
};

// The minimum, the maximum, the default and sizes between them, some of them out of the
// default's proportions.
const juce::Point<int> sizes[] = {
    { 900, 574 },   { 960, 612 },   { 1000, 640 },  { 1127, 724 },  { 1240, 800 },  { 1340, 875 },
    { 1500, 960 },  { 2000, 1250 }, { 2800, 1640 }, { 1000, 574 },  { 900, 640 },   { 1340, 800 },
    { 1200, 875 },  { 2000, 1640 }, { 2800, 1400 },
};

/** An editor opened on its own processor in one of the modes, as a host opens it. */
struct OpenEditor
{
    explicit OpenEditor (const Mode& mode)
    {
        if (mode.unlinked)
            setChannelsApart (f.processor);

        if (mode.fafo)
            setPlain (f.processor, PulsotropeProcessor::PID_FAFO_MODE, 1.0f);

        f.open();

        // What the double click on "Link All" does: the links that live only in the
        // editor come off too.
        if (mode.unlinked)
        {
            f.editor->linkAllLogic.unlinkEverything();
            letEverythingArrive();
        }
    }

    PulsotropeEditor& editor() { return *f.editor; }

    EditorFixture f;
};

/** Runs the check on an editor in each mode at each size. */
void forEveryModeAndSize (const std::function<void (PulsotropeEditor&, const juce::String& where)>& check)
{
    for (const auto& mode : modes)
    {
        OpenEditor open (mode);

        for (const auto& size : sizes)
        {
            open.editor().setSize (size.x, size.y);
            check (open.editor(), juce::String (mode.name) + " at " + juce::String (size.x) + " x " + juce::String (size.y));
        }
    }
}

/** A line of text as its component draws it, in the panel's coordinates. */
struct PlacedText
{
    juce::String what;
    FittedText text;
    juce::Point<int> origin; // of the component that draws it, in the panel
    float maxWidth;          // what the text must fit in
    float designHeight;      // the font height the design gives it

    juce::Rectangle<float> ink() const { return text.inkBounds().translated ((float) origin.x, (float) origin.y); }
};

bool showing (const juce::Component& c, const juce::Component& panel)
{
    for (auto* p = &c; p != &panel && p != nullptr; p = p->getParentComponent())
        if (! p->isVisible())
            return false;

    return true;
}

/** The font height the design gives a panel caption: the fraction grids' captions are
    15.8 px high, the others 17.4 px. */
float captionDesignHeight (const juce::String& text)
{
    return text == "prime" || text == "numerator" || text == "denominator" ? 15.8f : 17.4f;
}

/** Every text the panel and its rows, grid and filter plot draw. */
std::vector<PlacedText> textsOf (juce::Component& panel, const std::vector<FittedText>& captions)
{
    std::vector<PlacedText> texts;

    for (const auto& caption : captions)
        texts.push_back ({ "caption \"" + caption.text + "\"", caption, {}, (float) caption.box.getWidth(),
                           captionDesignHeight (caption.text) });

    for (auto* child : panel.getChildren())
    {
        if (! showing (*child, panel))
            continue;

        const auto origin = child->getPosition();
        const auto addLabel = [&] (const juce::String& label, const FittedText& text)
        {
            texts.push_back ({ "label \"" + label + "\"", text, origin, (float) text.box.getWidth(), RowGrid::labelFontHeight });
        };

        if (auto* row = dynamic_cast<StereoSliderRow*> (child))
            addLabel (row->label, row->labelText());
        else if (auto* range = dynamic_cast<DualHandleFilterRow*> (child))
            addLabel (range->label, range->labelText());

        if (auto* grid = dynamic_cast<SlewThrowGrid*> (child))
        {
            for (int column = 0; column < SlewThrowGrid::numColumns; ++column)
            {
                const auto caption = grid->captionText (column);
                texts.push_back ({ "grid caption \"" + caption.text + "\"", caption, origin,
                                   (float) caption.box.getWidth() - 4.0f, 14.79f });
            }
        }

        if (auto* filter = dynamic_cast<OutFilterRow*> (child))
        {
            const auto labels = OutFilterPlot::axisLabels (OutFilterGeometry (filter->getWidth(), filter->getHeight()));
            std::vector<FittedText> axis (labels.frequencies.begin(), labels.frequencies.end());
            axis.insert (axis.end(), labels.levels.begin(), labels.levels.end());

            for (const auto& label : axis)
                texts.push_back ({ "plot label \"" + label.text + "\"", label, origin, (float) label.box.getWidth(), 9.57f });
        }
    }

    return texts;
}

std::vector<PlacedText> textsOf (LeftPanel& panel)
{
    std::vector<FittedText> captions;

    for (const auto& caption : panel.captions())
        captions.push_back (caption.text);

    return textsOf (panel, captions);
}

std::vector<PlacedText> textsOf (RightPanel& panel)
{
    return textsOf (panel, panel.captions());
}

/** The controls no text may run into: every visible button and curve circle, by name. */
std::vector<std::pair<juce::String, juce::Rectangle<int>>> controlsOf (juce::Component& panel)
{
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> controls;

    std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;

            const auto bounds = panel.getLocalArea (&parent, child->getBounds());

            if (auto* button = dynamic_cast<juce::Button*> (child))
                controls.push_back ({ "button \"" + button->getButtonText() + "\"", bounds });
            else if (dynamic_cast<CurveCircle*> (child) != nullptr)
                controls.push_back ({ "a curve circle", bounds });
            else
                collect (*child);
        }
    };

    collect (panel);
    return controls;
}

void expectTextsFitAndKeepApart (juce::Component& panel, const std::vector<PlacedText>& texts, const juce::String& where)
{
    const auto controls = controlsOf (panel);

    for (size_t i = 0; i < texts.size(); ++i)
    {
        const auto& t = texts[i];
        SCOPED_TRACE (where + ", " + t.what);
        const auto ink = t.ink();

        // It fits its box, in a font no larger than the design's and no smaller than the
        // legible floor (the plot's 9.57 px labels keep their size).
        EXPECT_LE (t.text.width(), t.maxWidth);
        EXPECT_GE (t.text.font.getHeight(), juce::jmin (FittedText::legibleFloor, t.designHeight));
        EXPECT_LE (t.text.font.getHeight(), t.designHeight);

        // It stays inside the panel.
        EXPECT_GE (ink.getX(), 0.0f);
        EXPECT_LE (ink.getRight(), (float) panel.getWidth());
        EXPECT_GE (ink.getY(), 0.0f);
        EXPECT_LE (ink.getBottom(), (float) panel.getHeight());

        // At least a pixel away from every other text.
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE (ink.expanded (0.5f).intersects (texts[j].ink().expanded (0.5f))) << "runs into " << texts[j].what;

        // Clear of every button and curve circle (the grid's captions lie on their cells).
        if (! t.what.startsWith ("grid") && ! t.what.startsWith ("plot"))
        {
            for (const auto& [name, bounds] : controls)
                EXPECT_FALSE (ink.intersects (bounds.toFloat())) << "runs into " << name << " at " << bounds.toString();
        }
    }
}

void expectLinkButtonsInsideTheirRows (juce::Component& panel, const juce::String& where)
{
    for (auto* child : panel.getChildren())
    {
        if (! child->isVisible())
            continue;

        const juce::Button* link = nullptr;

        if (auto* row = dynamic_cast<StereoSliderRow*> (child); row != nullptr && row->hasLink)
            link = &row->linkButton;
        else if (auto* range = dynamic_cast<DualHandleFilterRow*> (child))
            link = &range->linkButton;

        if (link != nullptr)
        {
            EXPECT_TRUE (child->getLocalBounds().contains (link->getBounds()))
                << where << ": " << link->getBounds().toString() << " in " << child->getBounds().toString();
        }
    }
}

/** The longest run of the panel's background colour down the column x between y0 and y1. */
int longestBackgroundRun (const juce::Image& image, int x, int y0, int y1)
{
    const auto background = isColour (juce::Colour (0xff121b20), 4);
    int longest = 0, run = 0;

    for (int y = y0; y < y1; ++y)
    {
        run = background (image.getPixelAt (x, y)) ? run + 1 : 0;
        longest = juce::jmax (longest, run);
    }

    return longest;
}

/** Between the B lane of the upper row and the A lane of the lower, at every column of
    the sliders that no thumb of the two lanes comes near, the background shows for at
    least two pixels. */
void expectVisibleGap (juce::Component& panel, const juce::Image& image, StereoSliderRow& upper,
                       StereoSliderRow& lower, const juce::String& where)
{
    const auto& b = upper.sliderB;
    const auto& a = lower.sliderA;
    const auto top = upper.getY() + b.getBounds().getCentreY();
    const auto bottom = lower.getY() + a.getBounds().getCentreY();
    const auto thumbB = (float) upper.getX() + b.getX() + b.getPositionOfValue (b.getValue());
    const auto thumbA = (float) lower.getX() + a.getX() + a.getPositionOfValue (a.getValue());
    const auto clearance = (float) juce::jmax (b.getHeight(), a.getHeight());
    int columns = 0;

    for (int step = 1; step < 20; ++step)
    {
        const auto x = panel.getLocalPoint (&upper, juce::Point<int> (b.getX() + b.getWidth() * step / 20, 0)).x;

        if (std::abs ((float) x - thumbB) < clearance || std::abs ((float) x - thumbA) < clearance)
            continue;

        ++columns;
        EXPECT_GE (longestBackgroundRun (image, x, top, bottom), 2) << where << ": " << upper.label << " / " << lower.label
                                                                     << " at x " << x;
    }

    EXPECT_GT (columns, 5) << where;
}
} // namespace

//==============================================================================
TEST (EditorSizes, RowLabelsAndCaptionsFitTheirBoxesAndKeepClearOfEachOtherAndOfTheControls)
{
    forEveryModeAndSize ([] (PulsotropeEditor& editor, const juce::String& where)
    {
        expectTextsFitAndKeepApart (editor.leftPanel, textsOf (editor.leftPanel), where + ", onset side");
        expectTextsFitAndKeepApart (editor.rightPanel, textsOf (editor.rightPanel), where + ", echo side");
    });
}

TEST (EditorSizes, KeepEachLinkButtonInsideItsRow)
{
    forEveryModeAndSize ([] (PulsotropeEditor& editor, const juce::String& where)
    {
        expectLinkButtonsInsideTheirRows (editor.leftPanel, where);
        expectLinkButtonsInsideTheirRows (editor.rightPanel, where);

        // The fraction link sits beside channel A's numerators, within their height.
        const auto& link = editor.leftPanel.fracLinkButton.getBounds();
        const auto& numerators = editor.leftPanel.numGridA.getBounds();
        EXPECT_GE (link.getY(), numerators.getY()) << where;
        EXPECT_LE (link.getBottom(), numerators.getBottom()) << where;
    });
}

TEST (EditorSizes, KeepAVisibleGapBetweenTheChannelPairsOfNeighbouringRows)
{
    OpenEditor open (modes[3]);
    auto& editor = open.editor();
    auto& left = editor.leftPanel;
    auto& right = editor.rightPanel;

    // "Dry" and "Wet" follow each other without a gap at the default size, as the
    // design places them; below it they keep one, and above it one that grows with
    // their lanes, two pixels from lanes two pixels higher than the default's.
    const auto defaultDryHeight = right.dryRow.getHeight();
    ASSERT_EQ (editor.getHeight(), PulsotropeEditor::defaultHeight);

    for (const auto& size : sizes)
    {
        editor.setSize (size.x, size.y);
        const auto where = juce::String (size.x) + " x " + juce::String (size.y);
        const auto leftImage = left.createComponentSnapshot (left.getLocalBounds(), true, 1.0f);
        const auto rightImage = right.createComponentSnapshot (right.getLocalBounds(), true, 1.0f);

        expectVisibleGap (left, leftImage, left.sensitivityRow, left.minDelRow, where);

        for (auto [upper, lower] : { std::pair { &right.inRow, &right.feedbackRow }, std::pair { &right.feedbackRow, &right.xFeedbackRow },
                                     std::pair { &right.atkRow, &right.decayRow }, std::pair { &right.panRow, &right.dryRow },
                                     std::pair { &right.dryRow, &right.wetRow } })
        {
            ASSERT_TRUE (upper->sliderB.isVisible() && lower->sliderA.isVisible()) << where << ": " << upper->label;

            if (upper == &right.dryRow && right.dryRow.getHeight() >= defaultDryHeight
                && right.dryRow.getHeight() < defaultDryHeight + 4)
                continue;

            expectVisibleGap (right, rightImage, *upper, *lower, where);
        }
    }
}

TEST (EditorSizes, DrawEveryTextInTheDesignsSizeAndFullSizeLinkButtonsAtTheDefaultSize)
{
    for (const auto& mode : modes)
    {
        OpenEditor open (mode);
        auto& editor = open.editor();
        SCOPED_TRACE (mode.name);

        auto texts = textsOf (editor.leftPanel);
        const auto echoSide = textsOf (editor.rightPanel);
        texts.insert (texts.end(), echoSide.begin(), echoSide.end());

        for (const auto& t : texts)
            EXPECT_EQ (t.text.font.getHeight(), t.designHeight) << t.what;

        for (auto* panel : { (juce::Component*) &editor.leftPanel, (juce::Component*) &editor.rightPanel })
        {
            for (auto* child : panel->getChildren())
            {
                if (auto* row = dynamic_cast<StereoSliderRow*> (child); row != nullptr && row->hasLink)
                {
                    EXPECT_EQ (row->linkButton.getWidth(), RowGrid::linkButtonSize) << row->label;
                }
            }
        }

        EXPECT_EQ (editor.leftPanel.fracLinkButton.getWidth(), RowGrid::linkButtonSize);
    }
}
