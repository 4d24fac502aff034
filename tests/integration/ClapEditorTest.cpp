// The CLAP module's editor in a host window, on a private X server: it opens inside the
// parent window the test host creates, draws, resizes with the host's scale and within
// the editor's limits, follows the host's mode switch, draws its text in the same faces
// in the process's first editor as in later ones, opens and closes again and again while
// the plug-in plays under automation, and closes without an X error; at the minimum size
// its labels stay in their panels and "Dry" and "Wet" apart. The tests keep screenshots
// (ClapEditor.png, ClapEditorScaled.png, ClapEditorSane.png, ClapEditorFafo.png,
// ClapEditorFirstTopBar.png, ClapEditorMinimumSize.png next to the test binary).

#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/EditorCaptures.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tests/helpers/JoinedLines.h"
#include "tests/helpers/MinimumSizePixels.h"
#include "tests/helpers/ResidentMemory.h"
#include "tests/helpers/X11TestWindow.h"
#include "tests/helpers/XvfbDisplay.h"
#include "tools/hosting/ClapInstance.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <set>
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
using pulsotrope::hosting::ClapHost;
using pulsotrope::hosting::ClapInstance;
using pulsotrope::hosting::ClapModule;

// A colour no editor paints, so any of it left means the editor did not cover its area.
constexpr uint32_t parentBackground = 0xff00ff;

/** The errors that matter: all but the BadAtoms a bare X server answers JUCE's window
    set-up with. */
std::string realErrors (const std::vector<X11TestWindow::Error>& errors, size_t from = 0)
{
    std::string text;

    for (size_t i = from; i < errors.size(); ++i)
        if (! errors[i].isMissingWindowManagerAtom())
            text += errors[i].describe() + "\n";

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

/** The test's private X server, shared by the tests of this process; the plug-in's
    JUCE opens its own connection to the display DISPLAY names. */
class ClapEditorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        xvfb = new XvfbDisplay();

        if (xvfb->isRunning())
            ::setenv ("DISPLAY", xvfb->getName().c_str(), 1);
    }

    static void TearDownTestSuite()
    {
        delete xvfb;
        xvfb = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE (xvfb->isRunning()) << xvfb->getError();

        std::string error;
        module = ClapModule::open (builtClapModule().getFullPathName().toStdString(), error);
        ASSERT_NE (module, nullptr) << error;
        instance = ClapInstance::create (module, ClapHost::Extensions::usual, error);
        ASSERT_NE (instance, nullptr) << error;

        gui = instance->getExtension<clap_plugin_gui> (CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);
    }

    void TearDown() override
    {
        if (instance != nullptr)
        {
            EXPECT_TRUE (instance->getHost().getThreadViolations().empty()) << joined (instance->getHost().getThreadViolations());
        }

        instance.reset();
        module.reset();
    }

    const clap_plugin* plugin() const { return &instance->getPlugin(); }

    bool getSize (uint32_t& width, uint32_t& height) const { return gui->get_size (plugin(), &width, &height); }

    /** Puts the editor into the test host's window. */
    bool embedIn (const X11TestWindow& window) const
    {
        clap_window parent {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window.getWindowId();
        return gui->set_parent (plugin(), &parent);
    }

    void closeWithoutXErrors (X11TestWindow& window)
    {
        gui->destroy (plugin());
        instance->getHost().runFor (std::chrono::milliseconds (50));
        window.sync();
        EXPECT_EQ (realErrors (window.getErrors()), "");
    }

    /** Serves the plug-in until the window area shows no parent background any more. */
    std::vector<uint32_t> waitUntilDrawn (X11TestWindow& window, int width, int height)
    {
        std::vector<uint32_t> pixels;

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            instance->getHost().runFor (std::chrono::milliseconds (50));
            window.sync();
            pixels = window.capture();

            bool covered = ! pixels.empty();

            for (int y = 0; y < height && covered; ++y)
                for (int x = 0; x < width && covered; ++x)
                    covered = pixels[(size_t) (y * window.getWidth() + x)] != parentBackground;

            if (covered)
                break;
        }

        return pixels;
    }

    static XvfbDisplay* xvfb;
    std::shared_ptr<ClapModule> module;
    std::unique_ptr<ClapInstance> instance;
    const clap_plugin_gui* gui = nullptr;
};

XvfbDisplay* ClapEditorTest::xvfb = nullptr;
} // namespace

