// A host's audio thread with the plug-in's editor open, every parameter automated in
// every block and MIDI notes coming in, watched for heap operations and locks (see
// AudioThreadMonitor): through the CLAP module there must be none at all; through the
// VST3 module, none beyond what JUCE's own VST3 client takes in a module with nothing of
// ours in it (EmptyJucePlugin, measured the same way in the same host). The figures and
// the code each lock comes from go to stdout and to AudioThreadVst3.txt and
// AudioThreadClap.txt next to the test binary.

#include "tests/helpers/AudioThreadMonitor.h"
#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/X11TestWindow.h"
#include "tests/helpers/XvfbDisplay.h"
#include "tools/hosting/ClapInstance.h"
#include "tools/hosting/ModuleHost.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <iostream>
#include <sstream>
#include <thread>

namespace
{
using namespace pulsotrope::testing;
using pulsotrope::hosting::ClapHost;
using pulsotrope::hosting::ClapInputEvents;
using pulsotrope::hosting::ClapInstance;
using pulsotrope::hosting::ClapModule;
using pulsotrope::hosting::ClapOutputEvents;
using pulsotrope::hosting::ClapPortBuffers;
using Monitor = AudioThreadMonitor;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int warmUpBlocks = 20;   // after the first; the counted blocks follow
constexpr int countedBlocks = 400; // about 2 s, in real time
constexpr int noteEvery = 4;       // blocks

/** Every parameter moves in every block, between two values half the range apart; the
    bypass lane stays off, so that every block is processed. */
float automatedValue (int parameterIndex, int block, bool isBypass)
{
    if (isBypass)
        return 0.0f;

    return std::fmod (0.13f + 0.29f * (float) parameterIndex + 0.5f * (float) (block % 2), 1.0f);
}

/** A short tone burst at the start of every few blocks, so that onsets come in too. */
void fillInput (float* const* channels, int numChannels, int block)
{
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < blockSize; ++i)
            channels[ch][i] = block % noteEvery == 0 && i < 64 ? 0.5f * std::sin (0.2f * (float) i) : 0.0f;
}

/** What one run measured: the first block alone (one-time work a host's thread does
    once), the warm-up blocks after it, and the counted blocks with where each of their
    operations came from. */
struct Measurement
{
    Monitor::Attribution firstBlock;
    Monitor::Counts warmUp;
    Monitor::Attribution counted;
};

/** Runs the blocks on a thread of its own, in real time, while `serveMainThread` keeps
    the host's main thread (and with it the editor) going. `processBlock (block)` is the
    host's call into the plug-in, the only thing watched; `prepareBlock (block)` is the
    host's own work before it (automation, MIDI, input), which is not. */
Measurement runAudioThread (const std::string& modulePath,
                            const std::function<void (int)>& prepareBlock,
                            const std::function<void (int)>& processBlock,
                            const std::function<void()>& serveMainThread,
                            const std::function<void()>& onAudioThreadEnd = {})
{
    Measurement measurement;
    std::atomic<bool> finished { false };

    std::thread audio ([&]
    {
        const auto period = std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));
        auto due = std::chrono::steady_clock::now();
        const auto totalBlocks = 1 + warmUpBlocks + countedBlocks;

        for (int block = 0; block < totalBlocks; ++block)
        {
            if (block == 0 || block == 1 || block == 1 + warmUpBlocks)
                Monitor::reset();

            prepareBlock (block);

            {
                const Monitor::Scope watched;
                processBlock (block);
            }

            if (block == 0)
            {
                measurement.firstBlock = Monitor::attribute (modulePath);
                due = std::chrono::steady_clock::now();
            }
            else if (block == warmUpBlocks)
            {
                measurement.warmUp = Monitor::counts();
            }

            due += period;
            std::this_thread::sleep_until (due);
        }

        if (onAudioThreadEnd)
            onAudioThreadEnd();

        finished = true;
    });

    while (! finished)
        serveMainThread();

    audio.join();
    measurement.counted = Monitor::attribute (modulePath);
    return measurement;
}

