// The onset-side panel on a real processor: its layout at the editor's sizes, the SANE
// and FAFO sets, the source rule, the stored links in both directions, the fraction
// link, the pulsing "SC Mon", and that neither building it nor a replacement of the whole
// state changes a value.

#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/ProcessorState.h"
#include "tests/unit/controls/ParameterActivity.h"
#include "ui/editor/LeftPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>

using namespace pulsotrope::testing;

namespace
{
using P = PulsotropeProcessor;

// The panel's background, compared with a tolerance of 2 in the paint test.
const juce::Colour panelColour { 0xff121b20 };
// The SC Mon button's on-colour while the monitor is off. It is also the pulse's colour at whole
// seconds, as in the 0.0 and 3.0 cases of the pulse test.
const juce::Colour scMonOffColour { 0xffff1f1f };

/** Lets every delivery arrive: posted ones and those the 33 ms timers pick up. */
void letEverythingArrive()
{
    // The first pass drains messages already posted. The 120 ms wait covers more than three 33 ms
    // ticks, and the last pass drains whatever those ticks posted.
    runMessageLoop();
    runMessageLoopFor (120);
    runMessageLoop();
}

void onAnotherThread (const std::function<void()>& work)
{
    // Joining before returning makes the write come from a thread other than the message thread,
    // yet have finished when the test goes on.
    std::thread thread (work);
    thread.join();
}

void click (juce::Button& button)
{
    // triggerClick only posts the click, so the message loop has to run before its effects can be
    // checked.
    button.triggerClick();
    runMessageLoop();
}

/** A look-and-feel installed as the desktop default, a processor, and (once built) a panel. */
struct PanelFixture
{
    // The default 558 x 727 is the panel's size in the editor at its default 1340 x 875.
    LeftPanel& build (int width = 558, int height = 727)
    {
        panel = std::make_unique<LeftPanel> (fixture.processor);
        panel->setSize (width, height);
        return *panel;
    }

    PulsotropeProcessor& processor() { return fixture.processor; }
    float raw (const char* id) const { return fixture.raw (id); }
    void setRaw (const char* id, float value) { fixture.setRaw (id, value); }

    // Members are built in declaration order and destroyed in reverse. The look-and-feel therefore
    // outlives the processor and the panel, and the panel, which refers to the processor, goes
    // first.
    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    std::unique_ptr<LeftPanel> panel;
};

/** The pairs the panel links, with their stored link (null: the editor's own). */
struct LinkedPair
{
    // Null for Min Del, whose link lives only in the editor.
    const char* link;
    std::vector<std::pair<const char*, const char*>> channels;
    float valueA, valueB; // plain values that make the channels differ
};

const std::vector<LinkedPair>& linkedPairs()
{
    // Built once, on the first call. The fraction values 3 and 9 are grid indices. For the filter
    // pair, setChannelsApart scales the low-pass values.
    static const std::vector<LinkedPair> pairs {
        { P::PID_SC_GAIN_LINK, { { P::PID_SC_GAIN_A, P::PID_SC_GAIN_B } }, 0.5f, 1.5f },
        { P::PID_SC_FILTER_LINK, { { P::PID_SC_HP_A, P::PID_SC_HP_B }, { P::PID_SC_LP_A, P::PID_SC_LP_B } }, 150.0f, 400.0f },
        { P::PID_SENSITIVITY_LINK, { { P::PID_SENSITIVITY_A, P::PID_SENSITIVITY_B } }, 4.0f, 13.0f },
        { P::PID_FRAC_LINK, { { P::PID_NUM_INDEX, P::PID_NUM_INDEX_B }, { P::PID_DEN_INDEX, P::PID_DEN_INDEX_B } }, 3.0f, 9.0f },
        { nullptr, { { P::PID_MIN_DEL_A, P::PID_MIN_DEL_B } }, 12.5f, 60.0f },
    };
    return pairs;
}

/** Gives A and B of the pair different values (the range rows' low-pass above their
    high-pass). */
void setChannelsApart (PulsotropeProcessor& processor, const LinkedPair& pair)
{
    for (const auto& [a, b] : pair.channels)
    {
        // For the filter pair this gives high-pass 150 and 400 and low-pass 3000 and 8000, so each
        // low-pass lies above its high-pass.
        const auto lowPass = juce::String (a).startsWith ("scLp");
        setPlain (processor, a, lowPass ? pair.valueA * 20.0f : pair.valueA);
        setPlain (processor, b, lowPass ? pair.valueB * 20.0f : pair.valueB);
    }
}

/** The channels apart and the stored link set. */
void makeDiffer (PulsotropeProcessor& processor, const LinkedPair& pair, bool linkOn)
{
    setChannelsApart (processor, pair);

    // Min Del has nothing stored, so only its channels change.
    if (pair.link != nullptr)
        setPlain (processor, pair.link, linkOn ? 1.0f : 0.0f);
}

void makeEveryPairDiffer (PulsotropeProcessor& processor, bool linksOn)
{
    for (const auto& pair : linkedPairs())
        makeDiffer (processor, pair, linksOn);
}

bool pairAgrees (PulsotropeProcessor& processor, const LinkedPair& pair)
{
    // The pair disagrees if any channel pair differs by more than the A parameter's tolerance. A
    // pair with two rows, such as the filter pair, needs both rows to match.
    for (const auto& [a, b] : pair.channels)
        if (std::abs (plain (processor, a) - plain (processor, b)) > tolerance (processor, a))
            return false;

    return true;
}

/** How the panel shows a pair: its link state, whether channel B's controls are shown,
    and its link toggle. */
struct PairControls
{
    bool linked, bShown;
    juce::Button& linkButton;
};

PairControls controlsOf (LeftPanel& panel, const LinkedPair& pair)
{
    // Picks the row by the link id; a null link ends at the Min Del row.
    const juce::String link (pair.link != nullptr ? pair.link : "");
    // Works on any row type that has linked, sliderB and linkButton. B counts as shown when its
    // slider is visible.
    const auto ofRow = [] (auto& row) { return PairControls { row.linked, row.sliderB.isVisible(), row.linkButton }; };

    if (link == P::PID_SC_GAIN_LINK)
        return ofRow (panel.scInRow);
    if (link == P::PID_SC_FILTER_LINK)
        return ofRow (panel.scFilterRow);
    if (link == P::PID_SENSITIVITY_LINK)
        return ofRow (panel.sensitivityRow);
    // The fraction pair has no row of its own. Its B counts as shown only when both B grids are
    // visible.
    if (link == P::PID_FRAC_LINK)
        return { panel.fracLinked, panel.numGridB.isVisible() && panel.denGridB.isVisible(), panel.fracLinkButton };
    return ofRow (panel.minDelRow);
}

bool shownLinked (LeftPanel& panel, const LinkedPair& pair) { return controlsOf (panel, pair).linked; }
bool bShown (LeftPanel& panel, const LinkedPair& pair)      { return controlsOf (panel, pair).bShown; }
juce::Button& linkButtonOf (LeftPanel& panel, const LinkedPair& pair) { return controlsOf (panel, pair).linkButton; }

/** Every value exactly as expected. */
void expectValues (PulsotropeProcessor& processor, const std::map<juce::String, float>& expected, const juce::String& what)
{
    // Compares exactly, not within a tolerance. map::at throws if a parameter id is missing from
    // the expected set.
    for (const auto& [id, value] : allValues (processor))
        EXPECT_EQ (value, expected.at (id)) << what << ": " << id;
}

/** Builds a panel on the state, paints and ticks it as an open editor does, and
    returns what it wrote. */
struct BuildResult
{
    int writes = 0, gestures = 0;
    size_t undoSteps = 0;
};

BuildResult buildAndShow (PanelFixture& f)
{
    // Created before the panel, so writes made while the panel is built are counted too.
    ParameterActivity activity (f.processor());
    auto& panel = f.build();

    // Shows SANE and then FAFO mode, painting, ticking and delivering each time, as an open editor
    // would before the values are read.
    for (const auto fafo : { false, true })
    {
        panel.showFafoControls (fafo);
        paintToImage (panel);
        panel.timerCallback();
        letEverythingArrive();
    }

    return { activity.totalWrites(), activity.gesturesBegun, f.processor().undoStack.size() };
}

bool bright (juce::Colour c)
{
    // Anything above half brightness counts as drawn text or line against the dark background.
    return c.getBrightness() > 0.5f;
}

int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, bright, area);
}