TEST_F (ClapEditorTest, OpensInTheHostsWindowDrawsAndClosesWithoutXErrors)
{
    const auto fdsBefore = instance->getHost().getRegisteredFds().size();
    ASSERT_TRUE (gui->is_api_supported (plugin(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->create (plugin(), CLAP_WINDOW_API_X11, false)) << "one editor at a time";
    ASSERT_TRUE (gui->set_scale (plugin(), 1.0));

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (getSize (width, height));
    ASSERT_GT (width, 100u);
    ASSERT_GT (height, 100u);

    // The host's window is larger than the editor: the margin stays the host's.
    X11TestWindow window (xvfb->getName(), (int) width + 20, (int) height + 20, parentBackground);
    ASSERT_TRUE (window.isOpen());

    ASSERT_TRUE (embedIn (window));
    ASSERT_TRUE (gui->show (plugin()));

    const auto pixels = waitUntilDrawn (window, (int) width, (int) height);
    ASSERT_FALSE (pixels.empty());

    const auto screenshot = juce::File (PULSOTROPE_SCREENSHOT_DIR).getChildFile ("ClapEditor.png");
    savePng (pixels, window.getWidth(), window.getHeight(), screenshot);
    std::cout << "screenshot: " << screenshot.getFullPathName() << std::endl;

    std::set<uint32_t> editorColours;
    int uncovered = 0;

    for (int y = 0; y < window.getHeight(); ++y)
    {
        for (int x = 0; x < window.getWidth(); ++x)
        {
            const auto pixel = pixels[(size_t) (y * window.getWidth() + x)];

            if (x < (int) width && y < (int) height)
            {
                editorColours.insert (pixel);
                uncovered += pixel == parentBackground ? 1 : 0;
            }
            else
            {
                EXPECT_EQ (pixel, parentBackground) << "the editor drew outside its size at " << x << "," << y;
            }
        }
    }

    EXPECT_EQ (uncovered, 0) << "the editor did not paint all of its area";
    EXPECT_GE (editorColours.size(), 2u) << "the editor drew nothing but a background";

    EXPECT_EQ (window.countChildWindows(), 1) << "the editor's window sits inside the host's";
    EXPECT_GT (instance->getHost().getRegisteredFds().size(), fdsBefore) << "JUCE's X connection runs on the host's loop";

    EXPECT_EQ (realErrors (window.getErrors()), "") << "while opening";
    const auto errorsBeforeClosing = window.getErrors().size();

    ASSERT_TRUE (gui->hide (plugin()));
    gui->destroy (plugin());
    instance->getHost().runFor (std::chrono::milliseconds (100));
    window.sync();

    EXPECT_EQ (window.countChildWindows(), 0);
    EXPECT_EQ (window.getErrors().size(), errorsBeforeClosing) << "closing raised " << realErrors (window.getErrors(), errorsBeforeClosing);
}

TEST_F (ClapEditorTest, FollowsTheHostsScale)
{
    ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->set_scale (plugin(), 1.0));
    ASSERT_TRUE (getSize (width, height));

    uint32_t scaledWidth = 0, scaledHeight = 0;
    ASSERT_TRUE (gui->set_scale (plugin(), 1.5));
    ASSERT_TRUE (getSize (scaledWidth, scaledHeight));
    EXPECT_NEAR ((double) scaledWidth, 1.5 * width, 1.0);
    EXPECT_NEAR ((double) scaledHeight, 1.5 * height, 1.0);
    EXPECT_FALSE (gui->set_scale (plugin(), 0.0));

    // A host asking for another size gets it only from a resizable editor.
    const bool resizable = gui->can_resize (plugin());
    clap_gui_resize_hints hints {};
    ASSERT_TRUE (gui->get_resize_hints (plugin(), &hints));
    EXPECT_EQ (hints.can_resize_horizontally, resizable);
    EXPECT_TRUE (gui->set_size (plugin(), scaledWidth, scaledHeight));
    EXPECT_EQ (gui->set_size (plugin(), scaledWidth + 40, scaledHeight + 30), resizable);

    X11TestWindow window (xvfb->getName(), (int) scaledWidth, (int) scaledHeight, parentBackground);
    ASSERT_TRUE (embedIn (window));

    const auto pixels = waitUntilDrawn (window, (int) scaledWidth, (int) scaledHeight);
    savePng (pixels, window.getWidth(), window.getHeight(),
             juce::File (PULSOTROPE_SCREENSHOT_DIR).getChildFile ("ClapEditorScaled.png"));
    int uncovered = 0;

    for (const auto pixel : pixels)
        uncovered += pixel == parentBackground ? 1 : 0;

    EXPECT_EQ (uncovered, 0) << "the scaled editor does not fill the window sized for it";

    closeWithoutXErrors (window);
}

TEST_F (ClapEditorTest, RefusesScalesItCannotBeDrawnAtAndDrawsAtTheLargestItTakes)
{
    ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->set_scale (plugin(), 1.0));
    ASSERT_TRUE (getSize (width, height));

    // 1000 crashed the host in the editor's paint; 100 made a window whose size wrapped.
    for (const auto scale : { 1000.0, 100.0, 4.01, 0.49, 0.0, -1.0, std::nan (""), HUGE_VAL, -HUGE_VAL })
    {
        EXPECT_FALSE (gui->set_scale (plugin(), scale)) << scale;

        uint32_t afterWidth = 0, afterHeight = 0;
        ASSERT_TRUE (getSize (afterWidth, afterHeight));
        EXPECT_EQ (std::make_pair (afterWidth, afterHeight), std::make_pair (width, height)) << "after refusing " << scale;
    }

    uint32_t smallWidth = 0, smallHeight = 0;
    ASSERT_TRUE (gui->set_scale (plugin(), 0.5));
    ASSERT_TRUE (getSize (smallWidth, smallHeight));
    EXPECT_NEAR ((double) smallWidth, 0.5 * width, 1.0);
    EXPECT_NEAR ((double) smallHeight, 0.5 * height, 1.0);

    uint32_t largeWidth = 0, largeHeight = 0;
    ASSERT_TRUE (gui->set_scale (plugin(), 4.0));
    ASSERT_TRUE (getSize (largeWidth, largeHeight));
    EXPECT_NEAR ((double) largeWidth, 4.0 * width, 1.0);
    EXPECT_NEAR ((double) largeHeight, 4.0 * height, 1.0);

    X11TestWindow window (xvfb->getName(), (int) largeWidth, (int) largeHeight, parentBackground);
    ASSERT_TRUE (window.isOpen());
    ASSERT_TRUE (embedIn (window));

    const auto pixels = waitUntilDrawn (window, (int) largeWidth, (int) largeHeight);
    ASSERT_FALSE (pixels.empty());
    EXPECT_EQ (std::count (pixels.begin(), pixels.end(), parentBackground), 0) << "the editor at 4x does not fill its window";

    closeWithoutXErrors (window);
}

