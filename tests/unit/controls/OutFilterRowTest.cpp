// The output filter row's parameters: building it writes nothing, linking and unlinking,
// the mirror of channel A onto channel B, replacements of the whole state, and the
// delta, route, mode, channel and link buttons.

#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/ProcessorState.h"
#include "ui/controls/OutFilterRow.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace pulsotrope::testing;

// Every row in these tests gets this size, so the pixel bounds in the layout test and the bell
// position from OutFilterGeometry only hold for these two numbers.
constexpr int rowWidth = 558, rowHeight = 111;

// Lists the eleven continuous settings of channel A. The tests expect these, and only these, to
// follow A onto B while the row is linked.
const char* const knobIdsA[] { "outFiltHpA", "outFiltHpQA", "outFiltMidFreqA", "outFiltMidGainA", "outFiltMidQA",
                               "outFiltLpA", "outFiltLpQA", "outFiltBassTiltFreqA", "outFiltBassTiltGainA",
                               "outFiltTrebTiltFreqA", "outFiltTrebTiltGainA" };
// Lists the three switch settings of channel A. Together with the eleven knobs they make the
// fourteen settings per channel. They are checked apart from the knobs because a change of A's
// switch alone does not reach B.
const char* const switchIdsA[] { "outFiltRouteA", "outFiltDeltaA", "outFiltEqModeXA" };

juce::String onB (const juce::String& idA)
{
    // Drops exactly one trailing character, so every id passed in must end in its channel letter:
    // "outFiltHpQA" becomes "outFiltHpQB".
    return idA.dropLastCharacters (1) + "B";
}

/** Counts every value change and gesture of every parameter and records the plain
    values each parameter takes. */
struct ParameterSpy : juce::AudioProcessorParameter::Listener
{
    // Registers with every parameter the processor exposes. It counts only what happens after it
    // is built, so tests create it after their setup writes. The processor must outlive the spy,
    // because the destructor walks the same list to unregister.
    explicit ParameterSpy (PulsotropeProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ParameterSpy() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float normalised) override
    {
        ++writes;
        // Looks the parameter up by its index in getParameters() and assumes it is a ranged
        // parameter. The normalised value is converted to plain, so recorded values compare
        // directly with fixture.raw and with the plain values in makeChannelsDiffer.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        values[parameter->paramID].push_back (parameter->convertFrom0to1 (normalised));
    }

    // Counts begin and end of a gesture alike; the tests only ever expect zero.
    void parameterGestureChanged (int, bool) override { ++gestures; }

    PulsotropeProcessor& processor;
    int writes = 0, gestures = 0;
    // Keeps each parameter's plain values in the order they arrived. This lets a test see every
    // intermediate value B passed through during a load, not just the final one.
    std::map<juce::String, std::vector<float>> values;
};

/** Gives channel B a filter of its own in every one of the 14 settings. */
void makeChannelsDiffer (ProcessorFixture& fixture)
{
    // All fourteen settings are B's, so A stays at its defaults and the two channels disagree. A
    // row built afterwards therefore starts unlinked.
    const std::pair<const char*, float> values[] {
        { "outFiltHpB", 90.0f }, { "outFiltHpQB", 2.0f }, { "outFiltMidFreqB", 2500.0f }, { "outFiltMidGainB", -5.0f },
        { "outFiltMidQB", 3.0f }, { "outFiltLpB", 7000.0f }, { "outFiltLpQB", 1.5f }, { "outFiltBassTiltFreqB", 150.0f },
        { "outFiltBassTiltGainB", 4.0f }, { "outFiltTrebTiltFreqB", 5000.0f }, { "outFiltTrebTiltGainB", -3.0f },
        { "outFiltRouteB", 1.0f }, { "outFiltDeltaB", 2.0f }, { "outFiltEqModeXB", 1.0f },
    };

    for (const auto& [id, value] : values)
        fixture.setRaw (id, value);
}

// Keeps the entries of allValues whose id starts with "outFilt", covering both channels. Tests
// compare these maps whole, before and after an operation.
std::map<juce::String, float> filterValues (ProcessorFixture& fixture)
{
    std::map<juce::String, float> values;

    for (const auto& [id, value] : allValues (fixture.processor))
        if (id.startsWith ("outFilt"))
            values[id] = value;

    return values;
}

