// The stereo slider row on a real parameter tree: starting linked only when that copies
// nothing, linking and unlinking, following, state replacements, the shared grid, curve
// circles and the fraction-of-delay mode.

#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/PanelRows.h"
#include "tests/helpers/ProcessorState.h"
#include "ui/controls/ParameterWatcher.h"
#include "ui/controls/StereoSliderRow.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
using namespace pulsotrope::testing;

// Passed with a click count of 2 to build the double-click events below.
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
// The link settings that are stored as parameters. Clearing them leaves no stored reason for a row
// to start linked.
const char* const storedLinks[] = { "fracLink", "scGainLink", "scFilterLink", "sensitivityLink",
                                    "inGainLink", "dryGainLink", "wetGainLink" };

// Counts gesture begins, gesture ends and value changes separately. This tells a user edit, which
// is wrapped in a gesture and makes an undo step, from a plain write such as a link's copy. Each
// counter is declared after its fixture, so it unregisters before the processor goes away.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    GestureCounter (PulsotropeProcessor& processor, const juce::String& id) : watched (parameter (processor, id))
    {
        watched.addListener (this);
    }
    ~GestureCounter() override { watched.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    // The flag picks which counter is incremented.
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }

    juce::AudioProcessorParameter& watched;
    int begun = 0, ended = 0, changes = 0;
};

// Polls the condition between 5 ms runs of the message loop, giving up after 5 s so that a failing
// test cannot hang. The caller checks the condition again afterwards.
void runMessageLoopUntil (const std::function<bool()>& done)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
    while (! done() && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

// Writes a 0..1 value through setValueNotifyingHost, the path a host write takes.
void setNormalised (PulsotropeProcessor& processor, const juce::String& id, float normalised)
{
    parameter (processor, id).setValueNotifyingHost (normalised);
}

/** Every row's channels different (sliders, curves, fraction indices) and every stored
    link off. */
void makeChannelsDiffer (PulsotropeProcessor& processor)
{
    // The links are cleared first, so the differing channels below are not copied over by a stored
    // link.
    for (const auto* id : storedLinks)
        setPlain (processor, id, 0.0f);

    // For every row's value, curve and fraction-index pair, A is set to 0.3 and B to 0.7, far
    // enough apart for any tolerance. Pairs a row lacks have null IDs and are skipped.
    for (const auto& spec : panelRowSpecs())
        for (const auto& [a, b] : { std::pair { spec.idA, spec.idB }, std::pair { spec.curveA, spec.curveB },
                                    std::pair { spec.indexA, spec.indexB } })
            if (a != nullptr)
            {
                setNormalised (processor, a, 0.3f);
                setNormalised (processor, b, 0.7f);
            }
}

// Finds a spec by its label. An unknown label asserts in debug builds and falls back to the first
// spec, so that a reference is still returned.
const PanelRowSpec& specOf (const juce::String& label)
{
    for (const auto& spec : panelRowSpecs())
        if (label == spec.label)
            return spec;

    jassertfalse;
    return panelRowSpecs().front();
}

/** B's bar, light and curve circle, where the row has them. */
std::vector<const juce::Component*> companionsOfB (const StereoSliderRow& row)
{
    std::vector<const juce::Component*> companions;

    // The casts give the initializer list one element type. Rows without a bar, light or curve
    // circle leave null pointers, which are skipped.
    for (const juce::Component* companion : { (const juce::Component*) row.meterB.get(), (const juce::Component*) row.ledB.get(),
                                              (const juce::Component*) row.curveB.get() })
        if (companion != nullptr)
            companions.push_back (companion);

    return companions;
}

bool agree (PulsotropeProcessor& processor, const char* a, const char* b)
{
    // Both values are compared within A's tolerance.
    return std::abs (plain (processor, a) - plain (processor, b)) <= tolerance (processor, a);
}

/** The rows of both panels and what the panels do after a replacement of the whole
    state: each link is re-applied, a stored one from its parameter, one that exists only
    in the editor from whether its channels agree. */
struct RowOwner
{
    explicit RowOwner (PulsotropeProcessor& processorIn)
        : processor (processorIn), rows (buildPanelRows (processorIn)),
          watcher (processorIn.apvts, panelRowParameterIds(), [this] (ParameterWatcher::Changes changes)
          {
              if (changes.stateReplaced)
                  reapplyLinks();
          })
    {
    }

    // Relies on rows[i] having been built from panelRowSpecs()[i], the order buildPanelRows uses.
    void reapplyLinks()
    {
        for (size_t i = 0; i < rows.size(); ++i)
        {
            auto& row = *rows[i];

            if (const auto* stored = panelRowSpecs()[i].storedLink)
            {
                const auto on = plain (processor, stored) > 0.5f;

                // A stored link that is on while the channels differ needs setLinked, which copies
                // A onto B. In every other case showLinked only changes the display and writes
                // nothing.
                if (on && ! row.channelsAgree())
                    row.setLinked (true);
                else
                    row.showLinked (on);
            }
            else
            {
                // Without a stored link, a row counts as linked exactly when its channels agree
                // after the replacement.
                row.showLinked (row.channelsAgree());
            }
        }
    }

    // The same label lookup as specOf, falling back to the first row when the label is unknown.
    StereoSliderRow& row (const juce::String& label)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (label == panelRowSpecs()[i].label)
                return *rows[i];

        jassertfalse;
        return *rows.front();
    }

    PulsotropeProcessor& processor;
    std::vector<std::unique_ptr<StereoSliderRow>> rows;
    ParameterWatcher watcher;
};
} // namespace