Monitor::Counts total (const Monitor::Attribution& a)
{
    auto sum = a.inModule;
    sum += a.inHost;
    return sum;
}

std::string describe (const char* what, const Measurement& m)
{
    std::ostringstream text;
    text << what << "\n"
         << "  first block:            " << total (m.firstBlock).describe() << "\n"
         << m.firstBlock.describe (1)
         << "  next " << warmUpBlocks << " blocks:         " << m.warmUp.describe() << "\n"
         << "  " << countedBlocks << " counted blocks:    " << total (m.counted).describe() << "\n"
         << m.counted.describe (countedBlocks);
    return text.str();
}

/** Prints the figures and keeps them in `fileName` next to the test binary. */
void report (const std::string& fileName, const std::string& text)
{
    std::cout << text << std::endl;
    std::ofstream (std::string (PULSOTROPE_REPORT_DIR) + "/" + fileName) << text;
}

//==============================================================================
/** The test's private X server, shared by the tests of this process. The host's JUCE
    keeps its connection to it until the test process shuts JUCE down, after the tests,
    and Xlib ends a process whose server goes away first: the server dies with the
    process instead. */
class AudioThreadWithEditorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (xvfb == nullptr)
            xvfb = new XvfbDisplay();

        if (xvfb->isRunning())
            ::setenv ("DISPLAY", xvfb->getName().c_str(), 1);
    }

    void SetUp() override
    {
        if (! Monitor::isCounting)
            GTEST_SKIP() << Monitor::notCounting;

        ASSERT_TRUE (xvfb->isRunning()) << xvfb->getError();
    }

    static XvfbDisplay* xvfb;
};

XvfbDisplay* AudioThreadWithEditorTest::xvfb = nullptr;

void runMessageLoopFor (int milliseconds)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < until)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

/** One VST3 module through JUCE's VST3 hosting, as a JUCE-based host runs it: its editor
    in a window of the host's, parameter changes set on the host's parameters before each
    block, which the hosting hands to the module as the block's parameter changes. */
Measurement measureVst3 (const juce::File& bundle, const std::string& binary, int& editorWidth)
{
    auto loaded = pulsotrope::hosting::loadVst3 (bundle, sampleRate, blockSize);
    EXPECT_TRUE (loaded) << loaded.error;

    if (! loaded)
        return {};

    auto& plugin = *loaded.instance;
    plugin.prepareToPlay (sampleRate, blockSize);

    auto window = std::make_unique<juce::DocumentWindow> ("host", juce::Colours::black, 0, true);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    EXPECT_NE (editor, nullptr);

    if (editor != nullptr)
    {
        window->setContentNonOwned (editor.get(), true);
        window->setVisible (true);
    }

    runMessageLoopFor (500);
    editorWidth = editor != nullptr ? editor->getWidth() : 0;

    const auto parameters = plugin.getParameters();
    const auto* bypass = plugin.getBypassParameter();
    juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    const auto measurement = runAudioThread (
        binary,
        [&] (int block)
        {
            for (int i = 0; i < parameters.size(); ++i)
                parameters[i]->setValue (automatedValue (i, block, parameters[i] == bypass));

            midi.clear();

            if (block % noteEvery == 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), 200);
            }

            buffer.clear();
            fillInput (buffer.getArrayOfWritePointers(), 2, block);
        },
        [&] (int) { plugin.processBlock (buffer, midi); },
        [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); });

    runMessageLoopFor (100);
    EXPECT_NE (plugin.getActiveEditor(), nullptr) << "the editor stayed open";

    window->clearContentComponent();
    editor.reset();
    window.reset();
    plugin.releaseResources();
    runMessageLoopFor (50);
    return measurement;
}
} // namespace