LEDComponent& lightOf (LeftPanel& panel, int channel)
{
    // Casts to a reference, so std::bad_cast is thrown if the chosen light is not an LEDComponent.
    return dynamic_cast<LEDComponent&> (channel == 0 ? *panel.scInRow.ledA : *panel.scInRow.ledB);
}
} // namespace

//==============================================================================
TEST (LeftPanel, LaysItsChildrenOutInTheDesignSpaceAtTheEditorsSizes)
{
    using R = juce::Rectangle<int>;

    struct Case
    {
        // The expected bounds of each child at one panel size; link is the fraction link button.
        const char* size;
        int width, height;
        R scIn, source, scFilter, sensitivity, minDel, numA, denA, numB, denB, link;
    };

    // The panel's rectangles in the editor at 1340 x 875 (default), 900 x 574 (minimum)
    // and 2800 x 1640 (maximum): 558 x 727, 375 x 470 and 1166 x 1343.
    const Case cases[] = {
        { "default", 558, 727, { 0, 39, 558, 45 }, { 0, 88, 558, 29 }, { 0, 125, 558, 45 }, { 0, 303, 558, 45 },
          { 0, 352, 558, 45 }, { 8, 448, 428, 33 }, { 8, 485, 527, 33 }, { 8, 590, 428, 33 }, { 8, 627, 527, 33 },
          { 524, 450, 28, 28 } },
        { "minimum", 375, 470, { 0, 25, 375, 29 }, { 0, 57, 375, 18 }, { 0, 80, 375, 29 }, { 0, 196, 375, 29 },
          { 0, 227, 375, 29 }, { 5, 290, 288, 21 }, { 5, 314, 354, 21 }, { 5, 381, 288, 21 }, { 5, 405, 354, 21 },
          { 351, 290, 21, 21 } },
        { "maximum", 1166, 1343, { 0, 73, 1166, 83 }, { 0, 164, 1166, 53 }, { 0, 231, 1166, 83 }, { 0, 560, 1166, 83 },
          { 0, 651, 1166, 83 }, { 18, 828, 895, 61 }, { 18, 897, 1102, 61 }, { 18, 1090, 895, 61 },
          { 18, 1158, 1102, 61 }, { 1111, 844, 28, 28 } },
    };

    for (const auto& c : cases)
    {
        PanelFixture f;
        auto& panel = f.build (c.width, c.height);
        // FAFO mode, so every row is shown while its bounds are checked.
        panel.showFafoControls (true);

        EXPECT_EQ (panel.scInRow.getBounds(), c.scIn) << c.size;
        EXPECT_EQ (panel.onsetSourceRow.getBounds(), c.source) << c.size;
        EXPECT_EQ (panel.scFilterRow.getBounds(), c.scFilter) << c.size;
        EXPECT_EQ (panel.sensitivityRow.getBounds(), c.sensitivity) << c.size;
        EXPECT_EQ (panel.minDelRow.getBounds(), c.minDel) << c.size;
        EXPECT_EQ (panel.numGridA.getBounds(), c.numA) << c.size;
        EXPECT_EQ (panel.denGridA.getBounds(), c.denA) << c.size;
        EXPECT_EQ (panel.numGridB.getBounds(), c.numB) << c.size;
        EXPECT_EQ (panel.denGridB.getBounds(), c.denB) << c.size;
        EXPECT_EQ (panel.fracLinkButton.getBounds(), c.link) << c.size;
    }

    // However small the panel, every child keeps a pixel of width and height.
    PanelFixture tiny;
    // A 1 x 1 panel: no child may collapse to zero width or height, and painting it must still
    // complete.
    auto& panel = tiny.build (1, 1);
    panel.showFafoControls (true);

    for (auto* child : panel.getChildren())
    {
        EXPECT_GE (child->getWidth(), 1);
        EXPECT_GE (child->getHeight(), 1);
    }

    paintToImage (panel);
}

