// The CLAP wrapper in process, seen from both sides: our test host on one, the
// processor on the other. Covers what a host cannot provoke from outside: edits made
// inside the plug-in, latency and parameter-info changes, the raw values processBlock
// reads, and a host that does not keep up.

#include "clap/ClapEntry.h"
#include "clap/ClapPlugin.h"
#include "clap/HostAutomation.h"
#include "processor/PulsotropeProcessor.h"
#include "tests/helpers/AudioThread.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tests/helpers/JoinedLines.h"
#include "tests/helpers/ProcessorState.h"
#include "tests/helpers/XvfbDisplay.h"
#include "tools/hosting/ClapInstance.h"
#include "ui/controls/ParameterWatcher.h"
#include "ui/controls/PollClock.h"
#include "ui/controls/SafeParameterAttachments.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace pulsotrope::testing;
using pulsotrope::hosting::ClapHost;
using pulsotrope::hosting::ClapInputEvents;
using pulsotrope::hosting::ClapInstance;
using pulsotrope::hosting::ClapModule;
using pulsotrope::hosting::ClapOutputEvents;
using pulsotrope::hosting::ClapPortBuffers;

constexpr uint32_t blockSize = 128;

/** What the host received, copied out of the plug-in's events. */
struct Received
{
    uint16_t type;
    uint32_t size;
    clap_id id;
    double value;
    int32_t noteId;
    int16_t portIndex, channel, key;

    bool operator== (const Received& other) const
    {
        return type == other.type && size == other.size && id == other.id && value == other.value
            && noteId == other.noteId && portIndex == other.portIndex && channel == other.channel && key == other.key;
    }
};

std::ostream& operator<< (std::ostream& out, const Received& r)
{
    return out << "{type " << r.type << ", size " << r.size << ", id " << r.id << ", value " << r.value
               << ", note " << r.noteId << "/" << r.portIndex << "/" << r.channel << "/" << r.key << "}";
}

Received gesture (uint16_t type, const char* id) { return { type, 20, expectedHostId (id), 0.0, 0, 0, 0, 0 }; }
Received value (const char* id, double v)      { return { CLAP_EVENT_PARAM_VALUE, 56, expectedHostId (id), v, -1, -1, -1, -1 }; }

void collect (const ClapOutputEvents& events, std::vector<Received>& into)
{
    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& header = events.at (i);

        if (header.type == CLAP_EVENT_PARAM_VALUE)
        {
            const auto& e = events.as<clap_event_param_value> (i);
            into.push_back ({ header.type, header.size, e.param_id, e.value, e.note_id, e.port_index, e.channel, e.key });
        }
        else if (header.type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header.type == CLAP_EVENT_PARAM_GESTURE_END)
        {
            into.push_back ({ header.type, header.size, events.as<clap_event_param_gesture> (i).param_id, 0.0, 0, 0, 0, 0 });
        }
    }
}

class ClapWrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        module = ClapModule::fromEntry (clap_entry, error);
        ASSERT_NE (module, nullptr) << error;

        instance = ClapInstance::create (module, ClapHost::Extensions::usual, error);
        ASSERT_NE (instance, nullptr) << error;

        host().onFlushedEvents = [this] (const ClapOutputEvents& events) { collect (events, received); };
    }

    void TearDown() override
    {
        if (instance != nullptr)
        {
            EXPECT_TRUE (host().getThreadViolations().empty()) << joined (host().getThreadViolations());
        }

        instance.reset();
        module.reset();
    }

    ClapHost& host() { return instance->getHost(); }

    PulsotropeProcessor& processor()
    {
        auto* wrapped = pulsotrope::clap::ClapPlugin::from (&instance->getPlugin()).getProcessor();
        return *dynamic_cast<PulsotropeProcessor*> (wrapped);
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor().apvts.getParameter (id); }

    clap_process_status processOneBlock (ClapOutputEvents& out, const ClapInputEvents& in = {})
    {
        std::vector<float> left (blockSize, 0.1f), right (blockSize, -0.1f);
        ClapPortBuffers io;
        io.numChannels = 2;
        io.channels[0] = left.data();
        io.channels[1] = right.data();
        return instance->process (blockSize, &io, 1, &io, 1, in, out);
    }

    std::shared_ptr<ClapModule> module;
    std::unique_ptr<ClapInstance> instance;
    std::vector<Received> received;
};
} // namespace