TEST_F (ClapEditorTest, AScaleRefusedBeforeTheEditorExistsIsNotAppliedToIt)
{
    ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE (getSize (width, height));
    gui->destroy (plugin());

    EXPECT_FALSE (gui->set_scale (plugin(), 1000.0));
    ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));

    uint32_t createdWidth = 0, createdHeight = 0;
    ASSERT_TRUE (getSize (createdWidth, createdHeight));
    EXPECT_EQ (std::make_pair (createdWidth, createdHeight), std::make_pair (width, height));
    gui->destroy (plugin());
}

//==============================================================================
namespace
{
using pulsotrope::hosting::ClapInputEvents;
using pulsotrope::hosting::ClapOutputEvents;
using pulsotrope::hosting::ClapPortBuffers;

constexpr uint32_t defaultWidth = 1340, defaultHeight = 875;

/** Counts the window's pixels that still show the host's background within the area. */
int uncoveredPixels (const std::vector<uint32_t>& pixels, int windowWidth, int width, int height)
{
    int uncovered = 0;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            uncovered += pixels[(size_t) (y * windowWidth + x)] == parentBackground ? 1 : 0;

    return uncovered;
}

// The top bar's bounds at the default size.
const juce::Rectangle<int> topBar { 50, 50, 1240, 38 };

} // namespace