TEST (LeftPanel, ShowsTheFafoRowsAndTheirCaptionsOnlyInFafoMode)
{
    PanelFixture f;
    auto& panel = f.build();

    // "20Hz-20kHz" right-aligned under "SC Filter", "SENSOR" above "Sensitivity".
    const juce::Rectangle<int> rangeCaption (250, 171, 267, 13), sensorCaption (16, 282, 150, 20);

    const auto expectMode = [&] (bool fafo)
    {
        EXPECT_EQ (panel.fafoShown, fafo);

        for (auto* row : { (juce::Component*) &panel.scFilterRow, (juce::Component*) &panel.sensitivityRow,
                           (juce::Component*) &panel.minDelRow })
            EXPECT_EQ (row->isVisible(), fafo);

        for (auto* always : { (juce::Component*) &panel.scInRow, (juce::Component*) &panel.onsetSourceRow,
                              (juce::Component*) &panel.numGridA, (juce::Component*) &panel.denGridA,
                              (juce::Component*) &panel.fracLinkButton })
            EXPECT_TRUE (always->isVisible());

        const auto image = paintToImage (panel);
        // More than 40 bright pixels means the caption was painted; none may appear in SANE mode.
        EXPECT_EQ (brightPixels (image, rangeCaption) > 40, fafo);
        EXPECT_EQ (brightPixels (image, sensorCaption) > 40, fafo);
    };

    expectMode (false); // built in SANE mode

    // Switching on, off and on again checks both directions, and that a repeated switch shows the
    // same result.
    for (const auto fafo : { true, false, true })
    {
        panel.showFafoControls (fafo);
        expectMode (fafo);
    }
}

TEST (LeftPanel, PaintsItsTitlesTheDividerAndTheChannelCaptionsOfUnlinkedFractions)
{
    PanelFixture f;
    auto& panel = f.build();
    auto image = paintToImage (panel);

    // The background, its rounded corner (4 x 727 / 802 = 3.6 px), the titles.
    EXPECT_TRUE (closeTo (image.getPixelAt (300, 200), panelColour, 2));
    // The corner pixel keeps a low alpha because the rounded corner leaves it mostly outside the
    // fill.
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 100);
    // On the bottom row, 4 px in from the left lies past the 3.6 px radius, so the pixel is
    // filled.
    EXPECT_TRUE (closeTo (image.getPixelAt (4, 726), panelColour, 2));
    EXPECT_GT (brightPixels (image, { 16, 16, 140, 23 }), 60) << "PULSOT SIDE";
    EXPECT_GT (brightPixels (image, { 16, 425, 140, 23 }), 60) << "FRACTIONS";

    // The divider: 2 px of 0x60000000 from x 120, 396 px wide, at y 413.
    const auto darkened = panelColour.interpolatedWith (juce::Colours::black, (float) 0x60 / 255.0f);
    // The first two checks lie inside the line, at both ends and on both of its rows. The next
    // four sit just above, below, left and right of it.
    EXPECT_TRUE (closeTo (image.getPixelAt (121, 413), darkened, 2));
    EXPECT_TRUE (closeTo (image.getPixelAt (515, 414), darkened, 2));
    EXPECT_TRUE (closeTo (image.getPixelAt (300, 412), panelColour, 2));
    EXPECT_TRUE (closeTo (image.getPixelAt (300, 415), panelColour, 2));
    EXPECT_TRUE (closeTo (image.getPixelAt (119, 413), panelColour, 2));
    EXPECT_TRUE (closeTo (image.getPixelAt (517, 413), panelColour, 2));

    // Linked (the default) shows channel A's grids and captions only: nothing below
    // channel A's "denominator" and first "prime".
    ASSERT_TRUE (panel.fracLinked);
    EXPECT_GT (brightPixels (image, { 173, 429, 106, 19 }), 30) << "numerator";
    EXPECT_GT (brightPixels (image, { 173, 522, 106, 19 }), 30) << "denominator";
    EXPECT_GT (brightPixels (image, { 429, 523, 83, 19 }), 30) << "prime";
    // Everything below channel A's captions stays dark while the fractions are linked: no B grids
    // and no B captions.
    EXPECT_EQ (brightPixels (image, { 0, 545, 558, 182 }), 0);
    EXPECT_EQ (brightPixels (image, { 380, 426, 57, 18 }), 0) << "no Chan A";

    // Unlinking shows channel B and the channel captions.
    click (panel.fracLinkButton);
    ASSERT_FALSE (panel.fracLinked);
    image = paintToImage (panel);

    const std::pair<const char*, juce::Rectangle<int>> unlinkedCaptions[] = {
        { "Chan A", { 380, 426, 57, 18 } },      { "Chan B", { 380, 568, 57, 18 } },
        { "numerator B", { 173, 571, 106, 19 } }, { "denominator B", { 173, 664, 106, 19 } },
        { "prime B", { 429, 664, 83, 19 } },
    };

    for (const auto& [caption, area] : unlinkedCaptions)
        EXPECT_GT (brightPixels (image, area), 30) << caption;
}