//==============================================================================
TEST (StereoSliderRow, ShowingTheRowsChangesNoValue)
{
    // Each case prepares the processor and names the rows expected to start unlinked; every other
    // row must start linked.
    struct Case
    {
        const char* what;
        std::function<void (PulsotropeProcessor&)> prepare;
        std::vector<juce::String> unlinkedRows;
    };

    const std::vector<juce::String> allRows { "SC In", "Sensitivity", "Min Del", "In", "Feedback", "Dry", "Wet",
                                              "xFeedback", "Decay", "Atk", "Inertia", "Momentum", "Pan" };

    // In the third case, changing only fadeCurveB is enough to unlink Decay, because the curves
    // count toward channelsAgree.
    const Case cases[] = {
        { "every A differs from its B, every stored link off", makeChannelsDiffer, allRows },
        { "the defaults (only the pans differ)", [] (PulsotropeProcessor&) {}, { "Pan" } },
        { "only the fade curves differ", [] (PulsotropeProcessor& p) { setPlain (p, "fadeCurveB", 0.5f); }, { "Decay", "Pan" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorFixture fixture;
        c.prepare (fixture.processor);
        // Building the rows may link only rows whose channels already agree, so neither the values
        // nor the undo history may change.
        const auto before = allValues (fixture.processor);
        const auto undoSteps = fixture.processor.undoStack.size();

        {
            auto rows = buildPanelRows (fixture.processor);

            for (size_t i = 0; i < rows.size(); ++i)
            {
                const auto& spec = panelRowSpecs()[i];
                const auto& row = *rows[i];
                const auto unlinked = std::find (c.unlinkedRows.begin(), c.unlinkedRows.end(), spec.label) != c.unlinkedRows.end();
                EXPECT_EQ (row.linked, ! unlinked) << spec.label;
                // A row starts linked exactly when its channels agree, and its link button shows
                // the same.
                EXPECT_EQ (row.channelsAgree(), ! unlinked) << spec.label;
                EXPECT_EQ (row.linkButton.getToggleState(), ! unlinked) << spec.label;
                // B's slider and its companions are hidden while the row is linked.
                EXPECT_EQ (row.sliderB.isVisible(), unlinked) << spec.label;

                for (const auto* companion : companionsOfB (row))
                    EXPECT_EQ (companion->isVisible(), unlinked) << spec.label;
            }

            runMessageLoopFor (150); // the attachments' and the fraction thumbs' timers
            EXPECT_EQ (allValues (fixture.processor), before);
        }

        // Checked again after the rows were destroyed at the end of the block above, so tearing
        // them down writes nothing either.
        EXPECT_EQ (allValues (fixture.processor), before);
        EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps);
    }
}

TEST (StereoSliderRow, OpeningOnAnyFactoryPresetChangesNoValue)
{
    // Several factory presets give A and B different feedback.
    ProcessorFixture fixture;
    int presetsWithDifferentFeedback = 0;

    // Unused slots are skipped. Each iteration builds fresh rows, and the previous iteration's
    // rows were destroyed when they went out of scope.
    for (int slot = 1; slot <= PulsotropeProcessor::LAST_SLOT; ++slot)
    {
        if (! fixture.processor.isSlotUsed (slot))
            continue;

        fixture.processor.loadFromSlot (slot);
        const auto before = allValues (fixture.processor);
        // Counts the presets on which the Feedback row has to start unlinked.
        presetsWithDifferentFeedback += agree (fixture.processor, "feedbackA", "feedbackB") ? 0 : 1;

        auto rows = buildPanelRows (fixture.processor);
        runMessageLoop();
        EXPECT_EQ (allValues (fixture.processor), before) << fixture.processor.getSlotName (slot);
    }

    // Without at least one such preset, the loop would never test a row that has to start
    // unlinked.
    EXPECT_GT (presetsWithDifferentFeedback, 0);
}

//==============================================================================
TEST (StereoSliderRow, LinkCopiesAToBAndUnlinkRestoresBWithoutUndoSteps)
{
    for (const auto* label : { "Feedback", "In", "SC In", "Decay", "Inertia", "Pan" })
    {
        SCOPED_TRACE (label);
        // makeChannelsDiffer makes every listed row start unlinked, which the assertion confirms.
        const auto& spec = specOf (label);
        ProcessorFixture fixture;
        makeChannelsDiffer (fixture.processor);
        auto row = buildPanelRow (fixture.processor, spec);
        ASSERT_FALSE (row->linked);

        // B's values before the link, which unlinking must bring back. Rows without a curve use 0,
        // which is not checked.
        const auto originalB = plain (fixture.processor, spec.idB);
        const auto originalCurveB = spec.curveB != nullptr ? plain (fixture.processor, spec.curveB) : 0.0f;
        const auto undoSteps = fixture.processor.undoStack.size();
        GestureCounter gesturesOnB (fixture.processor, spec.idB);
        std::vector<bool> linkChanges;
        row->onLinkChanged = [&] (bool on) { linkChanges.push_back (on); };

        // Linking copies A onto B as plain writes and hides B with its companions.
        row->setLinked (true);
        EXPECT_TRUE (agree (fixture.processor, spec.idA, spec.idB));
        EXPECT_FALSE (row->sliderB.isVisible());
        EXPECT_TRUE (row->linkButton.getToggleState());

        for (const auto* companion : companionsOfB (*row))
            EXPECT_FALSE (companion->isVisible());

        if (spec.curveA != nullptr)
        {
            EXPECT_TRUE (agree (fixture.processor, spec.curveA, spec.curveB));
            // B's circle shows the copied curve as well as its parameter.
            EXPECT_FLOAT_EQ (row->curveB->curveValue, row->curveA->curveValue);
        }

        // A second link copies again but keeps B's saved setting.
        row->setLinked (true);
        // If the second link had saved B again, the saved value would be A's copy and this unlink
        // could not bring back originalB.
        row->setLinked (false);

        EXPECT_NEAR (plain (fixture.processor, spec.idB), originalB, tolerance (fixture.processor, spec.idB));
        EXPECT_TRUE (row->sliderB.isVisible());
        EXPECT_FALSE (row->linkButton.getToggleState());

        for (const auto* companion : companionsOfB (*row))
            EXPECT_TRUE (companion->isVisible());

        if (spec.curveB != nullptr)
        {
            EXPECT_NEAR (plain (fixture.processor, spec.curveB), originalCurveB, 1e-6f);
        }

        // onLinkChanged fires on every setLinked call, including a repeated link.
        EXPECT_EQ (linkChanges, (std::vector<bool> { true, true, false }));
        EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps) << "the link's copies are no gestures";
        // The copy to B is a plain write, with no gesture around it.
        EXPECT_EQ (gesturesOnB.begun, 0);

        // A row without a link button never shows one, yet its toggle follows.
        EXPECT_EQ (row->linkButton.getParentComponent() != nullptr, spec.hasLink);
    }
}

