#include "tests/helpers/ControlTestSupport.h"
#include "ui/editor/CenterPanel.h"

#include <PulsotropeResources.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

using namespace pulsotrope::testing;

namespace
{
const juce::Colour panelColour { 0xff10171d };

/** A look-and-feel installed as the desktop default, a processor, and a panel on it. */
struct PanelFixture
{
    explicit PanelFixture (int width = 124, int height = 727)
    {
        panel = std::make_unique<CenterPanel> (fixture.processor);
        panel->setSize (width, height);
    }

    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    std::unique_ptr<CenterPanel> panel;
};

void click (juce::Button& button)
{
    button.triggerClick();
    runMessageLoop();
}

/** The opacity as the logo stores it: in steps of 1/255. */
constexpr float alphaStep = 1.0f / 255.0f;

/** Every parameter's normalised value, by ID. */
std::map<juce::String, float> parameterValues (PulsotropeProcessor& processor)
{
    std::map<juce::String, float> values;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->getValue();

    return values;
}

/** Counts host notifications of every parameter of the processor. */
struct WriteCounter : juce::AudioProcessorParameter::Listener
{
    explicit WriteCounter (PulsotropeProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~WriteCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override { ++writes; }
    void parameterGestureChanged (int, bool) override { ++gestures; }

    PulsotropeProcessor& processor;
    int writes = 0, gestures = 0;
};

/** Builds a panel on a processor whose parameters were set as given and checks that
    neither building it nor the updates it posts write a parameter or record an undo step. */
void expectConstructionWritesNothing (std::initializer_list<std::pair<const char*, float>> settings)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;

    for (const auto& [id, value] : settings)
        fixture.setRaw (id, value);

    runMessageLoop();
    const auto before = parameterValues (fixture.processor);
    const auto undoSteps = fixture.processor.undoStack.size();

    {
        WriteCounter counter (fixture.processor);
        CenterPanel panel (fixture.processor);
        panel.setSize (124, 727);
        runMessageLoop();
        panel.timerCallback();

        EXPECT_EQ (counter.writes, 0);
        EXPECT_EQ (counter.gestures, 0);
    }

    EXPECT_EQ (parameterValues (fixture.processor), before);
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps);
}
} // namespace

//==============================================================================
TEST (CenterPanel, LaysItsChildrenOutAtTheEditorsSizes)
{
    using R = juce::Rectangle<int>;

    struct Case
    {
        const char* size;
        int width, height;
        R readoutA, readoutB, mode, clear, lock, logo, linkAll, reset;
    };

    // The panel's sizes in the editor at 1340 x 875 (default), 900 x 574 (minimum) and
    // 2800 x 1640 (maximum).
    const Case cases[] = {
        { "default", 124, 727, { 0, 0, 124, 45 }, { 0, 45, 124, 45 }, { 0, 91, 124, 27 }, { 0, 221, 124, 27 },
          { 0, 252, 124, 27 }, { 21, 472, 81, 81 }, { 0, 557, 124, 27 }, { 0, 591, 124, 27 } },
        { "minimum", 83, 470, { 0, 0, 83, 29 }, { 0, 29, 83, 29 }, { 0, 59, 83, 17 }, { 0, 142, 83, 17 },
          { 0, 162, 83, 17 }, { 14, 302, 54, 54 }, { 0, 360, 83, 17 }, { 0, 382, 83, 17 } },
        { "maximum", 259, 1343, { 0, 0, 259, 83 }, { 0, 83, 259, 83 }, { 0, 169, 259, 50 }, { 0, 408, 259, 50 },
          { 0, 465, 259, 50 }, { 44, 855, 170, 170 }, { 0, 1029, 259, 50 }, { 0, 1093, 259, 50 } },
    };

    for (const auto& c : cases)
    {
        PanelFixture f (c.width, c.height);
        auto& panel = *f.panel;
        panel.showFafoControls (true);

        EXPECT_EQ (panel.readoutA.getBounds(), c.readoutA) << c.size;
        EXPECT_EQ (panel.readoutB.getBounds(), c.readoutB) << c.size;
        EXPECT_EQ (panel.modeButton.getBounds(), c.mode) << c.size;
        EXPECT_EQ (panel.clearButton.getBounds(), c.clear) << c.size;
        EXPECT_EQ (panel.lockButton.getBounds(), c.lock) << c.size;
        EXPECT_EQ (panel.getInitialsLogo().getBounds(), c.logo) << c.size;
        EXPECT_EQ (panel.linkAllButton.getBounds(), c.linkAll) << c.size;
        EXPECT_EQ (panel.resetButton.getBounds(), c.reset) << c.size;
    }
}