TEST_F (ClapEditorTest, OpensAtTheDefaultSizeAndTheHostResizesItWithinTheEditorsLimits)
{
    ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (plugin(), 1.0));

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (getSize (width, height));
    EXPECT_EQ (std::make_pair (width, height), std::make_pair (defaultWidth, defaultHeight));

    ASSERT_TRUE (gui->can_resize (plugin()));
    clap_gui_resize_hints hints {};
    ASSERT_TRUE (gui->get_resize_hints (plugin(), &hints));
    EXPECT_TRUE (hints.can_resize_horizontally);
    EXPECT_TRUE (hints.can_resize_vertically);
    EXPECT_FALSE (hints.preserve_aspect_ratio);

    struct Adjustment
    {
        uint32_t askedWidth, askedHeight, width, height;
    };

    const Adjustment adjustments[] = {
        { 800, 500, 900, 574 },     { 3000, 2000, 2800, 1640 }, { 900, 574, 900, 574 }, { 2800, 1640, 2800, 1640 },
        { 1000, 1500, 1000, 1500 }, { 2800, 400, 2800, 574 },   { 0, 0, 900, 574 },     { 100000, 1, 2800, 574 },
    };

    for (const auto& a : adjustments)
    {
        uint32_t w = a.askedWidth, h = a.askedHeight;
        EXPECT_TRUE (gui->adjust_size (plugin(), &w, &h));
        EXPECT_EQ (std::make_pair (w, h), std::make_pair (a.width, a.height)) << a.askedWidth << " x " << a.askedHeight;

        // What adjust_size gives, set_size takes as it is.
        EXPECT_TRUE (gui->set_size (plugin(), w, h));
        ASSERT_TRUE (getSize (width, height));
        EXPECT_EQ (std::make_pair (width, height), std::make_pair (w, h));
    }

    // A size outside the limits is refused and changes nothing.
    ASSERT_TRUE (gui->set_size (plugin(), defaultWidth, defaultHeight));

    for (const auto& [w, h] : { std::make_pair (800u, 500u), std::make_pair (2801u, 1000u), std::make_pair (1000u, 573u) })
    {
        EXPECT_FALSE (gui->set_size (plugin(), w, h)) << w << " x " << h;
        ASSERT_TRUE (getSize (width, height));
        EXPECT_EQ (std::make_pair (width, height), std::make_pair (defaultWidth, defaultHeight));
    }

    // At a host scale the limits scale with the editor.
    ASSERT_TRUE (gui->set_scale (plugin(), 1.5));
    uint32_t w = 800, h = 500;
    EXPECT_TRUE (gui->adjust_size (plugin(), &w, &h));
    EXPECT_EQ (std::make_pair (w, h), std::make_pair (1350u, 861u));
    EXPECT_TRUE (gui->set_size (plugin(), w, h));
    ASSERT_TRUE (gui->set_scale (plugin(), 1.0));

    // Drawn whole at each size, and nothing beyond it, in a host window of the largest.
    X11TestWindow window (xvfb->getName(), 2800, 1640, parentBackground);
    ASSERT_TRUE (embedIn (window));
    ASSERT_TRUE (gui->show (plugin()));

    for (const auto& [w2, h2] : { std::make_pair (900u, 574u), std::make_pair (2800u, 1640u), std::make_pair (defaultWidth, defaultHeight) })
    {
        ASSERT_TRUE (gui->set_size (plugin(), w2, h2));
        auto pixels = waitUntilDrawn (window, (int) w2, (int) h2);
        instance->getHost().runFor (std::chrono::milliseconds (200));
        window.sync();
        pixels = window.capture();
        ASSERT_FALSE (pixels.empty());
        EXPECT_EQ (uncoveredPixels (pixels, window.getWidth(), (int) w2, (int) h2), 0) << w2 << " x " << h2;

        if (w2 < 2800u)
        {
            EXPECT_EQ (pixels[(size_t) w2], parentBackground) << "drawn right of its width at " << w2 << " x " << h2;
            EXPECT_EQ (pixels[(size_t) h2 * 2800u], parentBackground) << "drawn below its height at " << w2 << " x " << h2;
        }
    }

    closeWithoutXErrors (window);
}

TEST_F (ClapEditorTest, ShowsSaneAndFafoAtTheDefaultSize)
{
    ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (plugin(), 1.0));

    X11TestWindow window (xvfb->getName(), (int) defaultWidth, (int) defaultHeight, parentBackground);
    ASSERT_TRUE (embedIn (window));
    ASSERT_TRUE (gui->show (plugin()));

    auto sane = waitUntilDrawn (window, (int) defaultWidth, (int) defaultHeight);
    instance->getHost().runFor (std::chrono::milliseconds (300));
    window.sync();
    sane = window.capture();
    ASSERT_EQ (uncoveredPixels (sane, window.getWidth(), (int) defaultWidth, (int) defaultHeight), 0);
    savePng (sane, window.getWidth(), window.getHeight(), juce::File (PULSOTROPE_SCREENSHOT_DIR).getChildFile ("ClapEditorSane.png"));

    // The host switches the mode: the editor follows with the FAFO layout.
    ClapInputEvents in;
    ClapOutputEvents out;
    in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("fafoMode"), 1.0).header);
    instance->flushParams (in, out);
    instance->getHost().runFor (std::chrono::milliseconds (400));
    window.sync();

    const auto fafo = window.capture();
    ASSERT_EQ (uncoveredPixels (fafo, window.getWidth(), (int) defaultWidth, (int) defaultHeight), 0);
    savePng (fafo, window.getWidth(), window.getHeight(), juce::File (PULSOTROPE_SCREENSHOT_DIR).getChildFile ("ClapEditorFafo.png"));

    size_t changed = 0;

    for (size_t i = 0; i < sane.size(); ++i)
        changed += sane[i] != fafo[i] ? 1u : 0u;

    EXPECT_GT (changed, sane.size() / 10) << "the FAFO layout shows many more controls";
    closeWithoutXErrors (window);
}