TEST (StereoSliderRow, ShowLinkedWritesNothingAndMakesBsCurrentSettingTheSavedOne)
{
    ProcessorFixture fixture;
    makeChannelsDiffer (fixture.processor);
    auto row = buildPanelRow (fixture.processor, specOf ("Decay"));
    // showLinked must leave every parameter as it is.
    const auto before = allValues (fixture.processor);
    int linkChanges = 0;
    row->onLinkChanged = [&] (bool) { ++linkChanges; };

    row->showLinked (true);
    EXPECT_TRUE (row->linked);
    EXPECT_FALSE (row->sliderB.isVisible());
    EXPECT_FALSE (row->curveB->isVisible());
    EXPECT_EQ (allValues (fixture.processor), before);

    // showLinked saved B's current values, so restoring them writes the same numbers again.
    row->setLinked (false); // restores B's saved setting: its current one
    EXPECT_EQ (allValues (fixture.processor), before);
    // showLinked and setLinked each report the change, which gives 2.
    EXPECT_EQ (linkChanges, 2);
}

TEST (StereoSliderRow, ALinkTakesTheCurvesAsTheirParametersHoldThemBeforeTheCirclesFollow)
{
    // A new state from another thread reaches the circles on their attachments' timers;
    // a link applied before then must work on the curves that arrived.
    ProcessorFixture fixture;
    // At the defaults the Decay channels agree, so the row starts linked.
    auto row = buildPanelRow (fixture.processor, specOf ("Decay"));
    ASSERT_TRUE (row->linked);

    // Writes from a thread other than the message thread reach the circles only on a later timer
    // tick.
    std::thread host ([&] {
        setPlain (fixture.processor, "fadeCurveA", 0.5f);
        setPlain (fixture.processor, "fadeCurveB", 0.5f);
    });
    host.join();
    // Proves the circle still shows the old curve, so the steps below must read the parameter
    // rather than the circle.
    ASSERT_EQ (row->curveB->curveValue, 0.0f) << "not delivered yet";

    row->showLinked (true);
    row->setLinked (false); // gives B its saved curve back: the one that arrived
    EXPECT_NEAR (plain (fixture.processor, "fadeCurveB"), 0.5f, 1e-6f);

    std::thread other ([&] { setPlain (fixture.processor, "fadeCurveA", -0.25f); });
    other.join();
    // A's new curve also came from another thread, so the copy reads the parameter and not the
    // stale circle.
    row->setLinked (true); // copies A's curve as it is now
    EXPECT_NEAR (plain (fixture.processor, "fadeCurveB"), -0.25f, 1e-6f);
    row->setLinked (false);
    // The curve saved by showLinked, 0.5, survives a link and unlink.
    EXPECT_NEAR (plain (fixture.processor, "fadeCurveB"), 0.5f, 1e-6f);
}