// Checks B against A for every knob, and for the switches only when asked. The context text is
// appended to each failure so a mismatch shows which phase failed.
void expectChannelsEqual (ProcessorFixture& fixture, bool includingSwitches, const char* context)
{
    for (const auto* id : knobIdsA)
        EXPECT_FLOAT_EQ (fixture.raw (onB (id)), fixture.raw (id)) << id << ", " << context;

    if (! includingSwitches)
        return;

    for (const auto* id : switchIdsA)
        EXPECT_FLOAT_EQ (fixture.raw (onB (id)), fixture.raw (id)) << id << ", " << context;
}

// The member order matters. The look-and-feel and the processor fixture are declared before the
// row, so they are built first and destroyed after it; the row never outlives the tree it was
// built on.
struct RowFixture
{
    explicit RowFixture (const std::function<void (ProcessorFixture&)>& before = {})
    {
        // The hook runs before the row exists, so whatever it writes is the state the row sees
        // when it decides at construction whether to start linked.
        if (before)
            before (fixture);

        row = makeOutFilterRow ("Out EQ", fixture.tree);
        row->setSize (rowWidth, rowHeight);
        // Records every link change the row reports, in order. It captures this, so a RowFixture
        // must stay where it was built.
        row->onLinkChanged = [this] (bool on) { linkCalls.push_back (on); };
    }

    void click (juce::Button& button)
    {
        // In JUCE, triggerClick delivers the click through the message queue. The loop has to run
        // before the click's effect can be checked.
        button.triggerClick();
        runMessageLoop();
    }

    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    std::unique_ptr<OutFilterRow> row;
    std::vector<bool> linkCalls;
};
} // namespace

//==============================================================================
TEST (OutFilterRow, BuildingTheRowWritesNothing)
{
    // Runs once with differing filters (the row starts unlinked) and once with agreeing ones (it
    // starts linked), because building takes a different path in each case.
    for (const auto differ : { true, false })
    {
        ProcessorFixture fixture;

        if (differ)
            makeChannelsDiffer (fixture);

        const auto before = allValues (fixture.processor);
        // Attached after makeChannelsDiffer, so only writes made by building, sizing and
        // destroying the row are counted.
        ParameterSpy counter (fixture.processor);

        {
            // The inner scope destroys the row before the counts are checked, so a write made on
            // teardown would also fail the test.
            auto row = makeOutFilterRow ("Out EQ", fixture.tree);
            row->setSize (rowWidth, rowHeight);
            runMessageLoop();

            // Linked only when there is nothing to copy; B's column hidden while linked.
            EXPECT_EQ (row->linked, ! differ);
            EXPECT_EQ (row->channelsAgree(), ! differ);
            EXPECT_EQ (row->linkButton.getToggleState(), ! differ);
            EXPECT_EQ (row->deltaButtonB.isVisible(), differ);
            EXPECT_EQ (row->routeButtonB.isVisible(), differ);
            EXPECT_EQ (row->modeButtonB.isVisible(), differ);
            // Channel A's selector is hidden exactly when B's buttons are: while linked there is
            // no channel to choose.
            EXPECT_EQ (row->chanButtonA.isVisible(), differ);
            EXPECT_EQ (row->getLabel(), "Out EQ");
        }

        EXPECT_EQ (counter.writes, 0) << (differ ? "filters differ" : "filters agree");
        EXPECT_EQ (allValues (fixture.processor), before);
    }
}