TEST_F (ClapEditorTest, TheFirstEditorDrawsItsTopBarAsAnEditorOpenedBesideItDoes)
{
    // The first editor of the process is built while JUCE's own look-and-feel is the
    // desktop default; the one opened beside it while the first one's is. Their top bars
    // show the same slot, buttons and states, and so the same pixels when both draw
    // their text in the same faces.
    std::string error;
    auto other = ClapInstance::create (module, ClapHost::Extensions::usual, error);
    ASSERT_NE (other, nullptr) << error;
    const auto* otherGui = other->getExtension<clap_plugin_gui> (CLAP_EXT_GUI);
    ASSERT_NE (otherGui, nullptr);

    // Each instance's host serves what the plug-in registered with it.
    const auto serveBoth = [&] (int milliseconds)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 20)
        {
            instance->getHost().runFor (std::chrono::milliseconds (10));
            other->getHost().runFor (std::chrono::milliseconds (10));
        }
    };

    const auto openAndCapture = [&] (const clap_plugin_gui& g, const clap_plugin* p, X11TestWindow& window)
    {
        std::vector<uint32_t> pixels;

        if (! (g.create (p, CLAP_WINDOW_API_X11, false) && g.set_scale (p, 1.0)))
            return pixels;

        clap_window parent {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window.getWindowId();

        if (! (g.set_parent (p, &parent) && g.show (p)))
            return pixels;

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            serveBoth (50);
            window.sync();
            pixels = window.capture();

            if (! pixels.empty() && uncoveredPixels (pixels, window.getWidth(), window.getWidth(), window.getHeight()) == 0)
                break;
        }

        // Then once more, so that a repaint under way has arrived too.
        serveBoth (200);
        window.sync();
        return window.capture();
    };

    X11TestWindow firstWindow (xvfb->getName(), (int) defaultWidth, (int) defaultHeight, parentBackground);
    const auto firstPixels = openAndCapture (*gui, plugin(), firstWindow);
    ASSERT_FALSE (firstPixels.empty());

    X11TestWindow besideWindow (xvfb->getName(), (int) defaultWidth, (int) defaultHeight, parentBackground);
    const auto besidePixels = openAndCapture (*otherGui, &other->getPlugin(), besideWindow);
    ASSERT_FALSE (besidePixels.empty());

    const auto firstTopBar = capturedArea (firstPixels, (int) defaultWidth, topBar);
    savePng (firstTopBar, topBar.getWidth(), topBar.getHeight(),
             juce::File (PULSOTROPE_SCREENSHOT_DIR).getChildFile ("ClapEditorFirstTopBar.png"));
    EXPECT_EQ (differingPixels (firstTopBar, capturedArea (besidePixels, (int) defaultWidth, topBar)), 0);

    otherGui->destroy (&other->getPlugin());
    serveBoth (50);
    other.reset();
    closeWithoutXErrors (firstWindow);
}

TEST_F (ClapEditorTest, HazesOnlyWhileTheSidechainIsMonitoredAndOpeningWritesNothing)
{
    // The host has switched the monitor on with the main input as the source, where the
    // engine monitors nothing.
    const auto hostSets = [this] (const char* id, double value)
    {
        ClapInputEvents in;
        ClapOutputEvents out;
        in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId (id), value).header);
        instance->flushParams (in, out);
    };

    hostSets ("onsetSource", 0.0);
    hostSets ("scMon", 1.0);

    size_t reported = 0;
    instance->getHost().onFlushedEvents = [&reported] (const ClapOutputEvents& events) { reported += events.size(); };
    const auto flushRequests = instance->getHost().flushRequests.load();

    ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (plugin(), 1.0));
    X11TestWindow window (xvfb->getName(), (int) defaultWidth, (int) defaultHeight, parentBackground);
    ASSERT_TRUE (embedIn (window));
    ASSERT_TRUE (gui->show (plugin()));

    auto pixels = waitUntilDrawn (window, (int) defaultWidth, (int) defaultHeight);
    instance->getHost().runFor (std::chrono::milliseconds (300));
    window.sync();
    pixels = window.capture();
    ASSERT_FALSE (pixels.empty());
    EXPECT_FALSE (isHazed (pixels[(size_t) (5 * defaultWidth + 5)]));
    EXPECT_EQ (reported, 0u) << "opening the editor told the host of a parameter change";
    EXPECT_EQ (instance->getHost().flushRequests.load(), flushRequests) << "opening the editor asked for a flush";

    // The host moves the source to the sidechain: now it is monitored.
    hostSets ("onsetSource", 1.0);
    instance->getHost().runFor (std::chrono::milliseconds (400));
    window.sync();
    pixels = window.capture();
    ASSERT_FALSE (pixels.empty());
    EXPECT_TRUE (isHazed (pixels[(size_t) (5 * defaultWidth + 5)]));
    savePng (pixels, window.getWidth(), window.getHeight(), juce::File (PULSOTROPE_SCREENSHOT_DIR).getChildFile ("ClapEditorScMon.png"));

    instance->getHost().onFlushedEvents = nullptr;
    closeWithoutXErrors (window);
}