TEST_F (ClapWrapperTest, EditorEditsReachTheHostAsGesturesAndValues)
{
    auto& feedback = parameter ("feedbackA");
    feedback.beginChangeGesture();
    feedback.setValueNotifyingHost (0.5f);
    feedback.endChangeGesture();

    // A choice reaches the host as its index; a bare value needs no gesture.
    parameter ("onsetSource").setValueNotifyingHost (1.0f);

    EXPECT_EQ (host().flushRequests.load(), 1) << "one request until the host flushes";
    host().runPendingWork();

    const std::vector<Received> expected {
        gesture (CLAP_EVENT_PARAM_GESTURE_BEGIN, "feedbackA"),
        value ("feedbackA", 0.5),
        gesture (CLAP_EVENT_PARAM_GESTURE_END, "feedbackA"),
        value ("onsetSource", 2.0)
    };
    EXPECT_EQ (received, expected);

    parameter ("panA").setValueNotifyingHost (0.75f);
    EXPECT_EQ (host().flushRequests.load(), 2);
}

TEST_F (ClapWrapperTest, EditsWhileProcessingLeaveThroughProcess)
{
    ASSERT_TRUE (instance->activate (48000.0, 1, blockSize));

    parameter ("msMode").setValueNotifyingHost (1.0f);
    host().runPendingWork();
    EXPECT_TRUE (received.empty()) << "no flush while active";

    std::vector<Received> fromProcess;

    runOnAudioThread ([&]
    {
        // A change the processor itself makes on the audio thread must not ask for a
        // flush from there (the host records that as a violation).
        parameter ("holdMode").setValueNotifyingHost (1.0f);

        ClapOutputEvents out;
        EXPECT_EQ (processOneBlock (out), CLAP_PROCESS_CONTINUE);
        collect (out, fromProcess);
        instance->stopProcessing();
    });

    const std::vector<Received> expected { value ("msMode", 1.0), value ("holdMode", 1.0) };
    EXPECT_EQ (fromProcess, expected);
    instance->deactivate();
}

TEST_F (ClapWrapperTest, HostValuesReachTheRawValuesProcessBlockReads)
{
    // Inactive: through a flush on the main thread. A skewed range shows that the host
    // moves JUCE's normalised value, an integer that it sends its own value.
    ClapInputEvents in;
    in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("xFadeMs"), 0.5).header);
    in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("denominatorIndex"), 11.0).header);
    ClapOutputEvents out;
    instance->flushParams (in, out);

    const auto& smooth = parameter ("xFadeMs");
    EXPECT_FLOAT_EQ (processor().apvts.getRawParameterValue ("xFadeMs")->load(), smooth.convertFrom0to1 (0.5f));
    EXPECT_EQ (processor().apvts.getRawParameterValue ("denominatorIndex")->load(), 11.0f);

    // Active: as events of a block, applied before the block runs.
    ASSERT_TRUE (instance->activate (48000.0, 1, blockSize));

    runOnAudioThread ([&]
    {
        ClapInputEvents blockEvents;
        blockEvents.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("onsetSource"), 2.0).header);
        blockEvents.add (pulsotrope::hosting::makeParamValueEvent (3, expectedHostId ("feedbackB"), 0.9).header);
        ClapOutputEvents blockOut;
        EXPECT_EQ (processOneBlock (blockOut, blockEvents), CLAP_PROCESS_CONTINUE);
        EXPECT_EQ (blockOut.size(), 0u) << "the host's own values came back";
        instance->stopProcessing();
    });

    EXPECT_EQ (processor().apvts.getRawParameterValue ("onsetSource")->load(), 2.0f);
    EXPECT_FLOAT_EQ (processor().apvts.getRawParameterValue ("feedbackB")->load(), 0.9f);
    instance->deactivate();
}