TEST (OutFilterRow, LinkingCopiesAsWholeFilterToBAndUnlinkingGivesBItsControlsBack)
{
    RowFixture f (makeChannelsDiffer);
    auto& fixture = f.fixture;
    // Saves B's own filter before linking, to check later that unlinking gives these values back.
    const auto bBefore = filterValues (fixture);
    const auto undoSteps = fixture.processor.undoStack.size();
    ParameterSpy counter (fixture.processor);
    ASSERT_FALSE (f.row->linked);

    // Linking copies all fourteen settings, the switches included, from A onto B and reports true
    // once.
    f.row->setLinked (true);
    expectChannelsEqual (fixture, true, "linked");
    EXPECT_TRUE (f.row->linked);
    EXPECT_TRUE (f.row->linkButton.getToggleState());
    EXPECT_FALSE (f.row->deltaButtonB.isVisible());
    EXPECT_FALSE (f.row->chanButtonB.isVisible());
    EXPECT_EQ (f.linkCalls, std::vector<bool> { true });

    // A second link request while already linked must not call onLinkChanged again.
    f.row->setLinked (true);
    EXPECT_EQ (f.linkCalls.size(), 1u) << "linking a linked row changes nothing";

    // Unlinking restores B's saved knobs. The switches keep the values copied from A, as the loops
    // below check.
    f.row->setLinked (false);
    EXPECT_FALSE (f.row->linked);
    EXPECT_TRUE (f.row->deltaButtonB.isVisible());
    EXPECT_TRUE (f.row->chanButtonB.isVisible());
    EXPECT_EQ (f.linkCalls, (std::vector<bool> { true, false }));

    // The tolerance comes from the helper per parameter, because the saved values come back
    // through normalised conversion and may not be bit-identical.
    for (const auto* id : knobIdsA)
        EXPECT_NEAR (fixture.raw (onB (id)), bBefore.at (onB (id)), tolerance (fixture.processor, onB (id))) << id;

    for (const auto* id : switchIdsA)
        EXPECT_FLOAT_EQ (fixture.raw (onB (id)), fixture.raw (id)) << id << " keeps A's value";

    EXPECT_EQ (counter.gestures, 0);
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps) << "links record no undo step";
}

TEST (OutFilterRow, ShowingTheLinkWritesNothing)
{
    RowFixture f (makeChannelsDiffer);
    const auto before = allValues (f.fixture.processor);
    ParameterSpy counter (f.fixture.processor);

    // Selects channel B first, so the test also shows that showLinked returns the active channel
    // to A. Unlike setLinked, showLinked copies nothing.
    f.row->chanButtonB.onClick();
    f.row->showLinked (true);
    EXPECT_TRUE (f.row->linked);
    EXPECT_EQ (f.row->getActiveChannel(), 0);
    EXPECT_FALSE (f.row->modeButtonB.isVisible());
    EXPECT_EQ (f.linkCalls, std::vector<bool> { true });

    // B's saved controls are its current ones: unlinking changes nothing either.
    f.row->setLinked (false);
    // Runs queued messages so that any late asynchronous write would be counted before the checks.
    runMessageLoop();
    EXPECT_EQ (counter.writes, 0);
    EXPECT_EQ (allValues (f.fixture.processor), before);
}