//==============================================================================
TEST (LeftPanel, TheSourceDimsItsControlsAndTheUsersMoveAwayFromTheSidechainSwitchesTheMonitorOff)
{
    struct Case
    {
        const char* source;
        int index;
        bool monitorEnabled, scInEnabled;
        float monitorAlpha, scInAlpha, monitorAfter;
    };

    // Each case starts from Ext SC with the monitor on. Moving to Main or MIDI turns the monitor
    // off and dims it to 0.4, and MIDI also dims SC In. Staying on Ext SC keeps both at full
    // strength.
    const Case cases[] = {
        { "Main", 0, false, true, 0.4f, 1.0f, 0.0f },
        { "Ext SC", 1, true, true, 1.0f, 1.0f, 1.0f },
        { "MIDI", 2, false, false, 0.4f, 0.4f, 0.0f },
    };

    for (const auto& c : cases)
    {
        PanelFixture f;
        // Source 1 is Ext SC. With the monitor on, its button starts toggled.
        f.setRaw (P::PID_ONSET_SOURCE, 1.0f);
        f.setRaw (P::PID_SC_MON, 1.0f);

        // A redo step to keep: an edit undone.
        dragTo (f.processor(), P::PID_FEEDBACK_A, 0.3f);
        f.processor().undo();
        auto& panel = f.build();
        letEverythingArrive();
        ASSERT_TRUE (panel.scMonButton->getToggleState());
        const auto undoSteps = f.processor().undoStack.size(), redoSteps = f.processor().redoStack.size();
        ASSERT_EQ (redoSteps, 1u);

        ParameterActivity activity (f.processor());
        auto& row = panel.onsetSourceRow;
        // Index 0 clicks Main, 1 Ext SC and 2 MIDI.
        click (c.index == 0 ? row.mainButton : (c.index == 1 ? row.extScButton : row.midiButton));
        letEverythingArrive();

        EXPECT_FLOAT_EQ (f.raw (P::PID_ONSET_SOURCE), (float) c.index) << c.source;
        // Only a source change made by the user switches the monitor off. Clicking Ext SC again
        // keeps it at 1.
        EXPECT_FLOAT_EQ (f.raw (P::PID_SC_MON), c.monitorAfter) << c.source;
        EXPECT_EQ (panel.scMonButton->getToggleState(), c.monitorAfter > 0.5f) << c.source;
        EXPECT_EQ (panel.scMonButton->isEnabled(), c.monitorEnabled) << c.source;
        EXPECT_FLOAT_EQ (panel.scMonButton->getAlpha(), c.monitorAlpha) << c.source;
        EXPECT_EQ (panel.scInRow.isEnabled(), c.scInEnabled) << c.source;
        EXPECT_FLOAT_EQ (panel.scInRow.getAlpha(), c.scInAlpha) << c.source;

        // The source and the monitor are plain writes: no gesture, no undo step, and the
        // redo history stays.
        EXPECT_EQ (activity.gesturesBegun, 0) << c.source;
        EXPECT_EQ (f.processor().undoStack.size(), undoSteps) << c.source;
        EXPECT_EQ (f.processor().redoStack.size(), redoSteps) << c.source;
    }
}

TEST (LeftPanel, OnlyAnEditOfTheSourceSwitchesTheMonitorOffNotAStateThatArrives)
{
    struct Case
    {
        const char* what;
        std::function<void (PulsotropeProcessor&, const juce::MemoryBlock&)> change;
        float monitorAfter;
    };

    // Only the automated source change counts as an edit, so its monitor ends at 0. A slot load,
    // undo or host restore brings MIDI with the monitor still on.
    const Case cases[] = {
        { "host automation on the audio thread",
          [] (PulsotropeProcessor& p, const juce::MemoryBlock&) { onAnotherThread ([&] { setPlain (p, P::PID_ONSET_SOURCE, 2.0f); }); },
          0.0f },
        { "slot load", [] (PulsotropeProcessor& p, const juce::MemoryBlock&) { p.loadFromSlot (7); }, 1.0f },
        { "undo", [] (PulsotropeProcessor& p, const juce::MemoryBlock&) { p.undo(); }, 1.0f },
        { "host restore on the host's thread",
          [] (PulsotropeProcessor& p, const juce::MemoryBlock& state) { onAnotherThread ([&] { restore (p, state); }); },
          1.0f },
    };

    for (const auto& c : cases)
    {
        PanelFixture f;
        auto& processor = f.processor();
        processor.stickyScSelect = false; // the slot brings its own source

        // The state to arrive: MIDI with the monitor on.
        f.setRaw (P::PID_ONSET_SOURCE, 2.0f);
        f.setRaw (P::PID_SC_MON, 1.0f);
        // The same state is saved to slot 7, kept as a blob for restore and pushed as an undo
        // snapshot, so every case can bring it back its own way.
        processor.saveToSlot (7);
        const auto arriving = stateOf (processor);
        processor.pushUndoSnapshot();

        // The panel is built on Ext SC, so each case moves the source from 1 to 2.
        f.setRaw (P::PID_ONSET_SOURCE, 1.0f);
        auto& panel = f.build();
        letEverythingArrive();

        c.change (processor, arriving);
        letEverythingArrive();

        // Every case ends on MIDI with both controls dimmed; only the monitor's value differs.
        EXPECT_FLOAT_EQ (f.raw (P::PID_ONSET_SOURCE), 2.0f) << c.what;
        EXPECT_FLOAT_EQ (f.raw (P::PID_SC_MON), c.monitorAfter) << c.what;
        EXPECT_FALSE (panel.scMonButton->isEnabled()) << c.what;
        EXPECT_FALSE (panel.scInRow.isEnabled()) << c.what;
    }

    // Building the panel on such a state only dims.
    PanelFixture f;
    // Main with the monitor on: building the panel writes nothing and only dims the monitor to
    // 0.4.
    f.setRaw (P::PID_ONSET_SOURCE, 0.0f);
    f.setRaw (P::PID_SC_MON, 1.0f);
    const auto result = buildAndShow (f);
    EXPECT_EQ (result.writes, 0);
    EXPECT_FLOAT_EQ (f.raw (P::PID_SC_MON), 1.0f);
    EXPECT_FLOAT_EQ (f.panel->scMonButton->getAlpha(), 0.4f);
}

