// The CLAP module's editor in a host window, on a private X server: it opens inside the
// parent window the test host creates, draws, resizes with the host's scale and closes
// without an X error. The tests keep screenshots (ClapEditor.png, ClapEditorScaled.png
// next to the test binary).

#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/JoinedLines.h"
#include "tests/helpers/X11TestWindow.h"
#include "tests/helpers/XvfbDisplay.h"
#include "tools/hosting/ClapInstance.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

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