// Values from the host on the audio thread are applied there without a lock (the module
// test counts that) and reach the rest on the main thread: the editor's attachments and
// watchers, the tree and with it a state saved at once; never the host again.
TEST_F (ClapWrapperTest, HostAutomationWhileActiveReachesTheEditorTheTreeAndASavedStateButNotTheHost)
{
    std::vector<float> attached;
    SafeParameterAttachment attachment (processor().apvts, "feedbackA", [&attached] (float v) { attached.push_back (v); });
    std::vector<ParameterWatcher::Changes> watched;
    ParameterWatcher watcher (processor().apvts, { "onsetSource" }, [&watched] (ParameterWatcher::Changes c) { watched.push_back (c); });

    ASSERT_TRUE (instance->activate (48000.0, 1, blockSize));
    std::vector<Received> fromAudioThread;

    runOnAudioThread ([&]
    {
        ClapInputEvents events;
        events.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("feedbackA"), 0.9).header);
        events.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("onsetSource"), 2.0).header);
        ClapOutputEvents out;
        EXPECT_EQ (processOneBlock (out, events), CLAP_PROCESS_CONTINUE);
        collect (out, fromAudioThread);

        // A flush while active runs on the audio thread too.
        ClapInputEvents flushed;
        flushed.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("panA"), 0.25).header);
        ClapOutputEvents flushOut;
        instance->flushParams (flushed, flushOut);
        collect (flushOut, fromAudioThread);
        instance->stopProcessing();
    });

    EXPECT_FLOAT_EQ (plain (processor(), "feedbackA"), 0.9f) << "for the block that came with it";
    EXPECT_TRUE (attached.empty()) << "a listener ran on the audio thread";

    // Nothing has run on the main thread since: a state saved now still holds the values.
    const auto saved = instance->saveState();
    ASSERT_TRUE (saved.has_value());
    PulsotropeProcessor restored;
    restored.setStateInformation (saved->data(), (int) saved->size());
    EXPECT_FLOAT_EQ (plain (restored, "feedbackA"), 0.9f);
    EXPECT_EQ (plain (restored, "onsetSource"), 2.0f);
    EXPECT_FLOAT_EQ (plain (restored, "panA"), parameter ("panA").convertFrom0to1 (0.25f));

    host().runFor (std::chrono::milliseconds (100));
    ASSERT_FALSE (attached.empty());
    EXPECT_FLOAT_EQ (attached.back(), 0.9f);
    ASSERT_EQ (watched.size(), 1u);
    EXPECT_TRUE (watched[0].edited);
    EXPECT_FALSE (watched[0].stateReplaced);
    EXPECT_FLOAT_EQ ((float) processor().apvts.copyState().getChildWithProperty ("id", "feedbackA")["value"], 0.9f);

    EXPECT_TRUE (fromAudioThread.empty()) << "the host's own values came back";
    EXPECT_EQ (host().flushRequests.load(), 0);
    instance->deactivate();
    host().runPendingWork();
    EXPECT_TRUE (received.empty()) << "the host's own values came back";

    // The editor's own edits still reach the host.
    parameter ("feedbackA").setValueNotifyingHost (0.2f);
    host().runPendingWork();
    EXPECT_EQ (received, (std::vector<Received> { value ("feedbackA", 0.2f) }));
}

// The tree learns a value on the main thread while the audio thread may already apply the
// next one; the tree must not set the parameter back to the value it is told about.
TEST (HostAutomation, AValueArrivingWhileTheTreeLearnsThePreviousOneIsKept)
{
    PulsotropeProcessor processor;
    pulsotrope::clap::HostAutomation automation (processor, &processor.apvts);
    const auto index = parameter (processor, "feedbackA").getParameterIndex();

    struct NextValueMeanwhile : juce::ValueTree::Listener
    {
        pulsotrope::clap::HostAutomation& automation;
        int index;
        bool applied = false;

        NextValueMeanwhile (pulsotrope::clap::HostAutomation& a, int i) : automation (a), index (i) {}

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) override
        {
            if (! applied && tree["id"].toString() == "feedbackA")
            {
                applied = true;
                automation.apply (index, 0.8f);
            }
        }
    } meanwhile (automation, index);

    processor.apvts.state.addListener (&meanwhile);
    automation.apply (index, 0.3f);
    automation.deliverPending();
    ASSERT_TRUE (meanwhile.applied);
    EXPECT_NEAR (plain (processor, "feedbackA"), 0.8f, 1.0e-6f);
    EXPECT_NEAR (parameter (processor, "feedbackA").getValue(), 0.8f, 1.0e-6f);

    automation.deliverPending();
    processor.apvts.state.removeListener (&meanwhile);
    EXPECT_NEAR ((float) processor.apvts.state.getChildWithProperty ("id", "feedbackA")["value"], 0.8f, 1.0e-6f);
}