TEST (OutFilterRow, WhileLinkedChangesOfAReachBButNotTheOtherWay)
{
    RowFixture f;
    auto& fixture = f.fixture;
    ASSERT_TRUE (f.row->linked);

    // On the message thread a write to A reaches B at once, with no loop needed.
    fixture.setRaw ("outFiltMidGainA", 7.5f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltMidGainB"), 7.5f);

    // From the audio thread (host automation): B follows once the message thread has it.
    std::thread automation ([&] { setPlain (fixture.processor, "outFiltHpA", 300.0f); });
    automation.join();
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
    while (fixture.raw ("outFiltHpB") != 300.0f && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltHpB"), 300.0f);

    // Mirroring runs one way only: A stays at 20000 after B is written.
    fixture.setRaw ("outFiltLpB", 4000.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltLpA"), 20000.0f);

    // Switches are no knobs: A's mode alone does not reach B.
    fixture.setRaw ("outFiltEqModeXA", 1.0f);
    runMessageLoop();
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltEqModeXB"), 0.0f);
}

TEST (OutFilterRow, ReplacingTheWholeStateCopiesNothingAndShowsWhatTheStateHolds)
{
    ProcessorFixture source;
    makeChannelsDiffer (source);

    // Moves A away from its defaults as well, so that loading this state changes both channels. A
    // mirror from A onto B during the load would then show up as a wrong value on B.
    for (const auto* id : knobIdsA) // A away from its defaults too, so that A's values change on loading
        parameter (source.processor, id).setValueNotifyingHost (0.25f);

    source.processor.saveToSlot (7);
    const auto differing = filterValues (source);
    const auto differingState = stateOf (source.processor);

    // Restores the differing state before the row is built, so the row starts unlinked.
    RowFixture f ([&] (ProcessorFixture& fixture) { restore (fixture.processor, differingState); });
    auto& processor = f.fixture.processor;
    ASSERT_FALSE (f.row->linked);

    // A slot with matching filters: the row shows itself linked.
    processor.loadFromSlot (0);
    runMessageLoop();
    EXPECT_TRUE (f.row->linked);
    EXPECT_TRUE (f.row->channelsAgree());

    // A slot whose filters differ loads exactly as stored, and the row shows them unlinked;
    // on the way channel B never takes a value of A's.
    ParameterSpy recorder (processor);
    processor.loadFromSlot (7);
    // Checked once straight after the load and again after the message loop, so neither the
    // synchronous nor the queued handling may alter the loaded filters.
    EXPECT_EQ (filterValues (f.fixture), differing);

    for (const auto* id : knobIdsA)
        for (const auto value : recorder.values[onB (id)])
            EXPECT_NEAR (value, differing.at (onB (id)), tolerance (processor, onB (id))) << onB (id) << " took " << value;

    runMessageLoop();
    EXPECT_EQ (filterValues (f.fixture), differing);
    EXPECT_FALSE (f.row->linked);

    // Undo and redo are replacements too.
    processor.undo();
    runMessageLoop();
    EXPECT_TRUE (f.row->linked);
    processor.redo();
    runMessageLoop();
    EXPECT_EQ (filterValues (f.fixture), differing);
    EXPECT_FALSE (f.row->linked);

    // A host restore on another thread, with the row linked: also exact.
    processor.loadFromSlot (0);
    runMessageLoop();
    ASSERT_TRUE (f.row->linked);
    // The restore runs on another thread while the row is linked. The loop waits up to 5000 ms for
    // the row to notice and unlink, then the filters must equal the stored ones exactly.
    std::thread host ([&] { restore (processor, differingState); });
    host.join();
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
    while (f.row->linked && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    runMessageLoop();
    EXPECT_EQ (filterValues (f.fixture), differing);
    EXPECT_FALSE (f.row->linked);
}

//==============================================================================
TEST (OutFilterRow, DeltaButtonsCycleAndResetAndFollowTheirParameters)
{
    RowFixture f;
    auto& fixture = f.fixture;
    // These are the two glyph strings the delta buttons' texts are compared with below.
    const auto delta = juce::String (juce::CharPointer_UTF8 ("\xce\x94"));
    const auto polarity = juce::String (juce::CharPointer_UTF8 ("\xc3\x98"));
    const auto undoSteps = fixture.processor.undoStack.size();

    // Linked: channel A's button drives both channels.
    const float expectedCycle[] { 1.0f, 2.0f, 1.0f };
    for (const auto expected : expectedCycle)
    {
        f.click (f.row->deltaButtonA);
        EXPECT_FLOAT_EQ (fixture.raw ("outFiltDeltaA"), expected);
        EXPECT_FLOAT_EQ (fixture.raw ("outFiltDeltaB"), expected);
    }

    EXPECT_EQ (f.row->deltaButtonA.getButtonText(), delta);
    EXPECT_TRUE (f.row->deltaButtonA.getToggleState());
    EXPECT_EQ (f.row->deltaButtonA.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1a1510));
    EXPECT_EQ (f.row->deltaButtonA.findColour (juce::TextButton::textColourOnId), juce::Colour (0xff009e8b));
    EXPECT_EQ (f.row->deltaButtonA.getComponentID(), "unifont");

    // Cycling by click adds nothing to the undo stack; the double-click reset below adds exactly
    // one step.
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps) << "the clicks record no undo step";

    f.row->deltaButtonA.onDoubleClick();
    runMessageLoop();
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps + 1) << "the double-click reset records one";
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltDeltaA"), 0.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltDeltaB"), 0.0f);
    EXPECT_FALSE (f.row->deltaButtonA.getToggleState());
    EXPECT_EQ (f.row->deltaButtonA.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff2a2520));

    // Unlinked: each button drives its own channel; a value of 2 shows the polarity flip.
    f.row->setLinked (false);
    fixture.setRaw ("outFiltDeltaB", 1.0f);
    f.click (f.row->deltaButtonB);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltDeltaB"), 2.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltDeltaA"), 0.0f);
    EXPECT_EQ (f.row->deltaButtonB.getButtonText(), polarity);
    EXPECT_EQ (f.row->deltaButtonB.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xfffffde8));
    EXPECT_EQ (f.row->deltaButtonB.findColour (juce::TextButton::textColourOnId), juce::Colour (0xff806919));

    // No message loop runs here, so the reset and its undo step happen synchronously inside
    // onDoubleClick.
    f.row->deltaButtonB.onDoubleClick();
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltDeltaB"), 0.0f);
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps + 2);

    // The first undo brings back what the reset changed, channel A's value untouched.
    fixture.processor.undo();
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltDeltaB"), 2.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltDeltaA"), 0.0f);
}

