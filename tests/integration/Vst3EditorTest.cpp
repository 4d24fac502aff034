// The VST3 module's editor as a host shows it, through JUCE's VST3 hosting, on a private
// X server: the host's window embeds the plug-in's view, which opens at its default size,
// lets the host resize it within its limits, follows the host's mode switch, draws its
// text in the same faces in the process's first editor as in later ones, and opens and
// closes again and again while the plug-in plays under automation without an X error;
// at the minimum size its labels stay in their panels and "Dry" and "Wet" apart.
// The tests keep screenshots (Vst3EditorSane.png, Vst3EditorFafo.png,
// Vst3EditorFirstTopBar.png, Vst3EditorMinimumSize.png next to the test binary).

#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/EditorCaptures.h"
#include "tests/helpers/HostStateBlocks.h"
#include "tests/helpers/MinimumSizePixels.h"
#include "tests/helpers/ResidentMemory.h"
#include "tests/helpers/X11TestWindow.h"
#include "tests/helpers/XvfbDisplay.h"
#include "tools/hosting/HostedParameters.h"
#include "tools/hosting/ModuleHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

#if PULSOTROPE_ADDRESS_SANITIZER
// A quarantine that the warm-up of the hundred editors below fills, so that their bound on
// memory growth stays tight (AddressSanitizer's own default is 256 MB).
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }
#endif

namespace
{
using namespace pulsotrope::testing;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr uint32_t parentBackground = 0xff00ff; // a colour no editor paints
constexpr int defaultWidth = 1340, defaultHeight = 875;

std::string realErrors (const std::vector<X11TestWindow::Error>& errors)
{
    std::string text;

    for (const auto& error : errors)
        if (! error.isMissingWindowManagerAtom())
            text += error.describe() + "\n";

    return text;
}

void savePng (const std::vector<uint32_t>& pixels, int width, int height, const juce::File& file)
{
    juce::Image image (juce::Image::RGB, width, height, false);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour (0xff000000 | pixels[(size_t) (y * width + x)]));

    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

int uncoveredPixels (const std::vector<uint32_t>& pixels, int windowWidth, int width, int height)
{
    if (pixels.empty())
        return width * height;

    int uncovered = 0;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            uncovered += pixels[(size_t) (y * windowWidth + x)] == parentBackground ? 1 : 0;

    return uncovered;
}

// The top bar's bounds at the default size.
const juce::Rectangle<int> topBar { 50, 50, 1240, 38 };

/** Counts the changes a hosted plug-in reports for any of its parameters. */
struct ParameterChanges : private juce::AudioProcessorParameter::Listener
{
    explicit ParameterChanges (juce::AudioProcessor& processorIn) : processor (processorIn)
    {
        for (auto* p : processor.getParameters())
            p->addListener (this);
    }

    ~ParameterChanges() override
    {
        for (auto* p : processor.getParameters())
            p->removeListener (this);
    }

    void parameterValueChanged (int, float) override { ++count; }
    void parameterGestureChanged (int, bool) override { ++count; }

    juce::AudioProcessor& processor;
    std::atomic<int> count { 0 };
};


void runMessageLoopFor (int milliseconds)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < until)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

/** The host's side of an open editor: the host's own top-level window (an X window of
    the test's), JUCE's component embedded in it, and the plug-in's editor inside. */
class HostWindow
{
public:
    HostWindow (const std::string& display, int width, int height)
        : window (display, width, height, parentBackground)
    {
        holder.setOpaque (false);
        holder.setSize (width, height);
        holder.addToDesktop (0, reinterpret_cast<void*> (static_cast<uintptr_t> (window.getWindowId())));
        holder.setVisible (true);
    }

    ~HostWindow()
    {
        close();
        holder.removeFromDesktop();
        runMessageLoopFor (50);
    }

    juce::AudioProcessorEditor* open (juce::AudioPluginInstance& plugin)
    {
        editor.reset (plugin.createEditorIfNeeded());

        if (editor != nullptr)
            holder.addAndMakeVisible (*editor);

        // Both JUCEs (the host's and the plug-in's) have put their X error handlers in
        // place by now; the test's records again.
        runMessageLoopFor (50);
        X11TestWindow::recordErrorsAgain();
        return editor.get();
    }