//==============================================================================
TEST (LeftPanel, LinkTogglesAndStoredLinksFollowEachOtherWithoutAnEcho)
{
    for (const auto& pair : linkedPairs())
    {
        // Min Del has no stored link and is checked separately below.
        if (pair.link == nullptr)
            continue;

        SCOPED_TRACE (pair.link);
        PanelFixture f;
        auto& processor = f.processor();
        auto& panel = f.build();
        letEverythingArrive();
        ASSERT_TRUE (shownLinked (panel, pair));
        const auto undoSteps = processor.undoStack.size();

        // The user's toggle writes the stored link once.
        ParameterActivity activity (processor, { pair.link });
        click (linkButtonOf (panel, pair));
        letEverythingArrive();
        EXPECT_FALSE (shownLinked (panel, pair));
        EXPECT_TRUE (bShown (panel, pair));
        EXPECT_FLOAT_EQ (f.raw (pair.link), 0.0f);
        // The click writes the link once, and the panel's reaction to that write does not write it
        // again.
        EXPECT_EQ (activity.writesTo (pair.link), 1);

        click (linkButtonOf (panel, pair));
        letEverythingArrive();
        EXPECT_TRUE (shownLinked (panel, pair));
        EXPECT_FLOAT_EQ (f.raw (pair.link), 1.0f);
        EXPECT_EQ (activity.writesTo (pair.link), 2);

        // The host unlinks on the audio thread, changes B, and links again: each time the
        // toggle follows once and the parameter is not written back.
        activity.clear();
        onAnotherThread ([&] { setPlain (processor, pair.link, 0.0f); });
        letEverythingArrive();
        EXPECT_FALSE (shownLinked (panel, pair));
        EXPECT_TRUE (bShown (panel, pair));
        // The one write is the host's own; the panel writes nothing back.
        EXPECT_EQ (activity.writesTo (pair.link), 1);

        // The channels are made different while unlinked, so the relink has something to copy.
        setChannelsApart (processor, pair);
        letEverythingArrive();
        ASSERT_FALSE (pairAgrees (processor, pair));

        onAnotherThread ([&] { setPlain (processor, pair.link, 1.0f); });
        letEverythingArrive();
        EXPECT_TRUE (shownLinked (panel, pair));
        EXPECT_FALSE (bShown (panel, pair));
        EXPECT_TRUE (pairAgrees (processor, pair)) << "linking copies A to B";
        // The first A channel keeps the value it was given, so the copy ran from A to B and not
        // the other way.
        EXPECT_NEAR (plain (processor, pair.channels.front().first), pair.valueA, tolerance (processor, pair.channels.front().first));
        // Still only the host's two writes.
        EXPECT_EQ (activity.writesTo (pair.link), 2);

        // None of it is a gesture.
        EXPECT_EQ (processor.undoStack.size(), undoSteps);
    }

    // "Min Del" has no stored link: its toggle writes only B's restored value.
    PanelFixture f;
    auto& panel = f.build();
    // Unlinking Min Del from the state the panel was built on leaves every parameter as it was.
    ParameterActivity activity (f.processor());
    click (panel.minDelRow.linkButton);
    EXPECT_FALSE (panel.minDelRow.linked);
    EXPECT_EQ (activity.totalWrites(), 0);
}

//==============================================================================
TEST (LeftPanel, LinkedFractionsCopyChannelAsPicksAndUnlinkingRestoresChannelB)
{
    PanelFixture f;
    auto& processor = f.processor();
    // Unlinked, with A at 3 / 12 and B at 7 / 2.
    f.setRaw (P::PID_FRAC_LINK, 0.0f);
    f.setRaw (P::PID_NUM_INDEX, 3.0f);
    f.setRaw (P::PID_DEN_INDEX, 12.0f);
    f.setRaw (P::PID_NUM_INDEX_B, 7.0f);
    f.setRaw (P::PID_DEN_INDEX_B, 2.0f);
    auto& panel = f.build();
    ASSERT_FALSE (panel.fracLinked);
    ASSERT_TRUE (panel.numGridB.isVisible());

    const auto pick = [&] (FractionGrid& grid, int cell)
    {
        // The numerator grid has 13 cells and the denominator grid 16. The mouse goes to the
        // middle of the chosen cell: cell 4 of the 428 px numerator grid is at x = 4.5 x 32.9 =
        // 148.
        const auto cells = &grid == &panel.numGridA ? 13.0f : 16.0f;
        const auto cellWidth = (float) grid.getWidth() / cells;
        grid.mouseDown (mouseEventAt (grid, { cellWidth * ((float) cell + 0.5f), 5.0f }));
        runMessageLoop();
    };
    const auto expectFractions = [&] (float numA, float denA, float numB, float denB, const char* what)
    {
        EXPECT_FLOAT_EQ (f.raw (P::PID_NUM_INDEX), numA) << what;
        EXPECT_FLOAT_EQ (f.raw (P::PID_DEN_INDEX), denA) << what;
        EXPECT_FLOAT_EQ (f.raw (P::PID_NUM_INDEX_B), numB) << what;
        EXPECT_FLOAT_EQ (f.raw (P::PID_DEN_INDEX_B), denB) << what;
    };

    // Unlinked: a pick stays on channel A.
    pick (panel.numGridA, 4);
    // Only A's numerator changed.
    expectFractions (4.0f, 12.0f, 7.0f, 2.0f, "unlinked pick");

    // Linking copies A to B and hides B; each pick (one undo step) is copied plainly.
    click (panel.fracLinkButton);
    expectFractions (4.0f, 12.0f, 4.0f, 12.0f, "linked");
    EXPECT_FLOAT_EQ (f.raw (P::PID_FRAC_LINK), 1.0f);
    EXPECT_FALSE (panel.numGridB.isVisible());
    EXPECT_FALSE (panel.denGridB.isVisible());

    const auto undoSteps = processor.undoStack.size();
    // Counting starts after the link, so only the picks' gestures are seen.
    ParameterActivity activity (processor);
    pick (panel.numGridA, 9);  // "12"
    pick (panel.denGridA, 14); // "13", index 13 after the separator
    expectFractions (9.0f, 13.0f, 9.0f, 13.0f, "linked picks");
    // Each pick makes one gesture and one undo step; the copies to B add neither.
    EXPECT_EQ (activity.gesturesBegun, 2);
    EXPECT_EQ (processor.undoStack.size(), undoSteps + 2);

    // Unlinking brings back B from before the link.
    click (panel.fracLinkButton);
    // B is back at 7 / 2, remembered from before the link, while A keeps the picks. Unlinking adds
    // no undo step.
    expectFractions (9.0f, 13.0f, 7.0f, 2.0f, "unlinked again");
    EXPECT_FLOAT_EQ (f.raw (P::PID_FRAC_LINK), 0.0f);
    EXPECT_TRUE (panel.numGridB.isVisible());
    EXPECT_EQ (processor.undoStack.size(), undoSteps + 2);

    // A double click (two clicks, then the double click) keeps the link as it was and
    // resets the four indices; linked, B then equals A's defaults.
    for (const auto linked : { false, true })
    {
        // Brings the link to the state this pass tests.
        if (panel.fracLinked != linked)
            click (panel.fracLinkButton);

        // Values that differ from the defaults on both channels, so the reset has work to do.
        f.setRaw (P::PID_NUM_INDEX, 5.0f);
        f.setRaw (P::PID_DEN_INDEX_B, 6.0f);
        // Each click toggles the link, so the two clicks return it to where it was. The direct
        // mouseDoubleClick call, with a click count of 2, then performs the reset.
        click (panel.fracLinkButton);
        click (panel.fracLinkButton);
        panel.fracLinkButton.mouseDoubleClick (mouseEventAt (panel.fracLinkButton, { 5.0f, 5.0f }, {}, 2));
        runMessageLoop();

        EXPECT_EQ (panel.fracLinked, linked);
        EXPECT_EQ (panel.fracLinkButton.getToggleState(), linked);
        // All four indices are back at 0, whether linked or not.
        expectFractions (0.0f, 0.0f, 0.0f, 0.0f, linked ? "double click, linked" : "double click, unlinked");
    }
}