TEST (OutFilterRow, RouteAndModeButtonsWriteTheirChannelAndBWhileLinked)
{
    RowFixture f;
    auto& fixture = f.fixture;

    // Route A flips from 0 to 1, and B follows while linked.
    f.click (f.row->routeButtonA);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltRouteA"), 1.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltRouteB"), 1.0f);

    // The mode text changes when the parameter's change arrives, not at the click.
    f.row->modeButtonA.setToggleState (true, juce::dontSendNotification);
    f.row->modeButtonA.onClick();
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltEqModeXA"), 1.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltEqModeXB"), 1.0f);
    EXPECT_EQ (f.row->modeButtonA.getButtonText(), "P");
    runMessageLoop();
    EXPECT_EQ (f.row->modeButtonA.getButtonText(), "X");
    EXPECT_EQ (f.row->modeButtonB.getButtonText(), "X");

    f.row->setLinked (false);
    // B's route and mode came from A while linked, so these clicks flip them from 1 back to 0. A
    // keeps its 1 because the row is now unlinked.
    f.click (f.row->routeButtonB);
    f.click (f.row->modeButtonB);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltRouteB"), 0.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltRouteA"), 1.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltEqModeXB"), 0.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltEqModeXA"), 1.0f);
    EXPECT_EQ (f.row->modeButtonB.getButtonText(), "P");

    // Host changes reach the toggles, also from the audio thread.
    std::thread automation ([&] { setPlain (fixture.processor, "outFiltRouteB", 1.0f); });
    automation.join();
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
    while (! f.row->routeButtonB.getToggleState() && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_TRUE (f.row->routeButtonB.getToggleState());
}

TEST (OutFilterRow, ChannelButtonsSelectAndResetOnlyWhileUnlinked)
{
    RowFixture f;
    auto& fixture = f.fixture;
    // The row starts linked, so this write also sets B's mid gain to 4.
    fixture.setRaw ("outFiltMidGainA", 4.0f); // linked: B too
    fixture.setRaw ("outFiltRouteB", 1.0f);

    // While linked, B's selector ignores both click and double-click: A stays active and B's gain
    // is not reset.
    f.row->chanButtonB.onClick();
    f.row->chanButtonB.onDoubleClick();
    EXPECT_EQ (f.row->getActiveChannel(), 0);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltMidGainB"), 4.0f);

    f.row->setLinked (false);
    fixture.setRaw ("outFiltMidGainB", -3.0f);
    f.click (f.row->chanButtonB);
    EXPECT_EQ (f.row->getActiveChannel(), 1);
    EXPECT_TRUE (f.row->chanButtonB.getToggleState());
    EXPECT_FALSE (f.row->chanButtonA.getToggleState());
    // Selecting B makes the proxies read B's values; G shows B's mid gain of -3.
    EXPECT_NEAR (f.row->getProxy (OutFilterRow::G).getValue(), -3.0, 1e-4) << "the proxies show B";

    // A double click resets the channel's filter and mode, not its route or delta.
    fixture.setRaw ("outFiltEqModeXB", 1.0f);
    fixture.setRaw ("outFiltDeltaB", 1.0f);
    f.row->chanButtonB.onDoubleClick();
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltMidGainB"), 0.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltEqModeXB"), 0.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltRouteB"), 1.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltDeltaB"), 1.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltMidGainA"), 4.0f);

    // Linking shows channel A again.
    f.row->setLinked (true);
    EXPECT_EQ (f.row->getActiveChannel(), 0);
    EXPECT_NEAR (f.row->getProxy (OutFilterRow::G).getValue(), 4.0, 1e-4);
}