TEST_F (AudioThreadWithEditorTest, TheVst3ModuleAllocatesAndLocksNothingBeyondJucesOwnVst3Client)
{
    // A host records X errors instead of letting Xlib end the process (a bare X server
    // answers some of JUCE's window set-up with BadAtom); the window itself is not used.
    const X11TestWindow errorHandler (xvfb->getName(), 1, 1, 0);

    int baselineEditorWidth = 0, ourEditorWidth = 0;
    const auto baseline = measureVst3 (juce::File (PULSOTROPE_EMPTY_JUCE_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory(),
                                       PULSOTROPE_EMPTY_JUCE_VST3_BINARY, baselineEditorWidth);
    const auto ours = measureVst3 (builtVst3Bundle(), PULSOTROPE_VST3_BINARY, ourEditorWidth);

    report ("AudioThreadVst3.txt", describe ("EmptyJucePlugin.vst3 (JUCE's VST3 client, 107 parameters in a tree, empty editor)", baseline)
                                   + "\n" + describe ("Pulsotrope.vst3 with its editor open", ours));

    EXPECT_EQ (baselineEditorWidth, 400) << "the baseline's editor was not embedded";
    EXPECT_GT (ourEditorWidth, 100) << "our editor was not embedded";

    // The counter sees the module: JUCE's client takes its callback lock in every block.
    EXPECT_GE (baseline.counted.inModule.locks(), (uint64_t) countedBlocks);

    // How many parameters JUCE's client finds changed in a block depends on whether the
    // host's message thread handed the same value to the module's controller first, so
    // the totals vary a little from run to run; what the module does must not: each of
    // its heap operations and locks must be one JUCE's client makes in the empty module.
    EXPECT_LE (ours.counted.inModule.heapOperations(), baseline.counted.inModule.heapOperations());

    std::set<std::string> baselineOrigins;

    for (const auto& origin : baseline.counted.origins)
        if (origin.inModule)
            baselineOrigins.insert (origin.callChain);

    for (const auto& origin : ours.counted.origins)
    {
        if (! origin.inModule)
            continue;

        EXPECT_FALSE (origin.inOurCode) << "our code on the audio thread: " << origin.callChain << ", " << origin.counts.describe();
        EXPECT_EQ (baselineOrigins.count (origin.callChain), 1u) << "not in the empty module: " << origin.callChain;
    }
}

TEST_F (AudioThreadWithEditorTest, TheClapModuleAllocatesAndLocksNothingAtAll)
{
    std::string error;
    auto module = ClapModule::open (builtClapModule().getFullPathName().toStdString(), error);
    ASSERT_NE (module, nullptr) << error;
    auto instance = ClapInstance::create (module, ClapHost::Extensions::usual, error);
    ASSERT_NE (instance, nullptr) << error;

    const auto* plugin = &instance->getPlugin();
    auto* gui = instance->getExtension<clap_plugin_gui> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (plugin, 1.0));

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (plugin, &width, &height));
    X11TestWindow window (xvfb->getName(), (int) width, (int) height, 0xff00ff);
    ASSERT_TRUE (window.isOpen());

    clap_window parent {};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window.getWindowId();
    ASSERT_TRUE (gui->set_parent (plugin, &parent));
    ASSERT_TRUE (gui->show (plugin));

    auto& host = instance->getHost();
    ASSERT_TRUE (instance->activate (sampleRate, 1, blockSize));
    host.runFor (std::chrono::milliseconds (300));
    EXPECT_EQ (window.countChildWindows(), 1) << "the editor is not open in the host's window";

    const auto infos = instance->getParameterInfos();
    ASSERT_FALSE (infos.empty());

    const auto hostValue = [&infos] (size_t i, int block)
    {
        const auto& info = infos[i];
        const auto normalised = automatedValue ((int) i, block, (info.flags & CLAP_PARAM_IS_BYPASS) != 0);
        const auto plain = info.min_value + (double) normalised * (info.max_value - info.min_value);
        return (info.flags & CLAP_PARAM_IS_STEPPED) != 0 ? std::round (plain) : plain;
    };

    ClapInputEvents in;
    in.reserve (infos.size() + 8);
    ClapOutputEvents out;
    out.reserve (3 * infos.size()); // a value and a gesture's two ends for each parameter
    std::vector<float> left (blockSize), right (blockSize), scLeft (blockSize), scRight (blockSize);
    float* main[2] = { left.data(), right.data() };
    float* sidechain[2] = { scLeft.data(), scRight.data() };
    std::atomic<int> failedBlocks { 0 };

    const auto measurement = runAudioThread (
        PULSOTROPE_CLAP_BINARY,
        [&] (int block)
        {
            in.clear();
            out.clear();

            for (size_t i = 0; i < infos.size(); ++i)
                in.add (pulsotrope::hosting::makeParamValueEvent (0, infos[i].id, hostValue (i, block), infos[i].cookie).header);

            if (block % noteEvery == 0)
            {
                in.add (pulsotrope::hosting::makeNoteEvent (CLAP_EVENT_NOTE_ON, 10, 0, 60, 0.8).header);
                in.add (pulsotrope::hosting::makeNoteEvent (CLAP_EVENT_NOTE_OFF, 200, 0, 60, 0.0).header);
            }

            fillInput (main, 2, block);
            fillInput (sidechain, 2, block + 1);
        },
        [&] (int)
        {
            ClapPortBuffers inputs[2], outputs[1];
            inputs[0].numChannels = inputs[1].numChannels = outputs[0].numChannels = 2;

            for (int ch = 0; ch < 2; ++ch)
            {
                inputs[0].channels[ch] = outputs[0].channels[ch] = main[ch];
                inputs[1].channels[ch] = sidechain[ch];
            }

            if (instance->process ((uint32_t) blockSize, inputs, 2, outputs, 1, in, out) != CLAP_PROCESS_CONTINUE)
                ++failedBlocks;
        },
        [&host] { host.runFor (std::chrono::milliseconds (5)); },
        [&] { instance->stopProcessing(); });

    report ("AudioThreadClap.txt", describe ("Pulsotrope.clap with its editor open", measurement));

    EXPECT_EQ (failedBlocks.load(), 0);
    EXPECT_EQ (total (measurement.firstBlock).total(), 0u) << measurement.firstBlock.describe (1);
    EXPECT_EQ (measurement.warmUp.total(), 0u) << measurement.warmUp.describe();
    EXPECT_EQ (total (measurement.counted).total() + measurement.counted.unrecorded, 0u) << measurement.counted.describe (countedBlocks);

    const auto saved = instance->saveState();
    ASSERT_TRUE (saved.has_value());
    auto restored = ClapInstance::create (module, ClapHost::Extensions::usual, error);
    ASSERT_NE (restored, nullptr) << error;
    ASSERT_TRUE (restored->loadState (*saved));

    // What the host reads back is what a state saved right away holds. (With the editor
    // open, its links and rules answer the host's writes with writes of their own, so a
    // value need not be the one sent last; the wrapper's unit test checks that host
    // values arrive.)
    for (size_t i = 0; i < infos.size(); ++i)
    {
        SCOPED_TRACE (infos[i].name);
        const auto range = infos[i].max_value - infos[i].min_value;
        const auto reported = instance->getParameterValue (infos[i].id).value_or (-1.0);
        EXPECT_GE (reported, infos[i].min_value);
        EXPECT_LE (reported, infos[i].max_value);
        EXPECT_NEAR (restored->getParameterValue (infos[i].id).value_or (-1.0), reported, 1.0e-4 * range);
    }

    instance->deactivate();
    gui->destroy (plugin);
    host.runFor (std::chrono::milliseconds (50));
    EXPECT_TRUE (host.getThreadViolations().empty());
}