    void close()
    {
        editor.reset();
    }

    /** Serves the message loop until the area shows no background any more (or a while). */
    std::vector<uint32_t> waitUntilDrawn (int width, int height)
    {
        std::vector<uint32_t> pixels;

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            runMessageLoopFor (50);
            window.sync();
            pixels = window.capture();

            if (uncoveredPixels (pixels, window.getWidth(), width, height) == 0)
                break;
        }

        // Then once more, so that a repaint under way has arrived too.
        runMessageLoopFor (200);
        window.sync();
        return window.capture();
    }

    X11TestWindow window;
    juce::Component holder;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** The private X server, started before JUCE first opens the display. It stays until
    the process ends, after JUCE has closed its connections (both JUCEs keep theirs open
    while their modules are loaded). */
XvfbDisplay& privateDisplay()
{
    static XvfbDisplay server;
    return server;
}

class Vst3EditorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        xvfb = &privateDisplay();

        if (xvfb->isRunning())
            ::setenv ("DISPLAY", xvfb->getName().c_str(), 1);
    }

    void SetUp() override
    {
        ASSERT_TRUE (xvfb->isRunning()) << xvfb->getError();
        loaded = pulsotrope::hosting::loadVst3 (builtVst3Bundle(), sampleRate, blockSize);
        ASSERT_TRUE (loaded) << loaded.error;
        plugin().prepareToPlay (sampleRate, blockSize);
    }

    void TearDown() override
    {
        if (loaded)
            plugin().releaseResources();
    }

    juce::AudioPluginInstance& plugin() { return *loaded.instance; }

    juce::AudioProcessorParameter& parameter (const char* id)
    {
        auto* found = pulsotrope::hosting::findParameter (plugin(), id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    static XvfbDisplay* xvfb;
    pulsotrope::hosting::LoadedPlugin loaded;
};

XvfbDisplay* Vst3EditorTest::xvfb = nullptr;
} // namespace

TEST_F (Vst3EditorTest, OpensAtTheDefaultSizeAndTheHostResizesItWithinTheEditorsLimits)
{
    HostWindow host (xvfb->getName(), 2800, 1640);
    auto* editor = host.open (plugin());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), defaultWidth);
    EXPECT_EQ (editor->getHeight(), defaultHeight);

    struct Case
    {
        int askedWidth, askedHeight, width, height;
    };

    // The host asks; the plug-in's view says what it takes (checkSizeConstraint).
    const Case cases[] = {
        { 1340, 875, 1340, 875 }, { 900, 574, 900, 574 },     { 2800, 1640, 2800, 1640 }, { 800, 500, 900, 574 },
        { 3000, 2000, 2800, 1640 }, { 2000, 600, 2000, 600 }, { 1340, 875, 1340, 875 },
    };

    for (const auto& c : cases)
    {
        // The host's window follows what the view took.
        editor->setSize (c.askedWidth, c.askedHeight);
        host.holder.setSize (editor->getWidth(), editor->getHeight());
        const auto pixels = host.waitUntilDrawn (c.width, c.height);
        SCOPED_TRACE (juce::String (c.askedWidth) + " x " + juce::String (c.askedHeight));

        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        EXPECT_EQ (uncoveredPixels (pixels, host.window.getWidth(), c.width, c.height), 0);

        if (c.width < host.window.getWidth())
        {
            EXPECT_EQ (pixels[(size_t) c.width], parentBackground) << "drawn right of its width";
        }

        if (c.height < host.window.getHeight())
        {
            EXPECT_EQ (pixels[(size_t) (c.height * host.window.getWidth())], parentBackground) << "drawn below its height";
        }
    }

    host.close();
    runMessageLoopFor (100);
    host.window.sync();
    EXPECT_EQ (realErrors (host.window.getErrors()), "");
}