TEST (OutFilterRow, DoubleClickingTheLinkButtonKeepsTheLinkAndResetsBothFilters)
{
    RowFixture f;
    auto& fixture = f.fixture;
    fixture.setRaw ("outFiltLpA", 3000.0f);
    fixture.setRaw ("outFiltEqModeXA", 1.0f);
    fixture.setRaw ("outFiltEqModeXB", 1.0f);
    fixture.setRaw ("outFiltDeltaA", 2.0f);
    fixture.setRaw ("outFiltRouteA", 1.0f);

    // Each click of the double click counts, then the double click resets.
    f.click (f.row->linkButton);
    f.click (f.row->linkButton);
    f.row->linkButton.onDoubleClick();
    runMessageLoop();

    EXPECT_TRUE (f.row->linked);
    EXPECT_EQ (f.linkCalls, (std::vector<bool> { false, true }));

    // Compares normalised values with each parameter's default, on both channels.
    for (const auto* id : knobIdsA)
    {
        const auto defaultValue = parameter (fixture.processor, id).getDefaultValue();
        EXPECT_FLOAT_EQ (parameter (fixture.processor, id).getValue(), defaultValue) << id;
        EXPECT_FLOAT_EQ (parameter (fixture.processor, onB (id)).getValue(), defaultValue) << onB (id);
    }

    // Both modes are reset with the filters, while A's delta and route keep what was set before.
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltEqModeXA"), 0.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltEqModeXB"), 0.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltDeltaA"), 2.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltRouteA"), 1.0f);
}

//==============================================================================
TEST (OutFilterRow, LayoutAndTheButtonsLooks)
{
    RowFixture f (makeChannelsDiffer);
    auto& row = *f.row;

    // s = 558 / 626; ph = 97; b = ph / 3 = 32; gx = int (135 s) - int (4 s) - b = 85.
    EXPECT_EQ (row.linkButton.getBounds(), juce::Rectangle<int> (524, 48, 28, 28));
    EXPECT_EQ (row.chanButtonA.getBounds(), juce::Rectangle<int> (130, 16, 53, 40));
    EXPECT_EQ (row.chanButtonB.getBounds(), juce::Rectangle<int> (130, 68, 53, 40));
    // The A buttons stack at x 53 = gx - b = 85 - 32, one b apart (14, 46, 78), and B's mode
    // button sits one width to the right at x 85.
    EXPECT_EQ (row.deltaButtonA.getBounds(), juce::Rectangle<int> (53, 14, 32, 32));
    EXPECT_EQ (row.routeButtonA.getBounds(), juce::Rectangle<int> (53, 46, 32, 32));
    EXPECT_EQ (row.modeButtonA.getBounds(), juce::Rectangle<int> (53, 78, 32, 32));
    EXPECT_EQ (row.modeButtonB.getBounds(), juce::Rectangle<int> (85, 78, 32, 32));
    // The proxies cover the graph area, which is 97 tall like ph.
    EXPECT_EQ (row.getProxy (OutFilterRow::TrebTiltG).getBounds(), juce::Rectangle<int> (120, 14, 396, 97));
    EXPECT_EQ (row.getProxy (OutFilterRow::HpQ).getComponentID(), "HpQ");
    bool intercepts = true, childrenIntercept = true;
    // Neither the proxy nor its children take mouse clicks.
    row.getProxy (OutFilterRow::F).getInterceptsMouseClicks (intercepts, childrenIntercept);
    EXPECT_FALSE (intercepts || childrenIntercept);

    EXPECT_EQ (row.routeButtonA.getName(), "routeA");
    EXPECT_EQ (row.routeButtonA.getNormalImage() != nullptr, true);
    EXPECT_EQ (row.modeButtonB.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffcc9900));
    // The two channel selectors share this radio group, which is why selecting B turns A off.
    EXPECT_EQ (row.chanButtonA.getRadioGroupId(), 1001);
    EXPECT_EQ (row.chanButtonA.getTooltip(), "Channel A. Double-click to reset A's filter to defaults.");
    EXPECT_EQ (row.linkButton.getTooltip(),
               "on: link channels. off: restore previous. double click reset just these to their default");
    EXPECT_EQ (row.routeButtonB.getTooltip(), "O=filter at delay output (stable overall tone shaper),  "
                                              "F=filter within the feedback path, cumulative effect over time");
    EXPECT_EQ (row.modeButtonA.getTooltip(), "P=HP/LP Pass filters, X=tilt EQ");
    EXPECT_EQ (row.deltaButtonB.getTooltip(), juce::String (juce::CharPointer_UTF8 (
                  "Ch B: click to cycle \xe2\x80\x94 delta monitor / polarity flip. Double-click to reset.")));
}