TEST (CenterPanel, DrawsTheTextLinesAtTheBottomInBarlowAtAFixedSize)
{
    struct Case
    {
        int width, height;
        int lineY[3], lineHeight;
    };

    const Case cases[] = {
        { 124, 727, { 635, 653, 671 }, 16 },
        { 259, 1343, { 1173, 1207, 1240 }, 30 },
    };

    const auto text = [] (juce::Colour colour) { return ! closeTo (colour, panelColour, 12); };

    for (const auto& c : cases)
    {
        PanelFixture f (c.width, c.height);
        const auto image = paintToImage (*f.panel);

        // Below "Reset" the panel holds only the three lines.
        const auto below = f.panel->resetButton.getBottom() + 1;
        const juce::Rectangle<int> bottomArea (4, below, c.width - 8, c.height - below - 4);
        const auto ink = boundsOfPixels (image.getClippedImage (bottomArea), text).translated (4, below);
        EXPECT_GE (ink.getY(), c.lineY[0]) << c.height;
        EXPECT_LE (ink.getBottom(), c.lineY[2] + c.lineHeight) << c.height;

        // Each line centred in its row; the version line at its width in Barlow Condensed
        // at 17.4 px, whatever the panel's size.
        for (int line = 0; line < 3; ++line)
        {
            const juce::Rectangle<int> row (0, c.lineY[line], c.width, c.lineHeight);
            const auto lineInk = boundsOfPixels (image.getClippedImage (row), text);
            ASSERT_FALSE (lineInk.isEmpty()) << c.height << " line " << line;
            EXPECT_NEAR (lineInk.getCentreY(), c.lineHeight / 2, 2) << c.height << " line " << line;
            EXPECT_NEAR (lineInk.getCentreX(), c.width / 2, 2) << c.height << " line " << line;

            if (line == 1)
            {
                const auto barlowWidth = juce::Font (f.lookAndFeel.get().barlowTypeface).withHeight (17.4f)
                                             .getStringWidthFloat ("v0.9.8i");
                EXPECT_NEAR ((float) lineInk.getWidth(), barlowWidth, 3.0f) << c.height;
            }
        }
    }
}

TEST (CenterPanel, FillsARoundedRectangleWhoseCornerScalesWithTheHeight)
{
    // At the bottom, which no child covers. At the maximum size the corner is
    // 4 x 1343 / 802 = 6.7 px: pixel (1, 1) from the corner lies outside it, though it
    // lies inside a corner of 4 px.
    PanelFixture large (259, 1343);
    auto image = paintToImage (*large.panel);
    EXPECT_LT (image.getPixelAt (1, 1341).getAlpha(), 40);
    EXPECT_TRUE (closeTo (image.getPixelAt (8, 1342), panelColour, 2));
    EXPECT_TRUE (closeTo (image.getPixelAt (250, 1342), panelColour, 2));

    // At the default size it is 3.63 px.
    PanelFixture normal;
    image = paintToImage (*normal.panel);
    EXPECT_LT (image.getPixelAt (0, 726).getAlpha(), 100);
    EXPECT_TRUE (closeTo (image.getPixelAt (4, 726), panelColour, 2));
}