TEST (StereoSliderRow, LinkedChannelsFollowEachOtherWithoutAnEcho)
{
    ProcessorFixture fixture;
    auto row = buildPanelRow (fixture.processor, specOf ("Feedback"));
    // At the defaults the Feedback channels agree, so the row starts linked.
    ASSERT_TRUE (row->linked);
    GestureCounter a (fixture.processor, "feedbackA"), b (fixture.processor, "feedbackB");

    // A write on the message thread is followed at once: A takes the value and A's slider shows
    // it.
    setPlain (fixture.processor, "feedbackB", 0.6f); // a host write to the hidden channel
    EXPECT_NEAR (plain (fixture.processor, "feedbackA"), 0.6f, 1e-6f);
    EXPECT_NEAR (row->sliderA.getValue(), 0.6, 1e-6);
    // Exactly one change per parameter, so the follower's write to A does not bounce back into B.
    EXPECT_EQ (b.changes, 1) << "B was written back";
    EXPECT_EQ (a.changes, 1);

    // Following works in both directions.
    setPlain (fixture.processor, "feedbackA", 0.2f);
    EXPECT_NEAR (plain (fixture.processor, "feedbackB"), 0.2f, 1e-6f);
    EXPECT_EQ (a.changes, 2);
    EXPECT_EQ (b.changes, 2);

    // From the audio thread: applied by the message thread's timer.
    std::thread host ([&] { setPlain (fixture.processor, "feedbackB", 0.8f); });
    host.join();
    // A write from another thread is applied by the message thread's timer, so the test waits for
    // it, up to 5 s.
    runMessageLoopUntil ([&] { return std::abs (plain (fixture.processor, "feedbackA") - 0.8f) < 1e-6f; });
    EXPECT_NEAR (plain (fixture.processor, "feedbackA"), 0.8f, 1e-6f);
    // Still one change per write. No gesture is begun anywhere, because following is done with
    // plain writes.
    EXPECT_EQ (b.changes, 3);
    EXPECT_EQ (a.begun + b.begun, 0);

    // Unlinked, nothing follows.
    row->setLinked (false);
    // After the unlink A keeps 0.8.
    setPlain (fixture.processor, "feedbackB", 0.1f);
    EXPECT_NEAR (plain (fixture.processor, "feedbackA"), 0.8f, 1e-6f);
}

TEST (StereoSliderRow, ReplacingTheStateYieldsExactlyTheNewState)
{
    // Each case replaces the whole state in a different way. It gets the state saved while the
    // channels differed, for the host-restore cases.
    struct Case
    {
        const char* what;
        std::function<void (PulsotropeProcessor&, const juce::MemoryBlock& differing)> replace;
    };

    // The other-thread restore joins at once, so the captures by reference stay valid.
    const Case cases[] = {
        { "slot load", [] (PulsotropeProcessor& p, const juce::MemoryBlock&) { p.loadFromSlot (5); } },
        { "undo", [] (PulsotropeProcessor& p, const juce::MemoryBlock&) { p.undo(); } },
        { "host restore", [] (PulsotropeProcessor& p, const juce::MemoryBlock& state)
          { p.setStateInformation (state.getData(), (int) state.getSize()); } },
        { "host restore on another thread", [] (PulsotropeProcessor& p, const juce::MemoryBlock& state)
          { std::thread ([&] { p.setStateInformation (state.getData(), (int) state.getSize()); }).join(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The same steps on a processor without an editor give the expected values.
        ProcessorFixture fixture, reference;
        // Both processors go through identical steps, so the state left here from the last pass is
        // the same for both.
        juce::MemoryBlock differing;

        for (auto* p : { &fixture.processor, &reference.processor })
        {
            makeChannelsDiffer (*p);
            p->saveToSlot (5);
            differing = stateOf (*p);
            // The snapshot is taken before the reset, so undo in the "undo" case goes back to the
            // differing state.
            p->pushUndoSnapshot();
            p->resetAllDefaults(); // the channels agree again, apart from what a reset keeps
        }

        // The rows are built after the reset, so they start linked and have a chance to overwrite
        // the replaced state.
        RowOwner owner (fixture.processor);
        ASSERT_TRUE (owner.row ("Feedback").linked);
        ASSERT_TRUE (owner.row ("Decay").linked);

        c.replace (fixture.processor, differing);
        c.replace (reference.processor, differing);
        // Gives the attachments' timers, and a replacement from another thread, time to arrive.
        runMessageLoopFor (150);

        // The processor with rows must end up identical to the one without. Any link still copying
        // A onto B after the replacement would break this.
        EXPECT_EQ (allValues (fixture.processor), allValues (reference.processor));
        // Confirms that the new state really separates the channels, which makes the check above
        // meaningful.
        EXPECT_FALSE (agree (fixture.processor, "feedbackA", "feedbackB"));

        for (const auto* label : { "Feedback", "xFeedback", "Min Del", "Decay", "Atk", "Inertia", "Momentum", "Sensitivity" })
        {
            // With their channels now differing and no stored link on, these rows unlink and show
            // B again.
            EXPECT_FALSE (owner.row (label).linked) << label;
            EXPECT_TRUE (owner.row (label).sliderB.isVisible()) << label;
        }

        // The rows work on as before: linking now copies A to B.
        owner.row ("Feedback").setLinked (true);
        // Linking after a replacement still copies A onto B.
        EXPECT_TRUE (agree (fixture.processor, "feedbackA", "feedbackB"));
    }
}

//==============================================================================
TEST (StereoSliderRow, LaysItselfOutOnTheSharedGrid)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> sliderA, sliderB, link, meterA, meterB, ledA, ledB, curveA, curveB;
    };

    // The curve circles sit after the label (side 1): circle size max(8, h - 1), 4 pixels
    // left of the control column.
    const Case cases[] = {
        { 313, 40, { 67, 0, 222, 20 }, { 67, 20, 222, 20 }, { 288, 6, 28, 28 }, { 75, 0, 206, 20 }, { 75, 20, 206, 20 },
          { 67, 2, 16, 16 }, { 67, 22, 16, 16 }, { 44, 0, 19, 19 }, { 44, 21, 19, 19 } },
        { 626, 60, { 135, 0, 445, 30 }, { 135, 30, 445, 30 }, { 590, 16, 28, 28 }, { 147, 0, 421, 30 }, { 147, 30, 421, 30 },
          { 135, 3, 24, 24 }, { 135, 33, 24, 24 }, { 102, 0, 29, 29 }, { 102, 31, 29, 29 } },
    };

    ScopedPulsotLookAndFeel lookAndFeel;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        ProcessorFixture fixture;
        // The row is built by hand, so the lights are assigned directly and each overlay is added
        // explicitly.
        StereoSliderRow row ("Decay", fixture.tree, "fadeMsA", "fadeMsB", true);
        row.addMeterOverlay (&fixture.processor.meterInA, &fixture.processor.meterInB);
        row.ledA = std::make_unique<LEDComponent>();
        row.ledB = std::make_unique<LEDComponent>();
        row.addCurveCircleOverlay (fixture.tree, "fadeCurveA", "fadeCurveB", 0, 1);
        row.setSize (c.width, c.height);

        EXPECT_EQ (row.sliderA.getBounds(), c.sliderA);
        EXPECT_EQ (row.sliderB.getBounds(), c.sliderB);
        EXPECT_EQ (row.linkButton.getBounds(), c.link);
        EXPECT_EQ (row.meterA->getBounds(), c.meterA);
        EXPECT_EQ (row.meterB->getBounds(), c.meterB);
        EXPECT_EQ (row.ledA->getBounds(), c.ledA);
        EXPECT_EQ (row.ledB->getBounds(), c.ledB);
        EXPECT_EQ (row.curveA->getBounds(), c.curveA);
        EXPECT_EQ (row.curveB->getBounds(), c.curveB);

        // z-order: bars behind their sliders, circles in front.
        EXPECT_LT (row.getIndexOfChildComponent (row.meterA.get()), row.getIndexOfChildComponent (&row.sliderA));
        EXPECT_LT (row.getIndexOfChildComponent (row.meterB.get()), row.getIndexOfChildComponent (&row.sliderB));
        EXPECT_GT (row.getIndexOfChildComponent (row.curveA.get()), row.getIndexOfChildComponent (&row.sliderB));

        // A curve ID the tree lacks adds nothing and moves nothing.
        auto* circleBefore = row.curveA.get();
        // The second ID is missing from the tree, so the call must return without replacing or
        // moving curve A's circle.
        row.addCurveCircleOverlay (fixture.tree, "fadeCurveA", "noSuchCurve", 1, 0);
        EXPECT_EQ (row.curveA.get(), circleBefore);
        EXPECT_EQ (row.curveA->getBounds(), c.curveA);
    }
}