//==============================================================================
TEST (LeftPanel, ScMonPulsesOnceASecondWhileOnAndReportsEachSwitch)
{
    struct Case
    {
        double seconds;
        juce::uint32 colour;
    };

    // 0.95 + 0.05 cos(2 pi t) of 255 and 31.
    const Case cases[] = {
        { 0.0, 0xffff1f1f }, { 0.25, 0xfff21d1d }, { 0.5, 0xffe61c1c }, { 0.75, 0xfff21d1d }, { 3.0, 0xffff1f1f },
        { 7.5, 0xffe61c1c },
    };

    // At 0.25 s the cosine is 0: 0.95 x 255 = 242 (0xf2) and 0.95 x 31 = 29 (0x1d). At 0.5 s it is
    // -1: 0.9 x 255 = 229.5, giving 230 (0xe6), and 0.9 x 31 = 27.9, giving 28 (0x1c). With a
    // one-second period, 3.0 s matches 0 s and 7.5 s matches 0.5 s.
    for (const auto& c : cases)
        EXPECT_EQ (LeftPanel::scMonPulseColour (c.seconds), juce::Colour (c.colour)) << c.seconds;

    PanelFixture f;
    // Ext SC, so the monitor button is enabled and can be clicked.
    f.setRaw (P::PID_ONSET_SOURCE, 1.0f);
    auto& panel = f.build();
    std::vector<bool> reports;
    panel.onScMonChanged = [&] (bool on) { reports.push_back (on); };
    const auto onColour = [&] { return panel.scMonButton->findColour (juce::TextButton::buttonOnColourId); };
    // While the monitor is off, the on-colour is the plain red.
    EXPECT_EQ (onColour(), scMonOffColour);

    click (*panel.scMonButton);
    ASSERT_FLOAT_EQ (f.raw (P::PID_SC_MON), 1.0f);

    // Over a second of ticks the colour runs the whole swing, always of the pulse's shape.
    int lowest = 255, highest = 0;
    // A little over one period, so the ticks come near both ends of the swing.
    const auto until = juce::Time::getMillisecondCounter() + 1050;

    while (juce::Time::getMillisecondCounter() < until)
    {
        panel.timerCallback();
        const auto colour = onColour();
        lowest = juce::jmin (lowest, (int) colour.getRed());
        highest = juce::jmax (highest, (int) colour.getRed());
        // Green and blue track each other and stay within rounding of 31/255 of red.
        EXPECT_EQ (colour.getGreen(), colour.getBlue());
        EXPECT_NEAR ((double) colour.getGreen(), colour.getRed() * 31.0 / 255.0, 0.6);
        juce::Thread::sleep (5);
    }

    // The low end is 230 (0xe6), with one step allowed for rounding; the high end must come within
    // one of 255.
    EXPECT_LE (lowest, 0xe7);
    EXPECT_GE (lowest, 0xe6);
    EXPECT_GE (highest, 0xfe);
    // Many ticks ran while the monitor was on, yet there was only one report.
    EXPECT_EQ (reports, std::vector<bool> { true });

    // Off: the plain colour within one tick, and one report.
    click (*panel.scMonButton);
    // One tick after switching off restores the plain colour; the second tick checks that no
    // further report follows.
    panel.timerCallback();
    EXPECT_EQ (onColour(), scMonOffColour);
    panel.timerCallback();
    EXPECT_EQ (reports, (std::vector<bool> { true, false }));
}