//==============================================================================
TEST (CenterPanel, ShowsTheFafoControlsOnlyInFafoMode)
{
    PanelFixture f;
    auto& panel = *f.panel;
    auto& logo = panel.getInitialsLogo();

    const auto expectAlwaysShown = [&]
    {
        for (juce::Component* c : { (juce::Component*) &panel.readoutA, (juce::Component*) &panel.readoutB,
                                    (juce::Component*) &panel.modeButton, (juce::Component*) &panel.linkAllButton,
                                    (juce::Component*) &panel.resetButton })
            EXPECT_TRUE (c->isVisible());
    };

    // Built in SANE mode.
    expectAlwaysShown();
    EXPECT_FALSE (panel.clearButton.isVisible());
    EXPECT_FALSE (panel.lockButton.isVisible());
    EXPECT_FALSE (logo.isVisible());
    EXPECT_FALSE (panel.modeButton.isFafo);

    for (const auto on : { true, false, true })
    {
        panel.modeButton.hintPhase = 12.5f;
        panel.modeButton.hintFade = 1.0f;
        panel.showFafoControls (on);

        expectAlwaysShown();
        EXPECT_EQ (panel.clearButton.isVisible(), on);
        EXPECT_EQ (panel.lockButton.isVisible(), on);
        EXPECT_EQ (logo.isVisible(), on);

        // The button shows "This is " and the new mode at once.
        EXPECT_EQ (panel.modeButton.isFafo, on);
        EXPECT_EQ (panel.modeButton.hintPhase, 0.0f);
        EXPECT_EQ (panel.modeButton.hintFade, 0.0f);
    }
}

TEST (CenterPanel, ButtonsCarryTheirTextsTooltipsAndColours)
{
    PanelFixture f;
    auto& panel = *f.panel;

    EXPECT_EQ (panel.clearButton.getButtonText(), "Clear");
    EXPECT_EQ (panel.lockButton.getButtonText(), "Lock");
    EXPECT_EQ (panel.linkAllButton.getButtonText(), "Link All");
    EXPECT_EQ (panel.resetButton.getButtonText(), "Reset");
    EXPECT_EQ (panel.modeButton.getButtonText(), "");
    EXPECT_EQ (panel.linkAllButton.getTooltip(),
               "single click on remembers current state and turns all links on. single click off restores state. "
               "double click off turns off all linking.");

    for (auto* button : { (juce::TextButton*) &panel.clearButton, (juce::TextButton*) &panel.linkAllButton,
                          (juce::TextButton*) &panel.lockButton })
    {
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1a2628)) << button->getButtonText();
        EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff285868)) << button->getButtonText();
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), juce::Colour (0xff90a8a0)) << button->getButtonText();
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), juce::Colour (0xff5e806c)) << button->getButtonText();
    }

    EXPECT_EQ (panel.resetButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1a2628));
    EXPECT_EQ (panel.resetButton.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff90a8a0));

    // "Link All" toggles on a click (the editor acts on its state); Reset does not.
    click (panel.linkAllButton);
    EXPECT_TRUE (panel.linkAllButton.getToggleState());
    click (panel.resetButton);
    EXPECT_FALSE (panel.resetButton.getToggleState());
}

TEST (CenterPanel, ReadoutsShowThePublishedDelaysOfBothChannels)
{
    PanelFixture f;
    auto& panel = *f.panel;
    f.fixture.processor.delayMsA.store (250.7f);
    f.fixture.processor.delayMsB.store (1234.2f);

    for (auto* readout : { &panel.readoutA, &panel.readoutB })
    {
        EXPECT_TRUE (readout->isTimerRunning());
        EXPECT_EQ (readout->getTimerInterval(), 33);
        EXPECT_EQ (readout->accentColour, juce::Colour (0xffe8c840));
        readout->timerCallback();
    }

    EXPECT_EQ (panel.readoutA.label, "A");
    EXPECT_EQ (panel.readoutB.label, "B");
    EXPECT_EQ (panel.readoutA.getNumberText(), "250");
    EXPECT_EQ (panel.readoutB.getNumberText(), "1234");
}

//==============================================================================
TEST (CenterPanel, ModeHintCyclesThroughNineteenSecondsOfTicks)
{
    PanelFixture f;
    auto& panel = *f.panel;
    auto& button = panel.modeButton;
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.getTimerInterval(), 33);

    struct Case
    {
        int ticks; // from the start, 30 per second
        float fade;
    };

    // 10 s of the mode text, 2 s cross-fade, 5 s of the hint, 2 s back, then again.
    const Case cases[] = {
        { 1, 0.0f },    { 299, 0.0f },   { 315, 0.25f }, { 330, 0.5f },  { 345, 0.75f }, { 365, 1.0f },
        { 505, 1.0f },  { 525, 0.75f },  { 540, 0.5f },  { 555, 0.25f }, { 569, 0.0167f },
        { 575, 0.0f },  { 870, 0.0f },   { 900, 0.5f },
    };

    int ticked = 0;

    for (const auto& c : cases)
    {
        for (; ticked < c.ticks; ++ticked)
            panel.timerCallback();

        EXPECT_NEAR (button.hintFade, c.fade, 0.01f) << c.ticks << " ticks";
        EXPECT_GE (button.hintPhase, 0.0f);
        EXPECT_LT (button.hintPhase, 19.0f);
    }

    // Choosing a mode starts the cycle again.
    panel.showFafoControls (true);
    panel.timerCallback();
    EXPECT_NEAR (button.hintPhase, 1.0f / 30.0f, 1e-6f);
    EXPECT_EQ (button.hintFade, 0.0f);
}