// A host that loads a state into an instance whose editor is open has changed nothing it
// has to be told of (Qtractor takes any rescan, value event or dirty mark for a change
// of the session); a click in the editor has, and the host hears of it.
TEST_F (ClapEditorTest, AStateTheHostLoadsWithTheEditorOpenIsNoChangeButAnEditIs)
{
    std::string error;
    auto source = ClapInstance::create (module, ClapHost::Extensions::usual, error);
    ASSERT_NE (source, nullptr) << error;
    {
        // Values an open editor follows: its own links, its mode, a filter drawn only in FAFO.
        const std::pair<const char*, double> values[] = {
            { "feedbackA", 0.75 }, { "feedbackB", 0.2 }, { "panA", 0.123456789 }, { "fafoMode", 1.0 },
            { "outFiltMidGainA", 0.3 }, { "denominatorIndex", 4.0 }, { "denominatorIndexB", 4.0 }, { "inGainLink", 0.0 }
        };

        ClapInputEvents in;
        ClapOutputEvents out;

        for (const auto& [id, value] : values)
            in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId (id), value).header);

        source->flushParams (in, out);
    }
    const auto saved = source->saveState();
    ASSERT_TRUE (saved.has_value());

    auto& host = instance->getHost();
    std::vector<clap_event_param_value> valuesToHost;
    host.onFlushedEvents = [&valuesToHost] (const ClapOutputEvents& events)
    {
        for (size_t i = 0; i < events.size(); ++i)
            if (events.at (i).type == CLAP_EVENT_PARAM_VALUE)
                valuesToHost.push_back (events.as<clap_event_param_value> (i));
    };

    ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (plugin(), 1.0));
    X11TestWindow window (xvfb->getName(), (int) defaultWidth, (int) defaultHeight, parentBackground);
    ASSERT_TRUE (embedIn (window));
    ASSERT_TRUE (gui->show (plugin()));
    ASSERT_FALSE (waitUntilDrawn (window, (int) defaultWidth, (int) defaultHeight).empty());
    host.runFor (std::chrono::milliseconds (200));
    ASSERT_EQ (host.flushRequests, 0) << "opening the editor is no edit";

    ASSERT_TRUE (instance->loadState (*saved));
    host.runFor (std::chrono::milliseconds (500));

    EXPECT_TRUE (host.getParamRescans().empty());
    EXPECT_EQ (host.dirtyMarks, 0);
    EXPECT_EQ (host.flushRequests, 0);
    EXPECT_TRUE (valuesToHost.empty()) << valuesToHost.size() << " values, the first for " << valuesToHost.front().param_id;
    EXPECT_EQ (instance->saveState(), saved) << "the editor changed the loaded state";

    // The numerator row's third cell, "3", at the default size.
    window.click (140, 562);
    const auto isTheEdit = [] (const clap_event_param_value& v) { return v.param_id == expectedHostId ("numeratorIndex"); };

    for (int attempt = 0; attempt < 50 && std::none_of (valuesToHost.begin(), valuesToHost.end(), isTheEdit); ++attempt)
        host.runFor (std::chrono::milliseconds (100));

    EXPECT_EQ (*instance->getParameterValue (expectedHostId ("numeratorIndex")), 2.0);
    EXPECT_GT (host.flushRequests, 0);
    const auto edit = std::find_if (valuesToHost.begin(), valuesToHost.end(), isTheEdit);
    ASSERT_NE (edit, valuesToHost.end()) << "the host did not hear of the edit";
    EXPECT_EQ (edit->value, 2.0);
    host.runFor (std::chrono::milliseconds (300));
    EXPECT_EQ (host.dirtyMarks, 0) << "a host that takes the edit needs no other word of it";

    closeWithoutXErrors (window);
}

// Qtractor neither processes nor flushes an active plug-in while its transport stands
// still, and never calls on_main_thread: an edit in the editor reaches it only once it
// plays again, and until then its project would count as unchanged, not even to be
// saved. Such a host hears that the plug-in's state changed; the edit itself follows in
// the next block.
TEST_F (ClapEditorTest, AnEditTheHostLeavesUntakenWhileItsTransportStandsIsAnUnsavedChange)
{
    constexpr uint32_t blockSize = 256;
    auto& host = instance->getHost();
    host.setAnswersCallbackRequests (false);
    ASSERT_TRUE (instance->activate (48000.0, 1, blockSize));

    const auto numerator = expectedHostId ("numeratorIndex");
    const auto numeratorInTheNextBlock = [&]
    {
        std::optional<double> value;
        std::thread audio ([&]
        {
            const pulsotrope::hosting::ClapHost::AudioThreadScope scope;
            std::vector<float> left (blockSize), right (blockSize);
            ClapPortBuffers io;
            io.numChannels = 2;
            io.channels[0] = left.data();
            io.channels[1] = right.data();
            ClapInputEvents in;
            ClapOutputEvents out;
            instance->process (blockSize, &io, 1, &io, 1, in, out);
            instance->stopProcessing();

            for (size_t i = 0; i < out.size(); ++i)
                if (out.at (i).type == CLAP_EVENT_PARAM_VALUE && out.as<clap_event_param_value> (i).param_id == numerator)
                    value = out.as<clap_event_param_value> (i).value;
        });
        audio.join();
        return value;
    };

    ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (plugin(), 1.0));
    X11TestWindow window (xvfb->getName(), (int) defaultWidth, (int) defaultHeight, parentBackground);
    ASSERT_TRUE (embedIn (window));
    ASSERT_TRUE (gui->show (plugin()));
    ASSERT_FALSE (waitUntilDrawn (window, (int) defaultWidth, (int) defaultHeight).empty());
    host.runFor (std::chrono::milliseconds (300));
    EXPECT_EQ (host.dirtyMarks, 0) << "opening the editor is no change";

    // The numerator row's cells "3" and "4" at the default size, as if the project were
    // saved between the two.
    const std::pair<int, double> edits[] = { { 140, 2.0 }, { 172, 3.0 } };

    for (size_t i = 0; i < std::size (edits); ++i)
    {
        const auto [x, value] = edits[i];
        window.click (x, 562);
        host.runFor (std::chrono::milliseconds (500));

        EXPECT_EQ (*instance->getParameterValue (numerator), value);
        EXPECT_EQ (host.dirtyMarks, (int) i + 1) << "the host was not told of the edit";
        EXPECT_EQ (numeratorInTheNextBlock(), value) << "the edit did not follow in the next block";
    }

    host.runFor (std::chrono::milliseconds (300));
    EXPECT_EQ (host.dirtyMarks, 2) << "edits the host took are no news";
    closeWithoutXErrors (window);
}