TEST (StereoSliderRow, PaintsLabelBarsAndNotchesInItsColours)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    // With B's gain differing from A's the row starts unlinked, so B's bar is drawn.
    fixture.setRaw ("inGainB", 0.5f); // unlinked: B's bar shows

    StereoSliderRow row ("In", fixture.tree, "inGainA", "inGainB", true);
    row.setSize (626, 60);
    row.addMeterOverlay (&fixture.processor.meterInA, &fixture.processor.meterInB);
    ASSERT_FALSE (row.linked);

    struct Case
    {
        bool amber;
        juce::Colour label, bar;
    };

    for (const auto& c : { Case { false, juce::Colour (0xfff0f5f0), juce::Colour (0xff2c4450) },
                           Case { true, juce::Colour (0xfff0e0c0), juce::Colour (0xff3e3418) } })
    {
        // applyFafoColors is run for each scheme; its flag picks the label and bar colours checked
        // below.
        row.applyFafoColors (c.amber);
        // The meter overlay keeps the tracks transparent so that the bars show.
        row.sliderA.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        row.sliderA.setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
        row.sliderB.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        row.sliderB.setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);

        const auto image = paintToImage (row);
        // Colours within 30 of the label colour mark the label's pixels.
        const auto labelBounds = boundsOfPixels (image, isColour (c.label, 30));
        ASSERT_FALSE (labelBounds.isEmpty()) << c.amber;
        EXPECT_LE (labelBounds.getRight(), 4 + 135 - 8) << "right-aligned in (4, 0, x0 - 8, h)";
        // The label ends near the control column, which shows it is right-aligned.
        EXPECT_GT (labelBounds.getRight(), 100);
        EXPECT_LE (labelBounds.getBottom(), 30) << "in channel A's lane";

        // Bars: inset 12 at both ends of each lane, B's as well while unlinked.
        EXPECT_GT (countPixels (image, isColour (c.bar), { 147, 0, 421, 30 }), 3000);
        EXPECT_GT (countPixels (image, isColour (c.bar), { 147, 30, 421, 30 }), 3000);
        // No bar colour appears left of the control column.
        EXPECT_EQ (countPixels (image, isColour (c.bar), { 0, 0, 140, 60 }), 0);
    }

    row.setLinked (true);
    // Linking hides B together with its bar, so B's lane has no bar pixels.
    EXPECT_EQ (countPixels (paintToImage (row), isColour (juce::Colour (0xff3e3418)), { 147, 30, 421, 30 }), 0)
        << "B's bar is hidden with B";
}