TEST (CenterPanel, LogoDimsOnEachOnsetOfChannelAOnly)
{
    PanelFixture f;
    auto& panel = *f.panel;
    auto& processor = f.fixture.processor;
    auto& logo = panel.getInitialsLogo();

    panel.timerCallback();
    EXPECT_FLOAT_EQ (logo.getAlpha(), 1.0f);

    // Channel B's onsets leave it alone.
    processor.onsetCountB.fetch_add (3);
    panel.timerCallback();
    EXPECT_FLOAT_EQ (logo.getAlpha(), 1.0f);

    // One onset of A: 0.5, then 1 - 0.5 x 0.75^n after n quiet ticks. The logo is hidden
    // (SANE) and follows all the same.
    ASSERT_FALSE (logo.isVisible());
    processor.onsetCountA.fetch_add (1);
    panel.timerCallback();
    EXPECT_NEAR (logo.getAlpha(), 0.5f, alphaStep);
    panel.timerCallback();
    EXPECT_NEAR (logo.getAlpha(), 0.625f, alphaStep);

    for (int tick = 1; tick < 10; ++tick)
        panel.timerCallback();
    EXPECT_NEAR (logo.getAlpha(), 1.0f - 0.5f * std::pow (0.75f, 10.0f), alphaStep); // about 0.97

    // Onsets on every tick hold it at 0.5, however many the counter grew by.
    for (int tick = 0; tick < 5; ++tick)
    {
        processor.onsetCountA.fetch_add (tick + 1);
        panel.timerCallback();
        EXPECT_NEAR (logo.getAlpha(), 0.5f, alphaStep);
    }

    // Shown in FAFO mode with the current dimming.
    panel.showFafoControls (true);
    EXPECT_NEAR (logo.getAlpha(), 0.5f, alphaStep);
}

TEST (CenterPanel, LogoShowsTheEmbeddedInitialsAndPassesClicksThrough)
{
    PanelFixture f;
    auto& logo = f.panel->getInitialsLogo();
    const auto image = logo.getImage();

    EXPECT_EQ (image.getWidth(), 535);
    EXPECT_EQ (image.getHeight(), 535);
    EXPECT_TRUE (image.hasAlphaChannel());
    EXPECT_EQ (logo.getImagePlacement(), juce::RectanglePlacement (juce::RectanglePlacement::centred));

    bool interceptsClicks = true, childrenIntercept = true;
    logo.getInterceptsMouseClicks (interceptsClicks, childrenIntercept);
    EXPECT_FALSE (interceptsClicks);
    EXPECT_FALSE (childrenIntercept);
}

TEST (MakerLogos, AreRgbaImagesOfTheirSizesLightOnTransparent)
{
    struct Case
    {
        const char* name;
        const char* data;
        int size, width, height;
    };

    using namespace PulsotropeResources;
    const Case cases[] = {
        { "initials", velmoran_VQ_only_535x535trans_png, velmoran_VQ_only_535x535trans_pngSize, 535, 535 },
        { "maker", VelmoranLight740x371_png, VelmoranLight740x371_pngSize, 740, 371 },
    };

    for (const auto& c : cases)
    {
        // PNG colour type 6 (RGBA) at byte 25 of the header.
        ASSERT_GT (c.size, 26) << c.name;
        EXPECT_EQ ((int) (juce::uint8) c.data[25], 6) << c.name;

        const auto image = juce::ImageFileFormat::loadFrom (c.data, (size_t) c.size);
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;

        int transparent = 0, opaque = 0, dark = 0;

        for (int y = 0; y < image.getHeight(); y += 3)
        {
            for (int x = 0; x < image.getWidth(); x += 3)
            {
                const auto pixel = image.getPixelAt (x, y);
                transparent += pixel.getAlpha() == 0 ? 1 : 0;

                if (pixel.getAlpha() == 255)
                {
                    ++opaque;
                    dark += pixel.getBrightness() < 0.6f ? 1 : 0;
                }
            }
        }

        EXPECT_GT (transparent, opaque) << c.name; // a mark on a clear ground
        EXPECT_GT (opaque, 1000) << c.name;
        EXPECT_EQ (dark, 0) << c.name;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << c.name;
    }
}