TEST_F (ClapEditorTest, AtTheMinimumSizeKeepsItsLabelsInTheirPanelsAndDryAndWetApart)
{
    namespace minimum = pulsotrope::testing::minimumSize;

    // FAFO with "Dry" and "Wet" unlinked, as the host's automation sets them.
    ClapInputEvents in;
    ClapOutputEvents out;

    for (const auto& [id, value] : { std::pair { "fafoMode", 1.0 }, std::pair { "dryGainLink", 0.0 }, std::pair { "wetGainLink", 0.0 } })
        in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId (id), value).header);

    instance->flushParams (in, out);

    ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (plugin(), 1.0));
    ASSERT_TRUE (gui->set_size (plugin(), (uint32_t) minimum::width, (uint32_t) minimum::height));

    X11TestWindow window (xvfb->getName(), minimum::width, minimum::height, parentBackground);
    ASSERT_TRUE (embedIn (window));
    ASSERT_TRUE (gui->show (plugin()));

    auto pixels = waitUntilDrawn (window, minimum::width, minimum::height);
    instance->getHost().runFor (std::chrono::milliseconds (300));
    window.sync();
    pixels = window.capture();
    ASSERT_EQ (uncoveredPixels (pixels, window.getWidth(), minimum::width, minimum::height), 0);
    savePng (pixels, window.getWidth(), window.getHeight(),
             juce::File (PULSOTROPE_SCREENSHOT_DIR).getChildFile ("ClapEditorMinimumSize.png"));

    // "Inertia" is drawn whole inside the echo side, not cut at its left edge.
    EXPECT_EQ (minimum::labelPixelsAtTheEchoSidesLeftEdge (pixels, window.getWidth()), 0);

    // "Dry" and "Wet" each show their two bars as one block, with the panel between them.
    const auto runs = minimum::barRunsBelowPan (pixels, window.getWidth());
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_GE (runs[1].first - runs[0].second, 2) << "the gap between Dry and Wet";
    EXPECT_GE (runs[0].second - runs[0].first, 20) << "Dry's two bars";
    EXPECT_GE (runs[1].second - runs[1].first, 20) << "Wet's two bars";

    closeWithoutXErrors (window);
}