TEST (LeftPanel, ConfiguresItsControlsAsThePanelShowsThem)
{
    PanelFixture f;
    auto& processor = f.processor();
    auto& panel = f.build();

    EXPECT_EQ (panel.scInRow.label, "SC In");
    EXPECT_EQ (panel.scFilterRow.label, "SC Filter");
    EXPECT_EQ (panel.sensitivityRow.label, "Sensitivity");
    EXPECT_EQ (panel.minDelRow.label, "Min Del");
    // The panel's monitor pointer is the source row's own button, not a separate one.
    EXPECT_EQ (panel.scMonButton, &panel.onsetSourceRow.monitorButton);
    EXPECT_EQ (panel.scMonButton->getTooltip(), "listen to SC signal soloed to help tune your sidechain filter");
    EXPECT_EQ (panel.fracLinkButton.getButtonText(), "L");
    EXPECT_EQ (panel.fracLinkButton.getTooltip(),
               "on: link channels. off: restore previous. double click reset just these to their default");

    for (auto* slider : { &panel.scFilterRow.sliderA, &panel.scFilterRow.sliderB })
        EXPECT_EQ (slider->getTooltip(), "Filter sidechain signal to feed the onset detector what you want it to detect.");

    // "SC In": unity marker, decibels, the sidechain's level bars.
    for (auto* slider : { &panel.scInRow.sliderA, &panel.scInRow.sliderB })
    {
        // The marker sits at unity gain.
        EXPECT_FLOAT_EQ (slider->markerValue, 1.0f);
        EXPECT_TRUE (slider->showDecibels);
    }

    ASSERT_NE (panel.scInRow.meterA, nullptr);
    // The meters read the processor's sidechain meters, one per channel.
    EXPECT_EQ (panel.scInRow.meterA->source, &processor.meterScA);
    EXPECT_EQ (panel.scInRow.meterB->source, &processor.meterScB);

    // The FAFO rows keep the amber palette.
    DualHandleSlider amber;
    amber.applyFafoColors (true);
    EXPECT_EQ (panel.scFilterRow.sliderA.rangeColour, amber.rangeColour);
    EXPECT_EQ (panel.scFilterRow.sliderB.thumbColour, amber.thumbColour);
    EXPECT_TRUE (panel.sensitivityRow.fafoColours);
    EXPECT_TRUE (panel.minDelRow.fafoColours);
    EXPECT_FALSE (panel.scInRow.fafoColours);

    // "Min Del" values in milliseconds with one decimal (unlinked, so B stays B).
    click (panel.minDelRow.linkButton);
    // With Min Del unlinked, these two values stay apart.
    f.setRaw (P::PID_MIN_DEL_A, 12.5f);
    f.setRaw (P::PID_MIN_DEL_B, 100.0f);
    // One decimal and the ms unit: 12.5 and 100.0.
    EXPECT_EQ (panel.minDelRow.sliderA.valueTextFunction(), "12.5 ms");
    EXPECT_EQ (panel.minDelRow.sliderB.valueTextFunction(), "100.0 ms");

    // The onset lights: the channels' counters, no clicks, B hidden while linked, the
    // colour of the source.
    for (int channel = 0; channel < 2; ++channel)
    {
        auto& light = lightOf (panel, channel);
        EXPECT_EQ (light.source, channel == 0 ? &processor.onsetCountA : &processor.onsetCountB);
        bool clicks = true, childClicks = true;
        // Both outputs start as true, so false proves that the light ignores clicks for itself and
        // for its children.
        light.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);
        EXPECT_FALSE (childClicks);
    }

    EXPECT_TRUE (lightOf (panel, 0).isVisible());
    // B's light is hidden while SC In is linked and shows once it is unlinked.
    EXPECT_FALSE (lightOf (panel, 1).isVisible());
    click (panel.scInRow.linkButton);
    EXPECT_TRUE (lightOf (panel, 1).isVisible());

    // The panel ticks every 33 ms.
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.getTimerInterval(), 33);

    // The lamp colours for Main, Ext SC and MIDI.
    const std::pair<float, juce::uint32> sourceColours[] = { { 0.0f, 0xff50a0e0 }, { 1.0f, 0xff3cc850 }, { 2.0f, 0xffc83c3c } };

    for (const auto& [source, colour] : sourceColours)
    {
        f.setRaw (P::PID_ONSET_SOURCE, source);
        // One tick applies the source's colour to both lights.
        panel.timerCallback();
        EXPECT_EQ (lightOf (panel, 0).lampColour, juce::Colour (colour)) << source;
        EXPECT_EQ (lightOf (panel, 1).lampColour, juce::Colour (colour)) << source;
    }
}

//==============================================================================
TEST (LeftPanel, BuildingItOnDifferingChannelsWithTheirLinksOffChangesNothing)
{
    PanelFixture f;
    auto& processor = f.processor();
    randomiseParameters (processor, 2908);
    // Every pair is set apart with its link off. MIDI with the monitor on adds a state that
    // building must not switch off.
    makeEveryPairDiffer (processor, false);
    f.setRaw (P::PID_ONSET_SOURCE, 2.0f);
    f.setRaw (P::PID_SC_MON, 1.0f);
    runMessageLoop();
    const auto before = allValues (processor);
    const auto undoSteps = processor.undoStack.size();

    const auto result = buildAndShow (f);
    // No writes, no gestures and no undo steps, and every value is identical.
    EXPECT_EQ (result.writes, 0);
    EXPECT_EQ (result.gestures, 0);
    EXPECT_EQ (result.undoSteps, undoSteps);
    expectValues (processor, before, "after building");

    // Each pair, Min Del included, is shown unlinked with B visible.
    for (const auto& pair : linkedPairs())
    {
        EXPECT_FALSE (shownLinked (*f.panel, pair)) << (pair.link != nullptr ? pair.link : "Min Del");
        EXPECT_TRUE (bShown (*f.panel, pair)) << (pair.link != nullptr ? pair.link : "Min Del");
    }
}

// A stored link that is on while its channels differ is shown unlinked: both channels
// as they are, the link parameter left on. The user's link then copies A to B, and
// unlinking brings back the stored B.
TEST (LeftPanel, BuildingItOnAStoredLinkThatIsOnWhileItsChannelsDifferShowsBothChannelsAndWritesNothing)
{
    for (const auto& pair : linkedPairs())
    {
        if (pair.link == nullptr)
            continue;

        SCOPED_TRACE (pair.link);
        PanelFixture f;
        auto& processor = f.processor();
        // All pairs are set apart and unlinked, then only this pair's stored link is switched on.
        makeEveryPairDiffer (processor, false);
        makeDiffer (processor, pair, true);
        runMessageLoop();

        const auto stored = allValues (processor);
        const auto undoSteps = processor.undoStack.size();
        const auto result = buildAndShow (f);

        EXPECT_EQ (result.writes, 0);
        EXPECT_EQ (result.gestures, 0);
        EXPECT_EQ (result.undoSteps, undoSteps);
        // The link parameter stays on although the toggle shows off.
        expectValues (processor, stored, "after building");
        EXPECT_FALSE (shownLinked (*f.panel, pair));
        EXPECT_TRUE (bShown (*f.panel, pair));
        EXPECT_FALSE (linkButtonOf (*f.panel, pair).getToggleState());

        // Nothing the user moves elsewhere links it.
        setPlain (processor, P::PID_MIN_DEL_A, 30.0f);
        letEverythingArrive();
        EXPECT_FALSE (shownLinked (*f.panel, pair));

        // The user's link now copies A to B and writes the link as 1.
        click (linkButtonOf (*f.panel, pair));
        EXPECT_TRUE (shownLinked (*f.panel, pair));
        EXPECT_TRUE (pairAgrees (processor, pair)) << "the user's link copies A to B";
        EXPECT_FLOAT_EQ (f.raw (pair.link), 1.0f);

        click (linkButtonOf (*f.panel, pair));
        // Unlinking restores each B exactly as it was stored.
        for (const auto& [a, b] : pair.channels)
            EXPECT_EQ (plain (processor, b), stored.at (b)) << b;
    }
}