TEST_F (Vst3EditorTest, TakesTheHostsContentScaleOnlyWhereItCanBeDrawn)
{
    HostWindow host (xvfb->getName(), 2800, 1640);
    auto* editor = host.open (plugin());
    ASSERT_NE (editor, nullptr);

    struct Case
    {
        float scale;
        int width, height; // what the view then says it needs
    };

    const Case cases[] = {
        { 1.5f, 2010, 1313 }, { 100.0f, 2010, 1313 }, { 0.1f, 2010, 1313 }, { 1.0f, 1340, 875 }, { 0.5f, 670, 438 },
    };

    for (const auto& c : cases)
    {
        editor->setScaleFactor (c.scale);
        runMessageLoopFor (100);
        EXPECT_NEAR (editor->getWidth(), c.width, 1) << c.scale;
        EXPECT_NEAR (editor->getHeight(), c.height, 1) << c.scale;
    }

    host.close();
    runMessageLoopFor (100);
    host.window.sync();
    EXPECT_EQ (realErrors (host.window.getErrors()), "");
}

TEST_F (Vst3EditorTest, ShowsSaneAndFafoAtTheDefaultSize)
{
    HostWindow host (xvfb->getName(), defaultWidth, defaultHeight);
    ASSERT_NE (host.open (plugin()), nullptr);

    const auto sane = host.waitUntilDrawn (defaultWidth, defaultHeight);
    ASSERT_EQ (uncoveredPixels (sane, defaultWidth, defaultWidth, defaultHeight), 0);
    savePng (sane, defaultWidth, defaultHeight, juce::File (PULSOTROPE_SCREENSHOT_DIR).getChildFile ("Vst3EditorSane.png"));

    // The host switches the mode (its generic controls or automation): the editor follows.
    parameter ("fafoMode").setValueNotifyingHost (1.0f);
    runMessageLoopFor (400);
    const auto fafo = host.waitUntilDrawn (defaultWidth, defaultHeight);
    ASSERT_EQ (uncoveredPixels (fafo, defaultWidth, defaultWidth, defaultHeight), 0);
    savePng (fafo, defaultWidth, defaultHeight, juce::File (PULSOTROPE_SCREENSHOT_DIR).getChildFile ("Vst3EditorFafo.png"));

    size_t changed = 0;

    for (size_t i = 0; i < sane.size(); ++i)
        changed += sane[i] != fafo[i] ? 1u : 0u;

    EXPECT_GT (changed, sane.size() / 10) << "the FAFO layout shows many more controls";

    host.close();
    runMessageLoopFor (100);
    host.window.sync();
    EXPECT_EQ (realErrors (host.window.getErrors()), "");
}

TEST_F (Vst3EditorTest, TheFirstEditorDrawsItsTopBarAsAnEditorOpenedBesideItDoes)
{
    // The first editor of the process is built while JUCE's own look-and-feel is the
    // desktop default; the one opened beside it while the first one's is. Their top bars
    // show the same slot, buttons and states, and so the same pixels when both draw
    // their text in the same faces.
    HostWindow first (xvfb->getName(), defaultWidth, defaultHeight);
    ASSERT_NE (first.open (plugin()), nullptr);
    const auto firstPixels = first.waitUntilDrawn (defaultWidth, defaultHeight);

    auto other = pulsotrope::hosting::loadVst3 (builtVst3Bundle(), sampleRate, blockSize);
    ASSERT_TRUE (other) << other.error;
    HostWindow beside (xvfb->getName(), defaultWidth, defaultHeight);
    ASSERT_NE (beside.open (*other.instance), nullptr);
    const auto besidePixels = beside.waitUntilDrawn (defaultWidth, defaultHeight);

    const auto firstTopBar = capturedArea (firstPixels, defaultWidth, topBar);
    savePng (firstTopBar, topBar.getWidth(), topBar.getHeight(),
             juce::File (PULSOTROPE_SCREENSHOT_DIR).getChildFile ("Vst3EditorFirstTopBar.png"));
    EXPECT_EQ (differingPixels (firstTopBar, capturedArea (besidePixels, defaultWidth, topBar)), 0);

    beside.close();
    first.close();
    runMessageLoopFor (100);
    first.window.sync();
    EXPECT_EQ (realErrors (first.window.getErrors()), "");
}