TEST (OutFilterRow, RouteButtonsShowTheirIconOnly)
{
    RowFixture f;
    auto& button = f.row->routeButtonA;

    // The same checks run in the normal, hover and pressed states.
    for (const auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        button.setState (state);
        const auto image = paintToImage (button);

        // The icon fills the middle half; around it nothing at all is drawn.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << (int) state;
        EXPECT_EQ (image.getPixelAt (button.getWidth() - 3, button.getHeight() / 2).getAlpha(), 0) << (int) state;
        // Samples 6 px up and left of the centre, inside the icon, and allows a colour distance of
        // 20.
        EXPECT_TRUE (closeTo (image.getPixelAt (button.getWidth() / 2 - 6, button.getHeight() / 2 - 6),
                              juce::Colour (0xfffffde8), 20)) << "the pale square of the off icon";
    }

    // Turning the route on changes the icon only after the parameter change is handled in the
    // message loop.
    f.fixture.setRaw ("outFiltRouteA", 1.0f);
    runMessageLoop();
    const auto on = paintToImage (button);
    EXPECT_TRUE (closeTo (on.getPixelAt (button.getWidth() / 2 - 6, button.getHeight() / 2 - 6),
                          juce::Colour (0xff1a1510), 20)) << "the dark square of the on icon";
}

TEST (OutFilterRow, ParametersTheTreeLacksAreSkipped)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    const auto before = allValues (fixture.processor);

    // Channel B's high-pass, A's bell gain and B's route are missing.
    OutFilterRow row ("Out EQ", fixture.tree, "outFiltHpA", "noSuchHpB", "outFiltHpQA", "outFiltHpQB",
                      "outFiltMidFreqA", "outFiltMidFreqB", "noSuchGainA", "outFiltMidGainB", "outFiltMidQA",
                      "outFiltMidQB", "outFiltLpA", "outFiltLpB", "outFiltLpQA", "outFiltLpQB", "outFiltRouteA",
                      "noSuchRouteB", "outFiltDeltaA", "outFiltDeltaB", "outFiltBassTiltFreqA", "outFiltBassTiltFreqB",
                      "outFiltBassTiltGainA", "outFiltBassTiltGainB", "outFiltTrebTiltFreqA", "outFiltTrebTiltFreqB",
                      "outFiltTrebTiltGainA", "outFiltTrebTiltGainB", "outFiltEqModeXA", "outFiltEqModeXB");
    row.setSize (rowWidth, rowHeight);
    // Only the settings present on both channels are compared when deciding to link, and those are
    // all still at their defaults.
    EXPECT_TRUE (row.linked) << "the settings both channels have agree";
    EXPECT_EQ (allValues (fixture.processor), before);

    // Every operation, including those naming the missing gain, must run without failing. Only the
    // values afterwards are checked.
    paintToImage (row);
    row.setLinked (false);
    row.setLinked (true);
    row.copyChannelParams (0, 1);
    row.resetChannelDefaults (0);
    row.resetSingleParam (OutFilterRow::G, 0);
    row.routeButtonA.triggerClick();
    runMessageLoop();

    // A bell drag moves what exists: the frequency, not the missing gain.
    const OutFilterGeometry g (rowWidth, rowHeight);
    // The geometry is built at the row's size, so this is the bell's pixel on the row for the
    // given frequency at gain 0.
    const auto bell = g.bellPixel (632.456f, 0.0f);
    row.mouseDown (mouseEventAt (row, bell.toFloat()));
    // Dragging 30 px right and 30 px up raises the frequency above 700, and the linked row mirrors
    // it onto B.
    row.mouseDrag (mouseEventAt (row, (bell + juce::Point<int> (30, -30)).toFloat()));
    row.mouseUp (mouseEventAt (row, (bell + juce::Point<int> (30, -30)).toFloat()));
    EXPECT_GT (fixture.raw ("outFiltMidFreqA"), 700.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltMidFreqB"), fixture.raw ("outFiltMidFreqA"));
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltRouteA"), 1.0f);
    // B's route id is missing, so the route click writes only A and the real B route stays 0.
    EXPECT_FLOAT_EQ (fixture.raw ("outFiltRouteB"), 0.0f);
}