TEST (LeftPanel, BuildingItOnEveryFactorySlotChangesNothing)
{
    PanelFixture f;
    auto& processor = f.processor();
    // With the sticky flags off, every slot load brings its own source, gain, filter and
    // sensitivity.
    processor.stickyScSelect = processor.stickyScGain = processor.stickyScFilter = processor.stickyScSensitivity = false;
    int slots = 0;

    // Unused slots are skipped; counting the used ones shows at the end that the loop really
    // tested them.
    for (int slot = 1; slot <= P::LAST_SLOT; ++slot)
    {
        if (! processor.isSlotUsed (slot))
            continue;

        ++slots;
        processor.loadFromSlot (slot);
        runMessageLoop();
        const auto before = allValues (processor);
        const auto undoSteps = processor.undoStack.size();

        {
            ParameterActivity activity (processor);
            LeftPanel panel (processor);
            panel.setSize (558, 727);
            panel.showFafoControls (true);
            paintToImage (panel);
            panel.timerCallback();
            runMessageLoop();

            EXPECT_EQ (activity.totalWrites(), 0) << "slot " << slot;
            EXPECT_EQ (activity.gesturesBegun, 0) << "slot " << slot;
        }

        expectValues (processor, before, "slot " + juce::String (slot));
        EXPECT_EQ (processor.undoStack.size(), undoSteps) << "slot " << slot;
    }

    EXPECT_EQ (slots, 50);
}

//==============================================================================
TEST (LeftPanel, AStateArrivingWhileItIsShownStaysAsItArrivedAndTheLinksFollowIt)
{
    struct Replacement
    {
        const char* what;
        std::function<void (PulsotropeProcessor&, const juce::MemoryBlock&)> replace;
    };

    // A slot 9 load, an undo, and a host restore on the message thread or on another thread.
    const Replacement replacements[] = {
        { "slot load", [] (PulsotropeProcessor& p, const juce::MemoryBlock&) { p.loadFromSlot (9); } },
        { "undo", [] (PulsotropeProcessor& p, const juce::MemoryBlock&) { p.undo(); } },
        { "host restore", [] (PulsotropeProcessor& p, const juce::MemoryBlock& state) { restore (p, state); } },
        { "host restore on the host's thread",
          [] (PulsotropeProcessor& p, const juce::MemoryBlock& state) { onAnotherThread ([&] { restore (p, state); }); } },
    };

    // Every pair differs: the state must arrive exactly, with the stored links off or on,
    // and every pair shows both channels.
    for (const auto linksOn : { false, true })
    {
        for (const auto& replacement : replacements)
        {
            const auto what = juce::String (replacement.what) + (linksOn ? ", links on" : ", links off");
            SCOPED_TRACE (what);

            // The same steps on a processor without a panel give the arriving values.
            PanelFixture f;
            // A reference processor with no panel goes through the same steps. Its results are the
            // values the panel's processor must end with.
            ProcessorFixture reference;
            juce::MemoryBlock arriving;

            for (auto* p : { &f.processor(), &reference.processor })
            {
                // With the sticky flags off, the loads bring every value.
                p->stickyScSelect = p->stickyScGain = p->stickyScFilter = p->stickyScSensitivity = false;
                makeEveryPairDiffer (*p, linksOn);
                // The differing state is saved to slot 9, kept as a blob and pushed for undo, so
                // each replacement can bring it back.
                p->saveToSlot (9);
                arriving = stateOf (*p);
                p->pushUndoSnapshot();
                p->resetAllDefaults(); // every pair agrees and every link is on again
            }

            auto& panel = f.build();
            panel.showFafoControls (true);
            letEverythingArrive();

            // After the reset, every pair is shown linked.
            for (const auto& pair : linkedPairs())
                ASSERT_TRUE (shownLinked (panel, pair));

            replacement.replace (f.processor(), arriving);
            replacement.replace (reference.processor, arriving);
            letEverythingArrive();

            // The panel's processor holds exactly the reference's values and undo depth, so the
            // panel altered nothing of what arrived.
            expectValues (f.processor(), allValues (reference.processor), what);
            EXPECT_EQ (f.processor().undoStack.size(), reference.processor.undoStack.size());

            for (const auto& pair : linkedPairs())
            {
                EXPECT_FALSE (shownLinked (panel, pair)) << (pair.link != nullptr ? pair.link : "Min Del");
                EXPECT_TRUE (bShown (panel, pair)) << (pair.link != nullptr ? pair.link : "Min Del");
            }

            // Re-applying again (as the editor does after a load) changes nothing more.
            ParameterActivity activity (f.processor());
            panel.reapplyLinksFromState();
            panel.reapplyLinksFromState();
            EXPECT_EQ (activity.totalWrites(), 0);

            // The user links a pair (A copied to B) and unlinks it: the B that arrived comes back.
            for (auto* button : { (juce::Button*) &panel.scInRow.linkButton, (juce::Button*) &panel.fracLinkButton })
            {
                click (*button);
                click (*button);
            }

            // Each B is the B that arrived, not a copy of A.
            EXPECT_EQ (plain (f.processor(), P::PID_SC_GAIN_B), plain (reference.processor, P::PID_SC_GAIN_B));
            EXPECT_EQ (plain (f.processor(), P::PID_NUM_INDEX_B), plain (reference.processor, P::PID_NUM_INDEX_B));
        }
    }
}

TEST (LeftPanel, ReapplyingTheLinksWithoutANewStateKeepsTheUsersChoicesAndWritesNoLink)
{
    PanelFixture f;
    auto& panel = f.build();

    // The user unlinks "Min Del" (stored nowhere) while its channels agree.
    click (panel.minDelRow.linkButton);
    ASSERT_FALSE (panel.minDelRow.linked);

    // A stored link changed behind the toggles' back, under the guard, is corrected.
    panel.applyingScGainLink = true;
    panel.scInRow.setLinked (false);
    panel.applyingScGainLink = false;
    ASSERT_FLOAT_EQ (f.raw (P::PID_SC_GAIN_LINK), 1.0f);

    ParameterActivity activity (f.processor());
    // Min Del keeps the user's choice, SC In follows its stored link again, the fraction link
    // stays on, and nothing is written.
    panel.reapplyLinksFromState();
    EXPECT_FALSE (panel.minDelRow.linked);
    EXPECT_TRUE (panel.scInRow.linked);
    EXPECT_TRUE (panel.fracLinked);
    EXPECT_EQ (activity.totalWrites(), 0);
}