TEST_F (Vst3EditorTest, HazesOnlyWhileTheSidechainIsMonitoredAndOpeningWritesNothing)
{
    // The host has switched the monitor on with the main input as the source, where the
    // engine monitors nothing.
    parameter ("onsetSource").setValueNotifyingHost (0.0f);
    parameter ("scMon").setValueNotifyingHost (1.0f);
    runMessageLoopFor (100);

    ParameterChanges changes (plugin());
    HostWindow host (xvfb->getName(), defaultWidth, defaultHeight);
    ASSERT_NE (host.open (plugin()), nullptr);
    const auto opened = host.waitUntilDrawn (defaultWidth, defaultHeight);
    EXPECT_FALSE (isHazed (opened[(size_t) (5 * defaultWidth + 5)]));
    EXPECT_EQ (changes.count, 0) << "opening the editor wrote a parameter";
    EXPECT_GT (parameter ("scMon").getValue(), 0.5f);

    // The host moves the source to the sidechain: now it is monitored.
    parameter ("onsetSource").setValueNotifyingHost (0.5f);
    runMessageLoopFor (400);
    const auto monitoring = host.waitUntilDrawn (defaultWidth, defaultHeight);
    EXPECT_TRUE (isHazed (monitoring[(size_t) (5 * defaultWidth + 5)]));
    savePng (monitoring, defaultWidth, defaultHeight, juce::File (PULSOTROPE_SCREENSHOT_DIR).getChildFile ("Vst3EditorScMon.png"));

    host.close();
    runMessageLoopFor (100);
    host.window.sync();
    EXPECT_EQ (realErrors (host.window.getErrors()), "");
}

TEST_F (Vst3EditorTest, AtTheMinimumSizeKeepsItsLabelsInTheirPanelsAndDryAndWetApart)
{
    namespace minimum = pulsotrope::testing::minimumSize;

    // FAFO with "Dry" and "Wet" unlinked, as the host's generic controls set them.
    parameter ("fafoMode").setValueNotifyingHost (1.0f);
    parameter ("dryGainLink").setValueNotifyingHost (0.0f);
    parameter ("wetGainLink").setValueNotifyingHost (0.0f);

    HostWindow host (xvfb->getName(), minimum::width, minimum::height);
    auto* editor = host.open (plugin());
    ASSERT_NE (editor, nullptr);
    editor->setSize (minimum::width, minimum::height);
    host.holder.setSize (minimum::width, minimum::height);

    const auto pixels = host.waitUntilDrawn (minimum::width, minimum::height);
    ASSERT_EQ (uncoveredPixels (pixels, minimum::width, minimum::width, minimum::height), 0);
    savePng (pixels, minimum::width, minimum::height,
             juce::File (PULSOTROPE_SCREENSHOT_DIR).getChildFile ("Vst3EditorMinimumSize.png"));

    // "Inertia" is drawn whole inside the echo side, not cut at its left edge.
    EXPECT_EQ (minimum::labelPixelsAtTheEchoSidesLeftEdge (pixels, minimum::width), 0);

    // "Dry" and "Wet" each show their two bars as one block, with the panel between them.
    const auto runs = minimum::barRunsBelowPan (pixels, minimum::width);
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_GE (runs[1].first - runs[0].second, 2) << "the gap between Dry and Wet";
    EXPECT_GE (runs[0].second - runs[0].first, 20) << "Dry's two bars";
    EXPECT_GE (runs[1].second - runs[1].first, 20) << "Wet's two bars";

    host.close();
    runMessageLoopFor (100);
    host.window.sync();
    EXPECT_EQ (realErrors (host.window.getErrors()), "");
}