TEST_F (ClapEditorTest, OpensAndClosesAHundredTimesWhileProcessingUnderHostAutomation)
{
    constexpr uint32_t blockSize = 256;

    // Onsets from MIDI, so that the meters, lights and the cascade all have work.
    {
        ClapInputEvents in;
        ClapOutputEvents out;
        in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("onsetSource"), 2.0).header);
        instance->flushParams (in, out);
    }

    ASSERT_TRUE (instance->activate (48000.0, 1, blockSize));

    std::atomic<bool> playing { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        const pulsotrope::hosting::ClapHost::AudioThreadScope scope;
        std::vector<float> left (blockSize), right (blockSize);
        ClapInputEvents in;
        ClapOutputEvents out;
        in.reserve (8);

        for (int block = 0; playing; ++block)
        {
            in.clear();
            out.clear();
            in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("feedbackA"), 0.2 + 0.6 * ((block % 100) / 100.0)).header);

            if (block % 40 == 0)
                in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("fafoMode"), (block / 40) % 2).header);

            if (block % 25 == 0)
                in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("scGainLink"), (block / 25) % 2).header);

            if (block % 9 == 0)
                in.add (pulsotrope::hosting::makeNoteEvent (CLAP_EVENT_NOTE_ON, 17, 0, 60, 0.9).header);

            for (uint32_t i = 0; i < blockSize; ++i)
                left[i] = right[i] = 0.2f * std::sin (0.05f * (float) (i + (uint32_t) block * blockSize));

            ClapPortBuffers io;
            io.numChannels = 2;
            io.channels[0] = left.data();
            io.channels[1] = right.data();
            instance->process (blockSize, &io, 1, &io, 1, in, out);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        instance->stopProcessing();
    });

    X11TestWindow window (xvfb->getName(), (int) defaultWidth, (int) defaultHeight, parentBackground);
    size_t memoryAfterWarmUp = 0;
    constexpr int warmUp = 10, cycles = 100;

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false)) << cycle;
        ASSERT_TRUE (gui->set_scale (plugin(), 1.0));
        ASSERT_TRUE (embedIn (window));
        ASSERT_TRUE (gui->show (plugin()));
        instance->getHost().runFor (std::chrono::milliseconds (60));
        ASSERT_TRUE (gui->hide (plugin()));
        gui->destroy (plugin());
        instance->getHost().runFor (std::chrono::milliseconds (10));

        if (cycle + 1 == warmUp)
        {
            instance->getHost().runFor (std::chrono::milliseconds (200));
            memoryAfterWarmUp = residentBytes();
        }
    }

    instance->getHost().runFor (std::chrono::milliseconds (200));
    const auto memoryAtEnd = residentBytes();
    playing = false;
    audio.join();

    window.sync();
    EXPECT_EQ (realErrors (window.getErrors()), "");
    EXPECT_GT (blocks.load(), 500);
    EXPECT_EQ (window.countChildWindows(), 0);

    const auto growth = (double) memoryAtEnd - (double) memoryAfterWarmUp;
    std::cout << "resident memory after " << warmUp << " editors: " << memoryAfterWarmUp / 1024 << " KiB, after "
              << cycles << ": " << memoryAtEnd / 1024 << " KiB" << std::endl;
    EXPECT_LT (growth, 4.0 * 1024 * 1024 + (double) sanitizerQuarantineAllowance (32)) << "the editor leaks about " << growth / (cycles - warmUp) / 1024 << " KiB a time";

    instance->deactivate();
}

//==============================================================================
namespace
{
/** Every parameter's value as the host reads it. */
std::map<clap_id, double> hostValues (const ClapInstance& instance)
{
    std::map<clap_id, double> values;

    for (const auto& info : instance.getParameterInfos())
        values[info.id] = instance.getParameterValue (info.id).value_or (-1.0);

    return values;
}

void setFromHost (ClapInstance& instance, std::initializer_list<std::pair<const char*, double>> values)
{
    ClapInputEvents in;
    ClapOutputEvents out;

    for (const auto& [id, value] : values)
        in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId (id), value).header);

    instance.flushParams (in, out);
}
} // namespace

// A stored link that is on while its channels differ, as a host brings it (automation of
// one channel while no editor is open; a restored project): the editor shows it and the
// host hears of no change.
TEST_F (ClapEditorTest, AStoredLinkOnOverChannelsThatDifferIsShownWithoutTellingTheHostOfAnyChange)
{
    auto& host = instance->getHost();
    int valuesFromThePlugin = 0;
    host.onFlushedEvents = [&valuesFromThePlugin] (const ClapOutputEvents& events)
    {
        for (size_t i = 0; i < events.size(); ++i)
            valuesFromThePlugin += events.at (i).type == CLAP_EVENT_PARAM_VALUE ? 1 : 0;
    };

    // The links are on; the host moves one channel of each pair with no editor open.
    setFromHost (*instance, { { "inGainB", 0.5 }, { "scGainB", 1.5 }, { "numeratorIndexB", 4.0 } });
    const auto project = instance->saveState();
    ASSERT_TRUE (project.has_value());
    const auto stored = hostValues (*instance);
    ASSERT_EQ (stored.at (expectedHostId ("inGainLink")), 1.0);

    ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (plugin(), 1.0));
    X11TestWindow window (xvfb->getName(), (int) defaultWidth, (int) defaultHeight, parentBackground);
    ASSERT_TRUE (embedIn (window));
    ASSERT_TRUE (gui->show (plugin()));
    waitUntilDrawn (window, (int) defaultWidth, (int) defaultHeight);
    host.runFor (std::chrono::milliseconds (500));

    EXPECT_EQ (valuesFromThePlugin, 0) << "opening the editor";
    EXPECT_EQ (hostValues (*instance), stored);

    // The channels agree again, then the host restores the project.
    setFromHost (*instance, { { "inGainB", 1.0 }, { "scGainB", 1.0 }, { "numeratorIndexB", 0.0 } });
    host.runFor (std::chrono::milliseconds (200));
    valuesFromThePlugin = 0;
    ASSERT_TRUE (instance->loadState (*project));
    host.runFor (std::chrono::milliseconds (600));

    EXPECT_EQ (valuesFromThePlugin, 0) << "after the restore";
    EXPECT_EQ (hostValues (*instance), stored);

    host.onFlushedEvents = nullptr;
    closeWithoutXErrors (window);
}
