// The processor tells its listeners when a change of a parameter is part of a replacement
// of the whole state (slot load, reset, undo, redo, host restore) rather than an edit.

#include "tests/helpers/ProcessorState.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace pulsotrope::testing;

/** Records, for each change of one parameter, whether the processor said a replacement was under way. */
struct ReplacementWitness : juce::AudioProcessorParameter::Listener
{
    // Registers as a listener on the parameter named by id. The destructor removes the listener,
    // so no callback can reach a destroyed witness.
    ReplacementWitness (PulsotropeProcessor& p, const juce::String& id) : processor (p), watched (parameter (p, id))
    {
        watched.addListener (this);
    }

    ~ReplacementWitness() override { watched.removeListener (this); }

    // Each change is recorded at the moment its callback runs, together with whether the processor
    // reported a replacement in progress at that moment.
    void parameterValueChanged (int, float) override { seen.push_back (processor.isReplacingState()); }
    void parameterGestureChanged (int, bool) override {}

    PulsotropeProcessor& processor;
    juce::RangedAudioParameter& watched;
    std::vector<bool> seen;
};

struct Case
{
    const char* name;
    std::function<void (PulsotropeProcessor&)> replace;
};
} // namespace

TEST (StateReplacement, EveryWholeStateChangeIsMarkedAndCountedButAnEditIsNot)
{
    const Case cases[] = {
        { "slot load", [] (PulsotropeProcessor& p) { p.loadFromSlot (1); } },
        { "reset", [] (PulsotropeProcessor& p) { p.resetAllDefaults(); } },
        { "undo", [] (PulsotropeProcessor& p) { p.undo(); } },
        { "redo", [] (PulsotropeProcessor& p) { p.undo(); p.redo(); } },
        { "host restore", [] (PulsotropeProcessor& p)
          {
              PulsotropeProcessor other;
              // The other processor's state holds a feedbackA value different from the 0.91 set
              // below, so restoring it must change the watched parameter.
              setPlain (other, "feedbackA", 0.05f);
              juce::MemoryBlock block;
              other.getStateInformation (block);
              ASSERT_TRUE (p.restoreStateInformation (block.getData(), (int) block.getSize()));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PulsotropeProcessor processor;
        // The drag gives each case an edit that its replacement then changes; it also leaves a
        // step for undo and redo to act on.
        dragTo (processor, "feedbackA", 0.91f);

        ReplacementWitness witness (processor, "feedbackA");
        const auto before = processor.getStateReplacementCount();
        c.replace (processor);

        // At least one change is required, or the loop below would pass without checking anything.
        ASSERT_FALSE (witness.seen.empty());
        for (bool duringReplacement : witness.seen)
            EXPECT_TRUE (duringReplacement);
        // The count only has to grow, because the redo case replaces the state twice (once for
        // undo, once for redo).
        EXPECT_GT (processor.getStateReplacementCount(), before);
        EXPECT_FALSE (processor.isReplacingState());

        // After the replacement, a plain edit must give exactly one change, not marked as a
        // replacement, and must leave the count unchanged.
        witness.seen.clear();
        const auto afterReplacement = processor.getStateReplacementCount();
        setPlain (processor, "feedbackA", 0.4f);
        ASSERT_EQ (witness.seen.size(), 1u);
        EXPECT_FALSE (witness.seen.front());
        EXPECT_EQ (processor.getStateReplacementCount(), afterReplacement);
    }
}

TEST (StateReplacement, ARefusedStateIsNoReplacement)
{
    PulsotropeProcessor processor;
    const auto before = processor.getStateReplacementCount();
    const char junk[] = "not a state";
    // sizeof includes the terminating null, so all 12 bytes are passed in. The refused restore
    // must return false and add nothing to the count.
    EXPECT_FALSE (processor.restoreStateInformation (junk, (int) sizeof (junk)));
    EXPECT_EQ (processor.getStateReplacementCount(), before);
}