TEST_F (ClapWrapperTest, AHostThatFallsBehindIsToldToReadAllValuesAgain)
{
    // More edits than the queue holds, without the host flushing in between.
    auto& pan = parameter ("panB");

    for (int i = 0; i < 5000; ++i)
        pan.setValueNotifyingHost ((float) (i % 100) / 100.0f);

    host().runPendingWork();

    const auto rescans = host().getParamRescans();
    ASSERT_EQ (rescans.size(), 1u);
    EXPECT_NE (rescans[0] & CLAP_PARAM_RESCAN_VALUES, 0u);
    EXPECT_EQ (received.size(), pulsotrope::clap::ParameterEventQueue::capacity);

    // A host whose own list is full loses events too.
    parameter ("panA").setValueNotifyingHost (0.1f);
    parameter ("panA").setValueNotifyingHost (0.2f);
    ClapOutputEvents small;
    small.setCapacity (1);
    instance->flushParams ({}, small);
    EXPECT_EQ (small.size(), 1u);

    host().runPendingWork();
    EXPECT_EQ (host().getParamRescans().size(), 2u);
}

TEST_F (ClapWrapperTest, ALatencyChangeAsksForARestartAndIsReportedOnActivation)
{
    ASSERT_TRUE (instance->activate (48000.0, 1, blockSize));
    EXPECT_EQ (host().latencyChanges.load(), 0);

    processor().setLatencySamples (64);
    host().runPendingWork();
    EXPECT_EQ (host().restartRequests.load(), 1);

    instance->deactivate();
    ASSERT_TRUE (instance->activate (48000.0, 1, blockSize));
    EXPECT_EQ (host().latencyChanges.load(), 1);

    const auto* latency = instance->getExtension<clap_plugin_latency> (CLAP_EXT_LATENCY);
    EXPECT_EQ (latency->get (&instance->getPlugin()), 64u);
    instance->deactivate();
}

TEST_F (ClapWrapperTest, ChangedParameterInfoOrStateReachesTheHost)
{
    processor().updateHostDisplay (juce::AudioProcessorListener::ChangeDetails{}.withParameterInfoChanged (true));
    processor().updateHostDisplay (juce::AudioProcessorListener::ChangeDetails{}.withNonParameterStateChanged (true));
    host().runPendingWork();

    const auto rescans = host().getParamRescans();
    ASSERT_EQ (rescans.size(), 1u);
    EXPECT_EQ (rescans[0], CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_INFO);
    EXPECT_EQ (host().dirtyMarks.load(), 1);
}

TEST_F (ClapWrapperTest, ADeactivatedSidechainPortDisablesTheSidechainBus)
{
    const auto* activation = instance->getExtension<clap_plugin_audio_ports_activation> (CLAP_EXT_AUDIO_PORTS_ACTIVATION);
    ASSERT_NE (activation, nullptr);
    EXPECT_EQ (instance->getExtension<clap_plugin_audio_ports_activation> (CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT), activation);
    EXPECT_FALSE (activation->can_activate_while_processing (&instance->getPlugin()));

    ASSERT_TRUE (instance->activate (48000.0, 1, blockSize));
    EXPECT_EQ (processor().getChannelCountOfBus (true, 1), 2) << "CLAP ports start active";
    EXPECT_FALSE (activation->set_active (&instance->getPlugin(), true, 1, false, 32)) << "not while active";
    instance->deactivate();

    ASSERT_TRUE (activation->set_active (&instance->getPlugin(), true, 1, false, 32));
    EXPECT_FALSE (activation->set_active (&instance->getPlugin(), true, 2, false, 32));
    ASSERT_TRUE (instance->activate (48000.0, 1, blockSize));
    EXPECT_EQ (processor().getChannelCountOfBus (true, 1), 0);
    instance->deactivate();

    ASSERT_TRUE (activation->set_active (&instance->getPlugin(), true, 1, true, 32));
    ASSERT_TRUE (instance->activate (48000.0, 1, blockSize));
    EXPECT_EQ (processor().getChannelCountOfBus (true, 1), 2);
    instance->deactivate();
}