TEST (StereoSliderRow, CentreNotchesHaveTheirMinimumSizeOnALowRow)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    StereoSliderRow row ("Pan", fixture.tree, "panA", "panB", false);
    // A height of 10 gives two 5-pixel lanes, small enough for the notches' minimum size to apply.
    row.setSize (400, 10);
    row.applyFafoColors (false);
    ASSERT_TRUE (row.sliderB.isVisible()); // the pans differ
    row.centreNotch = true;

    const auto image = paintToImage (row);
    const auto notch = isColour (juce::Colour (0xff8a7030), 60);
    // Integer arithmetic scales the design's control column to width 400: 135 × 400 / 626 = 86 and
    // 445 × 400 / 626 = 284. Half of 284 is 142, so the centre is at 228.
    const auto centre = 135 * 400 / 626 + (445 * 400 / 626) / 2;
    // Each lane is searched in its own clipped image, whose coordinates start at 0 at the lane's
    // top.
    const auto upper = boundsOfPixels (image.getClippedImage ({ 0, 0, 400, 5 }), notch);
    const auto lower = boundsOfPixels (image.getClippedImage ({ 0, 5, 400, 5 }), notch);

    // 12 pixels wide (half-width 6) one pixel outside the lane and 4 deep into it: its
    // first row inside the lane, centred half a pixel in, is 12 x 3.5 / 5 = 8.4 wide.
    EXPECT_NEAR (upper.getWidth(), 8.4, 1.0);
    EXPECT_NEAR (upper.getCentreX(), centre, 1);
    // The upper notch hangs from the top of its lane, and the lower notch rises from the bottom of
    // its own.
    EXPECT_EQ (upper.getY(), 0);
    EXPECT_NEAR (upper.getHeight(), 4, 1);
    EXPECT_NEAR (lower.getWidth(), 8.4, 1.0);
    EXPECT_NEAR (lower.getCentreX(), centre, 1);
    EXPECT_EQ (lower.getBottom(), 5);
    EXPECT_NEAR (lower.getHeight(), 4, 1);

    row.centreNotch = false;
    // Clearing centreNotch removes both notches.
    EXPECT_EQ (countPixels (paintToImage (row), notch), 0);
}

//==============================================================================
TEST (StereoSliderRow, ACurveDragIsOneGestureAndTheLinkCopiesItPlainly)
{
    ProcessorFixture fixture;
    auto row = buildPanelRow (fixture.processor, specOf ("Decay"));
    // At the defaults the curves agree, so the row starts linked.
    ASSERT_TRUE (row->linked);
    GestureCounter gesturesA (fixture.processor, "fadeCurveA"), gesturesB (fixture.processor, "fadeCurveB");
    const auto undoSteps = fixture.processor.undoStack.size();

    auto& circle = *row->curveA;
    const auto centre = circle.getLocalBounds().toFloat().getCentre();
    circle.mouseDown (mouseEventAt (circle, centre));
    // Dragging upward in small steps raises the curve. After 3 pixels it is above 0.1.
    for (const auto dy : { -1.0f, -2.0f, -2.5f, -3.0f })
        circle.mouseDrag (mouseEventAt (circle, centre.translated (0.0f, dy)));
    circle.mouseUp (mouseEventAt (circle, centre.translated (0.0f, -3.0f)));

    EXPECT_GT (plain (fixture.processor, "fadeCurveA"), 0.1f);
    // B gets exactly A's value, so the link copies the parameter rather than its own drag.
    EXPECT_FLOAT_EQ (plain (fixture.processor, "fadeCurveB"), plain (fixture.processor, "fadeCurveA"));
    EXPECT_NEAR (row->curveB->curveValue, row->curveA->curveValue, 0.001f); // the parameter's step
    // The whole drag is one gesture on A and makes one undo step. B takes part in none.
    EXPECT_EQ (gesturesA.begun, 1);
    EXPECT_EQ (gesturesA.ended, 1);
    EXPECT_EQ (gesturesB.begun, 0);
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps + 1);

    // A double click straightens it: one complete gesture.
    circle.mouseDoubleClick (mouseEventAt (circle, centre, leftButton, 2));
    EXPECT_FLOAT_EQ (plain (fixture.processor, "fadeCurveA"), 0.0f);
    EXPECT_FLOAT_EQ (plain (fixture.processor, "fadeCurveB"), 0.0f);
    EXPECT_EQ (gesturesA.begun, 2);
    EXPECT_EQ (gesturesA.ended, 2);
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps + 2);

    // Unlinked, a drag of B moves only B; unlinking wrote back B's saved curve (0).
    row->setLinked (false);
    auto& circleB = *row->curveB;
    circleB.mouseDown (mouseEventAt (circleB, centre));
    // A drag downward lowers the curve below -0.1.
    circleB.mouseDrag (mouseEventAt (circleB, centre.translated (0.0f, 3.0f)));
    circleB.mouseUp (mouseEventAt (circleB, centre.translated (0.0f, 3.0f)));
    EXPECT_LT (plain (fixture.processor, "fadeCurveB"), -0.1f);
    EXPECT_FLOAT_EQ (plain (fixture.processor, "fadeCurveA"), 0.0f);

    // The host moves the circles.
    setPlain (fixture.processor, "fadeCurveA", 0.75f);
    EXPECT_FLOAT_EQ (row->curveA->curveValue, 0.75f);
}