TEST_F (Vst3EditorTest, OpensAndClosesAHundredTimesWhileProcessingUnderHostAutomation)
{
    // Onsets from MIDI notes, so that the meters, lights and the cascade all have work.
    parameter ("onsetSource").setValueNotifyingHost (1.0f);
    auto& feedback = parameter ("feedbackA");
    auto& mode = parameter ("fafoMode");
    auto& link = parameter ("scGainLink");

    std::atomic<bool> playing { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; playing; ++block)
        {
            // The host's automation, from its audio thread.
            feedback.setValue (0.2f + 0.6f * (float) (block % 100) / 100.0f);

            if (block % 40 == 0)
                mode.setValue ((float) ((block / 40) % 2));

            if (block % 25 == 0)
                link.setValue ((float) ((block / 25) % 2));

            midi.clear();

            if (block % 9 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 17);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.2f * std::sin (0.05f * (float) (i + block * blockSize)));

            plugin().processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    size_t memoryAfterWarmUp = 0, memoryAtEnd = 0;
    constexpr int warmUp = 10, cycles = 100;
    std::string errors;
    {
        HostWindow host (xvfb->getName(), defaultWidth, defaultHeight);

        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            ASSERT_NE (host.open (plugin()), nullptr) << cycle;
            runMessageLoopFor (50);
            host.close();
            runMessageLoopFor (10);

            if (cycle + 1 == warmUp)
            {
                runMessageLoopFor (200);
                memoryAfterWarmUp = residentBytes();
            }
        }

        runMessageLoopFor (200);
        memoryAtEnd = residentBytes();
        host.window.sync();
        errors = realErrors (host.window.getErrors());
    }

    playing = false;
    audio.join();

    EXPECT_EQ (errors, "");
    EXPECT_GT (blocks.load(), 500);

    const auto growth = (double) memoryAtEnd - (double) memoryAfterWarmUp;
    std::cout << "resident memory after " << warmUp << " editors: " << memoryAfterWarmUp / 1024 << " KiB, after "
              << cycles << ": " << memoryAtEnd / 1024 << " KiB" << std::endl;
    EXPECT_LT (growth, 4.0 * 1024 * 1024 + (double) sanitizerQuarantineAllowance (32)) << "the editor leaks about " << growth / (cycles - warmUp) / 1024 << " KiB a time";
}

namespace
{
/** Every parameter's normalised value as the host reads it. */
std::vector<float> hostValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;

    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

/** Every parameter value the plug-in saves in its state, by identifier. */
std::map<juce::String, juce::String> storedValues (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    std::map<juce::String, juce::String> values;

    if (const auto xml = pluginStateXml (block))
        for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");

    return values;
}
} // namespace

// A stored link that is on while its channels differ, as a host brings it (automation of
// one channel while no editor is open; a restored project): the editor shows it and every
// value stays as the host set or restored it.
TEST_F (Vst3EditorTest, AStoredLinkOnOverChannelsThatDifferIsShownAndKeepsEveryValueTheHostGaveIt)
{
    const auto setFromHost = [this] (const char* id, const char* typed)
    {
        auto& p = parameter (id);
        const auto value = pulsotrope::hosting::normalisedValueFor (p, typed);
        ASSERT_TRUE (value) << value.error;
        p.setValueNotifyingHost (value.normalised);
    };

    // The links are on; the host moves one channel of each pair with no editor open.
    setFromHost ("inGainB", "0.5");
    setFromHost ("scGainB", "1.5");
    setFromHost ("numeratorIndexB", "4");
    ASSERT_EQ (parameter ("inGainLink").getValue(), 1.0f);
    runMessageLoopFor (100);

    juce::MemoryBlock project;
    plugin().getStateInformation (project);
    const auto stored = hostValues (plugin());
    const auto saved = storedValues (plugin());
    ASSERT_EQ (saved.size(), 107u);

    HostWindow host (xvfb->getName(), defaultWidth, defaultHeight);
    ASSERT_NE (host.open (plugin()), nullptr);
    host.waitUntilDrawn (defaultWidth, defaultHeight);
    runMessageLoopFor (500);
    EXPECT_EQ (hostValues (plugin()), stored) << "opening the editor";
    EXPECT_EQ (storedValues (plugin()), saved) << "opening the editor";

    // The channels agree again, then the host restores the project.
    setFromHost ("inGainB", "1");
    setFromHost ("scGainB", "1");
    setFromHost ("numeratorIndexB", "0");
    runMessageLoopFor (200);
    plugin().setStateInformation (project.getData(), (int) project.getSize());
    runMessageLoopFor (600);
    EXPECT_EQ (hostValues (plugin()), stored) << "after the restore";
    EXPECT_EQ (storedValues (plugin()), saved) << "after the restore";

    host.close();
    runMessageLoopFor (100);
    host.window.sync();
    EXPECT_EQ (realErrors (host.window.getErrors()), "");
}