// The editor asking for a new size: nothing of it needs a window on screen, but JUCE
// reads the display's scale, so a private X server stands by. It has to outlive JUCE's
// connection to it, which closes only when the test process shuts JUCE down.
TEST_F (ClapWrapperTest, AnEditorThatChangesItsSizeAsksTheHostAndFollowsItsAnswer)
{
    static XvfbDisplay xvfb;
    ASSERT_TRUE (xvfb.isRunning()) << xvfb.getError();
    ::setenv ("DISPLAY", xvfb.getName().c_str(), 1);

    const auto* gui = instance->getExtension<clap_plugin_gui> (CLAP_EXT_GUI);
    ASSERT_TRUE (gui->create (&instance->getPlugin(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (&instance->getPlugin(), 2.0));

    auto* editor = processor().getActiveEditor();
    ASSERT_NE (editor, nullptr);
    const auto original = editor->getBounds();

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (&instance->getPlugin(), &width, &height));
    EXPECT_EQ (width, (uint32_t) original.getWidth() * 2) << "physical pixels at the host's scale";

    // Accepted: the plug-in's size follows the editor.
    editor->setSize (original.getWidth() + 50, original.getHeight() + 20);
    auto requests = host().getResizeRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0], std::make_pair ((uint32_t) (original.getWidth() + 50) * 2, (uint32_t) (original.getHeight() + 20) * 2));
    ASSERT_TRUE (gui->get_size (&instance->getPlugin(), &width, &height));
    EXPECT_EQ (std::make_pair (width, height), requests[0]);

    // Refused: the editor goes back to the size the host keeps.
    host().setAcceptsResize (false);
    editor->setSize (original.getWidth(), original.getHeight());
    requests = host().getResizeRequests();
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (editor->getWidth(), original.getWidth() + 50);
    EXPECT_EQ (editor->getHeight(), original.getHeight() + 20);

    gui->destroy (&instance->getPlugin());
    EXPECT_EQ (processor().getActiveEditor(), nullptr);
}

// With the editor open the host's values reach the listeners in the editor's poll round,
// where its controls pick up all else that changed and ask to be drawn together: told at
// every timer and fd callback of the host, they would each be drawn in frames of their
// own. Without an editor the next callback tells them, as before.
TEST_F (ClapWrapperTest, WithTheEditorOpenHostAutomationReachesTheListenersInItsPollRound)
{
    static XvfbDisplay xvfb;
    ASSERT_TRUE (xvfb.isRunning()) << xvfb.getError();
    ::setenv ("DISPLAY", xvfb.getName().c_str(), 1);

    struct Heard : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override { values.push_back (value); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    } heard;

    parameter ("feedbackA").addListener (&heard);
    const auto* gui = instance->getExtension<clap_plugin_gui> (CLAP_EXT_GUI);
    const auto* timers = instance->getExtension<clap_plugin_timer_support> (CLAP_EXT_TIMER_SUPPORT);
    ASSERT_NE (timers, nullptr);
    ASSERT_TRUE (gui->create (&instance->getPlugin(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (instance->activate (48000.0, 1, blockSize));

    const auto automate = [this] (double hostValue)
    {
        runOnAudioThread ([&]
        {
            ClapInputEvents events;
            events.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("feedbackA"), hostValue).header);
            ClapOutputEvents out;
            processOneBlock (out, events);
            instance->stopProcessing();
        });
    };

    // A callback that runs none of JUCE's messages, so no poll round inside it.
    constexpr clap_id idle = CLAP_INVALID_ID;

    automate (0.9);
    timers->on_timer (&instance->getPlugin(), idle);
    EXPECT_TRUE (heard.values.empty()) << "told outside the editor's round";

    PollClock::pollNow();
    ASSERT_EQ (heard.values.size(), 1u);
    EXPECT_FLOAT_EQ (parameter ("feedbackA").convertFrom0to1 (heard.values[0]), 0.9f);

    gui->destroy (&instance->getPlugin());
    automate (0.3);
    timers->on_timer (&instance->getPlugin(), idle);
    ASSERT_EQ (heard.values.size(), 2u) << "without an editor, at the host's callback";
    EXPECT_FLOAT_EQ (parameter ("feedbackA").convertFrom0to1 (heard.values[1]), 0.3f);

    instance->deactivate();
    parameter ("feedbackA").removeListener (&heard);
}