TEST (StereoSliderRow, FractionModeShowsTheIndexAndLeavesTheSlidersOwnParameter)
{
    ProcessorFixture fixture;
    // Equal speeds and fraction indices on both channels let the row start linked.
    setPlain (fixture.processor, "slewSpeedA", 400.0f);
    setPlain (fixture.processor, "slewSpeedB", 400.0f);
    setPlain (fixture.processor, "slewFractionA", 7.0f);
    setPlain (fixture.processor, "slewFractionB", 7.0f);
    auto row = buildPanelRow (fixture.processor, specOf ("Inertia"));
    ASSERT_TRUE (row->linked);
    // The row's own timer refreshes the thumbs while in fraction mode.
    EXPECT_TRUE (row->isTimerRunning());
    EXPECT_EQ (row->getTimerInterval(), 66);

    // The thumb shows index 7 of the range 0..22 instead of the speed, and the speed parameter is
    // left untouched.
    EXPECT_NEAR (row->sliderA.valueToProportionOfLength (row->sliderA.getValue()), 7.0 / 22.0, 1e-4);
    EXPECT_EQ (row->sliderA.getDragTooltip(), "Delay * 1/2");
    EXPECT_FLOAT_EQ (plain (fixture.processor, "slewSpeedA"), 400.0f);

    // The host moves the slider's own parameter: the thumb follows until the next tick.
    setPlain (fixture.processor, "slewSpeedA", 2000.0f);
    // The attachment moves the thumb to the host's value at once. The next timer tick puts it back
    // on the index, while the parameter keeps 2000.
    EXPECT_NEAR (row->sliderA.getValue(), 2000.0, 1e-3);
    row->timerCallback();
    EXPECT_NEAR (row->sliderA.valueToProportionOfLength (row->sliderA.getValue()), 7.0 / 22.0, 1e-4);
    EXPECT_FLOAT_EQ (plain (fixture.processor, "slewSpeedA"), 2000.0f);

    // The index clamps into the channel's table: 22 on the 18-entry table is "5/2".
    setPlain (fixture.processor, "slewFractionB", 22.0f);
    // With the other table chosen, index 22 is clamped to that table's last entry, 17.
    row->setRelativeModeForChannel (1, true, &fixture.tree, "slewFractionB", true);
    EXPECT_EQ (row->lastIndex[1], 17);
    EXPECT_EQ (row->sliderB.getDragTooltip(), "Delay * 5/2");

    // Off: the thumbs return to the sliders' own settings; the timer stops with the last.
    row->setRelativeModeForChannel (0, false, &fixture.tree, "slewFractionA", false);
    EXPECT_NEAR (row->sliderA.getValue(), 2000.0, 1e-3);
    EXPECT_FALSE (row->sliderA.indexMode);
    EXPECT_TRUE (row->isTimerRunning());
    row->setRelativeModeForChannel (1, false, &fixture.tree, "slewFractionB", false);
    EXPECT_NEAR (row->sliderB.getValue(), 2000.0, 1e-3) << "B follows A while linked";
    EXPECT_FALSE (row->isTimerRunning());
}

TEST (StereoSliderRow, AFractionPickIsOneGestureAndPicksTheThumbUnderThePointer)
{
    ProcessorFixture fixture;
    auto row = buildPanelRow (fixture.processor, specOf ("Inertia"));
    ASSERT_TRUE (row->linked);
    GestureCounter gesturesA (fixture.processor, "slewFractionA"), gesturesB (fixture.processor, "slewFractionB");
    GestureCounter ownA (fixture.processor, "slewSpeedA");

    // The drawn thumb stops a radius (0.4 of the height) inside the track.
    auto& slider = row->sliderA;
    // The track rectangle comes from the look and feel's slider layout, the same one the slider
    // uses for drawing.
    const auto track = slider.getLookAndFeel().getSliderLayout (slider).sliderBounds.toFloat();
    const auto radius = 0.4f * track.getHeight();
    const auto leftThumb = track.getX() + radius, rightThumb = track.getRight() - radius;

    struct Pick
    {
        float x;
        int expected;
    };

    int undoSteps = (int) fixture.processor.undoStack.size(), changedPicks = 0, previous = 0;

    // changedPicks counts only the picks that change the index: 22, 0, 11 and 0 give 4. The
    // repeated 22 counts for nothing.
    for (const auto& pick : { Pick { rightThumb, 22 }, Pick { rightThumb, 22 }, Pick { leftThumb, 0 },
                              Pick { track.getCentreX(), 11 }, Pick { leftThumb, 0 } })
    {
        // y = 10 lies inside the slider, so the press lands on the track.
        slider.mouseDown (mouseEventAt (slider, { pick.x, 10.0f }));
        slider.mouseUp (mouseEventAt (slider, { pick.x, 10.0f }));
        changedPicks += pick.expected != previous ? 1 : 0;
        previous = pick.expected;

        EXPECT_EQ (row->lastIndex[0], pick.expected) << pick.x;
        EXPECT_FLOAT_EQ (plain (fixture.processor, "slewFractionA"), (float) pick.expected);
        EXPECT_FLOAT_EQ (plain (fixture.processor, "slewFractionB"), (float) pick.expected) << "linked";
        // The index maps linearly onto the track, so index 11 puts the thumb at its centre.
        EXPECT_NEAR (slider.getPositionOfValue (slider.getValue()),
                     track.getX() + track.getWidth() * (float) pick.expected / 22.0f, 0.5f);
    }

    // A pick that leaves the index as it was makes neither a gesture nor an undo step.
    EXPECT_EQ (gesturesA.begun, changedPicks);
    EXPECT_EQ (gesturesA.ended, changedPicks);
    EXPECT_EQ (gesturesB.begun, 0) << "the link's copy is a plain write";
    EXPECT_EQ ((int) fixture.processor.undoStack.size(), undoSteps + changedPicks);
    EXPECT_EQ (ownA.changes, 0) << "the slider's own parameter is left alone";

    // A drag over several positions writes each new index; a double click picks 0.
    slider.mouseDown (mouseEventAt (slider, { track.getCentreX(), 10.0f }));
    slider.mouseDrag (mouseEventAt (slider, { rightThumb, 10.0f }));
    slider.mouseUp (mouseEventAt (slider, { rightThumb, 10.0f }));
    EXPECT_FLOAT_EQ (plain (fixture.processor, "slewFractionA"), 22.0f);
    // A double click picks 0 wherever the pointer is, and the linked B follows.
    slider.mouseDoubleClick (mouseEventAt (slider, { rightThumb, 10.0f }, leftButton, 2));
    EXPECT_FLOAT_EQ (plain (fixture.processor, "slewFractionA"), 0.0f);
    EXPECT_FLOAT_EQ (plain (fixture.processor, "slewFractionB"), 0.0f);
    EXPECT_EQ (ownA.changes, 0);

    // Channel B outside the mode: a pick on A leaves B's index alone.
    row->setRelativeModeForChannel (1, false, &fixture.tree, "slewFractionB", false);
    slider.mouseDown (mouseEventAt (slider, { rightThumb, 10.0f }));
    slider.mouseUp (mouseEventAt (slider, { rightThumb, 10.0f }));
    EXPECT_FLOAT_EQ (plain (fixture.processor, "slewFractionA"), 22.0f);
    // B keeps the 0 it got from the double click.
    EXPECT_FLOAT_EQ (plain (fixture.processor, "slewFractionB"), 0.0f);
}