//==============================================================================
TEST (CenterPanel, ClearRaisesTheClearRequestAndHoldReleasesInstead)
{
    PanelFixture f;
    auto& panel = *f.panel;
    auto& processor = f.fixture.processor;
    panel.showFafoControls (true);
    processor.clearRequested.store (false);

    click (panel.clearButton);
    EXPECT_FALSE (processor.clearRequested.load()); // a click waits for a possible second one
    panel.clearButton.timerCallback();
    EXPECT_TRUE (processor.clearRequested.load());

    // With Hold on, a click releases Hold and clears nothing.
    processor.clearRequested.store (false);
    f.fixture.setRaw ("holdMode", 1.0f);
    runMessageLoop();
    ASSERT_EQ (panel.clearButton.getButtonText(), "Hold");

    click (panel.clearButton);
    panel.clearButton.timerCallback();
    runMessageLoop();
    EXPECT_FALSE (processor.clearRequested.load());
    EXPECT_FLOAT_EQ (f.fixture.raw ("holdMode"), 0.0f);
}

TEST (CenterPanel, ResetRunsOnResetOnEveryClick)
{
    PanelFixture f;
    auto& panel = *f.panel;

    click (panel.resetButton); // nothing is set yet: nothing happens

    int resets = 0;
    panel.onReset = [&] { ++resets; };

    for (int expected = 1; expected <= 3; ++expected)
    {
        click (panel.resetButton);
        EXPECT_EQ (resets, expected);
    }
}

TEST (CenterPanel, ModeButtonWritesAndFollowsFafoMode)
{
    PanelFixture f;
    auto& panel = *f.panel;
    int clicks = 0;
    panel.modeButton.onClick = [&] { ++clicks; };

    // A click toggles the button and writes the parameter.
    click (panel.modeButton);
    EXPECT_TRUE (panel.modeButton.getToggleState());
    EXPECT_FLOAT_EQ (f.fixture.raw ("fafoMode"), 1.0f);
    EXPECT_EQ (clicks, 1);

    // A change from elsewhere sets the button and runs its click callback, as the editor's
    // mode switch needs; the panel itself shows no other mode until the editor says so.
    f.fixture.setRaw ("fafoMode", 0.0f);
    EXPECT_FALSE (panel.modeButton.getToggleState());
    EXPECT_EQ (clicks, 2);
    EXPECT_FALSE (panel.modeButton.isFafo);

    f.fixture.setRaw ("fafoMode", 0.0f); // no change, no callback
    EXPECT_EQ (clicks, 2);
}

TEST (CenterPanel, OpensOnAStoredFafoModeWithTheButtonOnAndTheLayoutSane)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    fixture.setRaw ("fafoMode", 1.0f);

    CenterPanel panel (fixture.processor);
    EXPECT_TRUE (panel.modeButton.getToggleState());
    EXPECT_FALSE (panel.modeButton.isFafo);
    EXPECT_FALSE (panel.clearButton.isVisible());
}

//==============================================================================
TEST (CenterPanel, BuildingItWritesNoParameterAndRecordsNoUndoStep)
{
    expectConstructionWritesNothing ({});
    // Channels that differ, and every parameter the panel binds, in their stored states.
    expectConstructionWritesNothing ({ { "feedbackA", 0.8f }, { "feedbackB", 0.2f }, { "fafoMode", 1.0f } });
    expectConstructionWritesNothing ({ { "holdMode", 1.0f } });
    expectConstructionWritesNothing ({ { "lockDelay", 1.0f } });
    expectConstructionWritesNothing ({ { "lockDelay", 1.0f }, { "lockAudio", 1.0f } });
}

// The engine freezes on an audio lock alone, so a state holding it must stay as stored.
TEST (CenterPanel, BuildingItLeavesAnAudioLockWithoutATimeLock)
{
    expectConstructionWritesNothing ({ { "lockAudio", 1.0f } });
}