TEST (StereoSliderRow, LinkDoubleClickResetsTheRowsParametersAndKeepsTheLink)
{
    ProcessorFixture fixture;
    // Equal values and curves on both channels let the row start linked, even though the fraction
    // indices differ.
    for (const auto* id : { "fadeMsA", "fadeMsB" })
        setPlain (fixture.processor, id, 300.0f);
    for (const auto* id : { "fadeCurveA", "fadeCurveB" })
        setPlain (fixture.processor, id, 0.5f);
    setPlain (fixture.processor, "fadeFractionA", 9.0f);
    setPlain (fixture.processor, "fadeFractionB", 5.0f);

    StereoSliderRow row ("Decay", fixture.tree, "fadeMsA", "fadeMsB", true);
    row.setSize (558, 45);
    row.addCurveCircleOverlay (fixture.tree, "fadeCurveA", "fadeCurveB", 0, 1);
    // Only channel A goes into fraction mode.
    row.setRelativeModeForChannel (0, true, &fixture.tree, "fadeFractionA", true);
    ASSERT_TRUE (row.linked);

    // The two clicks unlink and relink the row. triggerClick is posted, so each needs its own run
    // of the message loop.
    for (int click = 0; click < 2; ++click)
    {
        row.linkButton.triggerClick();
        runMessageLoop();
    }
    // The double click resets the values, the curves and A's fraction index, and leaves the row
    // linked.
    row.linkButton.mouseDoubleClick (mouseEventAt (row.linkButton, { 5.0f, 5.0f }, leftButton, 2));

    EXPECT_TRUE (row.linked);
    EXPECT_TRUE (row.linkButton.getToggleState());
    EXPECT_FLOAT_EQ (plain (fixture.processor, "fadeMsA"), 6.25f);
    EXPECT_FLOAT_EQ (plain (fixture.processor, "fadeMsB"), 6.25f);
    EXPECT_FLOAT_EQ (plain (fixture.processor, "fadeCurveA"), 0.0f);
    EXPECT_FLOAT_EQ (plain (fixture.processor, "fadeCurveB"), 0.0f);
    EXPECT_FLOAT_EQ (plain (fixture.processor, "fadeFractionA"), 0.0f);
    EXPECT_FLOAT_EQ (plain (fixture.processor, "fadeFractionB"), 5.0f) << "channel B is not in the mode";
}

TEST (StereoSliderRow, FormatsTheFractionsOfBothTables)
{
    struct Case
    {
        int index;
        bool envelope;
        const char* expected;
    };

    // The two tables give different texts for the same index, e.g. 10 gives "1" and "1/1". Indices
    // outside a table clamp to its ends: 99 gives the same as 22, and -1 or -2 give the first
    // entry. On the second table 30 gives "5/2", the text of its last index, 17, seen above.
    const Case cases[] = {
        { 7, false, "1/2" }, { 10, false, "1" }, { 10, true, "1/1" }, { 14, false, "2" }, { 15, true, "2/1" },
        { 13, true, "5/3" }, { 0, true, "min" }, { 0, false, "1/128" }, { 17, false, "11/4" }, { 22, false, "4" },
        { 30, true, "5/2" }, { 99, false, "4" }, { -2, true, "min" }, { -1, false, "1/128" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StereoSliderRow::formatFraction (c.index, c.envelope), c.expected) << c.index << " " << c.envelope;
}
