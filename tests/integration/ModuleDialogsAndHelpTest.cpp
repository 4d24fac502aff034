// Both built modules' editors as a user meets them in a host, on a private X server, with
// real clicks and key presses: the dialogs and message boxes open over the editor window
// and wholly on the screen, with the host's window at the top of the screen and moved
// over the screen's bottom right edges; the help menu opens the page of its section in
// the help installed with the module, found from where the module was loaded, says so
// when the desktop cannot open a browser, and leaves no child process in the host. A
// double click on a slider, away from its thumb, is one undo step. A preset stored in the
// bank is a change of the project the host hears of.

#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/ChildProcesses.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tests/helpers/HostStateBlocks.h"
#include "tests/helpers/X11Desktop.h"
#include "tests/helpers/X11TestWindow.h"
#include "tests/helpers/XvfbDisplay.h"
#include "tools/hosting/ClapInstance.h"
#include "tools/hosting/HostedParameters.h"
#include "tools/hosting/ModuleHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace
{
using namespace pulsotrope::testing;
using pulsotrope::hosting::ClapHost;
using pulsotrope::hosting::ClapInstance;
using pulsotrope::hosting::ClapModule;

constexpr int editorWidth = 1340, editorHeight = 875;

// The top bar's buttons at the editor's default size: the bar lies at (50, 50), its
// buttons 28 pixels square at y 5 in it.
const juce::Point<int> presetButton (50 + 468 + 14, 50 + 5 + 14);
const juce::Point<int> helpButton (50 + 1210 + 14, 50 + 5 + 14);
const juce::Point<int> undoButton (50 + 591 + 14, 50 + 5 + 14);

// Channel A's "Feedback" slider at the default size.
const juce::Rectangle<int> feedbackSliderA (852, 186, 396, 22);

juce::Point<int> alongFeedbackSliderA (float proportion)
{
    return { feedbackSliderA.getX() + juce::roundToInt ((float) feedbackSliderA.getWidth() * proportion),
             feedbackSliderA.getCentreY() };
}

void runMessageLoopFor (int milliseconds)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < until)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

/** The test's private X server, started before JUCE first opens the display; it stays
    until the process ends, after JUCE has closed its connections. */
XvfbDisplay& privateDisplay()
{
    static XvfbDisplay server;
    return server;
}

/** A module's editor open in a host window of the test's, at the editor's default size
    times the host's scale. */
class HostedEditor
{
public:
    explicit HostedEditor (int scaleIn = 1) : scale (scaleIn) {}
    virtual ~HostedEditor() = default;

    /** Runs the host's event loop, which serves the plug-in's, for a while. */
    virtual void serve (int milliseconds) = 0;

    /** The help folder the module was built with. */
    virtual juce::File helpFolder() const = 0;

    /** A parameter's value as the host reads it. */
    virtual double parameterValue (const char* id) = 0;

    /** The plug-in's state as the host saves it with its project, and restores it. */
    virtual juce::MemoryBlock savedState() = 0;
    virtual bool restoreState (const juce::MemoryBlock&) = 0;

    /** The plug-in's own XML inside what the host saved. */
    virtual juce::String pluginXml (const juce::MemoryBlock& saved) = 0;

    /** How often the plug-in told the host that its state changed and the project needs
        saving, beyond its parameters' values. */
    virtual int unsavedChangeMarks() = 0;

    const int scale;
    X11TestWindow window { privateDisplay().getName(), editorWidth * scale, editorHeight * scale, 0xff00ff };
};

/** The VST3 module through JUCE's VST3 hosting, its view embedded in the host's window. */
class Vst3Editor : public HostedEditor
{
public:
    Vst3Editor()
    {
        loaded = pulsotrope::hosting::loadVst3 (builtVst3Bundle(), 48000.0, 256);

        if (! loaded)
            return;

        loaded.instance->addListener (&stateChanges);

        holder.setOpaque (false);
        holder.setSize (editorWidth, editorHeight);
        holder.addToDesktop (0, reinterpret_cast<void*> (static_cast<uintptr_t> (window.getWindowId())));
        holder.setVisible (true);
        editor.reset (loaded.instance->createEditorIfNeeded());

        if (editor != nullptr)
            holder.addAndMakeVisible (*editor);

        serve (300);
        X11TestWindow::recordErrorsAgain();
    }

    ~Vst3Editor() override
    {
        editor.reset();
        holder.removeFromDesktop();
        serve (50);

        if (loaded)
            loaded.instance->removeListener (&stateChanges);
    }

    void serve (int milliseconds) override { runMessageLoopFor (milliseconds); }

    juce::File helpFolder() const override
    {
        return builtVst3Bundle().getChildFile ("Contents/Resources/Pulsotrope-help");
    }

    double parameterValue (const char* id) override
    {
        auto* parameter = pulsotrope::hosting::findParameter (*loaded.instance, id);
        return parameter != nullptr ? parameter->getValue() : -1.0;
    }

    juce::MemoryBlock savedState() override
    {
        juce::MemoryBlock block;
        loaded.instance->getStateInformation (block);
        return block;
    }

    bool restoreState (const juce::MemoryBlock& state) override
    {
        loaded.instance->setStateInformation (state.getData(), (int) state.getSize());
        return true;
    }

    juce::String pluginXml (const juce::MemoryBlock& saved) override
    {
        const auto xml = pluginStateXml (saved);
        return xml != nullptr ? xml->toString() : juce::String();
    }

    // JUCE's VST3 hosting passes the plug-in's setDirty on to its listeners.
    int unsavedChangeMarks() override { return stateChanges.marks; }

    bool isOpen() const { return editor != nullptr; }

private:
    struct StateChanges : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            marks += details.nonParameterStateChanged ? 1 : 0;
        }

        std::atomic<int> marks { 0 };
    };

    pulsotrope::hosting::LoadedPlugin loaded;
    StateChanges stateChanges;
    juce::Component holder;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** The CLAP module through our CLAP host, its editor embedded in the host's window. */
class ClapEditor : public HostedEditor
{
public:
    explicit ClapEditor (int scaleIn = 1) : HostedEditor (scaleIn)
    {
        std::string error;
        module = ClapModule::open (builtClapModule().getFullPathName().toStdString(), error);

        if (module != nullptr)
            instance = ClapInstance::create (module, ClapHost::Extensions::usual, error);

        if (instance == nullptr)
            return;

        gui = instance->getExtension<clap_plugin_gui> (CLAP_EXT_GUI);
        clap_window parent {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window.getWindowId();

        open = gui != nullptr && gui->create (plugin(), CLAP_WINDOW_API_X11, false) && gui->set_scale (plugin(), (double) scale)
            && gui->set_parent (plugin(), &parent) && gui->show (plugin());
        serve (300);
    }

    ~ClapEditor() override
    {
        if (open)
            gui->destroy (plugin());

        if (instance != nullptr)
            serve (50);
    }

    void serve (int milliseconds) override { instance->getHost().runFor (std::chrono::milliseconds (milliseconds)); }

    juce::File helpFolder() const override { return builtClapModule().getSiblingFile ("Pulsotrope-help"); }

    double parameterValue (const char* id) override
    {
        return instance->getParameterValue (expectedHostId (id)).value_or (-1.0);
    }

    juce::MemoryBlock savedState() override
    {
        const auto bytes = instance->saveState();
        return bytes.has_value() ? juce::MemoryBlock (bytes->data(), bytes->size()) : juce::MemoryBlock();
    }

    bool restoreState (const juce::MemoryBlock& state) override
    {
        const auto* bytes = static_cast<const uint8_t*> (state.getData());
        return instance->loadState (std::vector<uint8_t> (bytes, bytes + state.getSize()));
    }

    // Our CLAP host keeps the plug-in's own block as it is.
    juce::String pluginXml (const juce::MemoryBlock& saved) override
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        return xml != nullptr ? xml->toString() : juce::String();
    }

    int unsavedChangeMarks() override { return instance->getHost().dirtyMarks; }

    ClapHost& getHost() { return instance->getHost(); }

    bool isOpen() const { return open; }

private:
    const clap_plugin* plugin() const { return &instance->getPlugin(); }

    std::shared_ptr<ClapModule> module;
    std::unique_ptr<ClapInstance> instance;
    const clap_plugin_gui* gui = nullptr;
    bool open = false;
};

class ModuleDialogsAndHelpTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (privateDisplay().isRunning())
            ::setenv ("DISPLAY", privateDisplay().getName().c_str(), 1);
    }

    void SetUp() override
    {
        ASSERT_TRUE (privateDisplay().isRunning()) << privateDisplay().getError();
        ASSERT_TRUE (desktop.isReady()) << "no XTEST on the private server";

        // The desktop's opener, first on the PATH the module's shell searches.
        openerFolder.createDirectory();
        ::setenv ("PATH", (openerFolder.getFullPathName() + ":" + originalPath).toRawUTF8(), 1);
    }

    void TearDown() override
    {
        ::setenv ("PATH", originalPath.toRawUTF8(), 1);
        openerFolder.deleteRecursively();
    }

    /** An xdg-open that writes the address it was given into a file and exits with `status`. */
    void installOpener (int status)
    {
        const auto script = openerFolder.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + openedLog().getFullPathName() + "'\nexit "
                                    + juce::String (status) + "\n",
                                false, false, "\n");
        script.setExecutePermission (true);
    }

    juce::File openedLog() const { return openerFolder.getChildFile ("opened"); }

    std::optional<X11Desktop::Window> findWindow (const std::string& title)
    {
        for (const auto& window : desktop.visibleWindows())
            if (window.title == title)
                return window;

        return std::nullopt;
    }

    /** Serves the plug-in until `done` holds, or for five seconds. */
    bool serveUntil (HostedEditor& editor, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            if (done())
                return true;

            editor.serve (50);
        }

        return done();
    }

    std::optional<X11Desktop::Window> waitForWindow (HostedEditor& editor, const std::string& title)
    {
        std::optional<X11Desktop::Window> found;
        serveUntil (editor, [&] { return (found = findWindow (title)).has_value(); });
        return found;
    }

    /** Clicks a button of the top bar and picks an item of the menu it opens with the keys. */
    void pickFromMenu (HostedEditor& editor, juce::Point<int> button, const std::vector<std::string>& keys)
    {
        const auto menusBefore = countMenus();
        const auto origin = windowOrigin (editor);
        desktop.click (origin.x + button.x * editor.scale, origin.y + button.y * editor.scale);
        ASSERT_TRUE (serveUntil (editor, [&] { return countMenus() > menusBefore; })) << "the menu did not open";

        for (const auto& key : keys)
        {
            desktop.pressKey (key);
            editor.serve (50);
        }
    }

    int countMenus()
    {
        int menus = 0;

        for (const auto& window : desktop.visibleWindows())
            menus += window.overrideRedirect ? 1 : 0;

        return menus;
    }

    juce::Point<int> windowOrigin (const HostedEditor& editor)
    {
        for (const auto& window : desktop.visibleWindows())
            if (window.id == editor.window.getWindowId())
                return { window.x, window.y };

        ADD_FAILURE() << "the host's window is not on the screen";
        return {};
    }

    /** The dialog lies wholly on the screen and over the editor window's part on the
        screen, centred on the editor when all of it is on the screen. */
    void expectOverTheEditor (HostedEditor& editor, const X11Desktop::Window& dialog)
    {
        const juce::Rectangle<int> screen (0, 0, desktop.getScreenWidth(), desktop.getScreenHeight());
        const juce::Rectangle<int> editorBounds (windowOrigin (editor), windowOrigin (editor) + juce::Point<int> (editorWidth, editorHeight) * editor.scale);
        const juce::Rectangle<int> bounds (dialog.x, dialog.y, dialog.width, dialog.height);
        const auto text = bounds.toString().toStdString() + ", editor " + editorBounds.toString().toStdString();

        EXPECT_TRUE (screen.contains (bounds)) << text;
        EXPECT_TRUE (editorBounds.getIntersection (screen).intersects (bounds)) << text;

        if (screen.contains (editorBounds))
        {
            EXPECT_LE (std::abs (bounds.getCentreX() - editorBounds.getCentreX()), 1) << text;
            EXPECT_LE (std::abs (bounds.getCentreY() - editorBounds.getCentreY()), 1) << text;
        }
    }

    void closeWithEscape (HostedEditor& editor, const std::string& title)
    {
        desktop.pressKey ("Escape");
        EXPECT_TRUE (serveUntil (editor, [&] { return ! findWindow (title).has_value(); })) << title << " stays open";
    }

    /** Where dialogs open with the host's window at the top left of the screen and moved
        over its bottom right edges, as a user moves it; then the help. */
    void checkDialogsAndHelp (HostedEditor& editor)
    {
        const std::pair<const char*, juce::Point<int>> places[] = {
            { "at the top of the screen", { 0, 0 } },
            // Still showing both buttons of the top bar.
            { "over the bottom right edges", { desktop.getScreenWidth() - 1300 * editor.scale, desktop.getScreenHeight() - 300 } },
        };

        for (const auto& [where, topLeft] : places)
        {
            SCOPED_TRACE (where);
            desktop.moveWindow (editor.window.getWindowId(), topLeft.x, topLeft.y);
            editor.serve (200);

            // A dialog of the top bar's own, tied to no component...
            pickFromMenu (editor, presetButton, { "Down", "Return" });
            const auto saveAs = waitForWindow (editor, "Save preset as...");
            ASSERT_TRUE (saveAs.has_value());
            expectOverTheEditor (editor, *saveAs);
            closeWithEscape (editor, "Save preset as...");

            // ... and a message box, associated with the top bar.
            pickFromMenu (editor, helpButton, { "Up", "Return" });
            const auto about = waitForWindow (editor, "About Pulsotrope");
            ASSERT_TRUE (about.has_value());
            expectOverTheEditor (editor, *about);
            closeWithEscape (editor, "About Pulsotrope");
        }

        // "Help" opens the page of its section, in the help beside the module that runs.
        desktop.moveWindow (editor.window.getWindowId(), 0, 0);
        editor.serve (200);
        const auto childrenBefore = childProcesses();
        const auto section = editor.helpFolder().getChildFile ("sections/using-the-editor.html");
        ASSERT_TRUE (section.existsAsFile()) << section.getFullPathName();
        ASSERT_TRUE (section.loadFileAsString().contains ("url=../index.html#using-the-editor"));
        ASSERT_TRUE (editor.helpFolder().getChildFile ("index.html").loadFileAsString().contains ("id=\"using-the-editor\""));

        installOpener (0);
        pickFromMenu (editor, helpButton, { "Down", "Down", "Down", "Return" });
        ASSERT_TRUE (serveUntil (editor, [&] { return openedLog().existsAsFile(); })) << "nothing was opened";
        EXPECT_EQ (openedLog().loadFileAsString().trim(), juce::URL (section).toString (true));

        // Once the opener is done, the host has no child left, not even a zombie.
        EXPECT_TRUE (serveUntil (editor, [&] { return childProcesses() == childrenBefore; }))
            << childProcesses().size() << " children left";
        editor.serve (300);
        EXPECT_TRUE (findWindow ("Help") == std::nullopt) << "a message although the browser opened";

        // A desktop that cannot open a browser: a message box, over the editor, says so.
        installOpener (3);
        pickFromMenu (editor, helpButton, { "Down", "Down", "Down", "Return" });
        const auto message = waitForWindow (editor, "Help");
        ASSERT_TRUE (message.has_value()) << "no message";
        expectOverTheEditor (editor, *message);
        closeWithEscape (editor, "Help");
        EXPECT_TRUE (serveUntil (editor, [&] { return childProcesses() == childrenBefore; }));
    }

    /** A click on channel A's "Feedback" slider, then a double click further along it,
        away from the thumb, with the mouse: the double click is one undo step, so the
        top bar's undo brings back the value of the click, and a second undo the value
        from before it. */
    void checkSliderDoubleClickIsOneUndoStep (HostedEditor& editor)
    {
        desktop.moveWindow (editor.window.getWindowId(), 0, 0);
        editor.serve (200);
        const auto origin = windowOrigin (editor);
        const auto clickAt = [&] (juce::Point<int> p) { desktop.click (origin.x + p.x, origin.y + p.y); };
        const auto feedback = [&] { return editor.parameterValue ("feedbackA"); };
        const auto reaches = [&] (double expected)
        {
            return serveUntil (editor, [&] { return std::abs (feedback() - expected) < 1.0e-4; });
        };
        // Longer than a double click takes, so that the next click starts afresh.
        const auto pause = [&] { editor.serve (2 * juce::MouseEvent::getDoubleClickTimeout()); };

        const auto before = feedback();
        clickAt (alongFeedbackSliderA (0.8f));
        pause();
        const auto clicked = feedback();
        ASSERT_GT (std::abs (clicked - before), 0.1) << "the click moved the slider";

        // The default is where the slider started.
        clickAt (alongFeedbackSliderA (0.1f));
        clickAt (alongFeedbackSliderA (0.1f));
        ASSERT_TRUE (reaches (before)) << "the double click reset it: " << feedback();
        pause();

        clickAt (undoButton);
        EXPECT_TRUE (reaches (clicked)) << "the first undo: " << feedback();
        pause();

        clickAt (undoButton);
        EXPECT_TRUE (reaches (before)) << "the second undo: " << feedback();
    }

    /** "Save As..." stores the parameters as a new preset in the bank, which the host
        keeps with its project: the host hears that the plug-in's state changed and saves
        the new slot with it. Opening the editor and a state the host restores are no
        such change. */
    void checkStoringAPresetIsAnUnsavedChange (HostedEditor& editor)
    {
        desktop.moveWindow (editor.window.getWindowId(), 0, 0);
        editor.serve (200);
        const auto before = editor.savedState();
        const auto storesTheNewSlot = [&editor] (const juce::MemoryBlock& saved)
        {
            return editor.pluginXml (saved).contains ("name=\"Slot 50\"");
        };
        ASSERT_TRUE (editor.pluginXml (before).contains ("FAFO: Vamoosh")) << "the factory bank's slot 49";
        EXPECT_EQ (editor.unsavedChangeMarks(), 0) << "opening the editor is no change";

        // The dialog proposes the lowest empty slot: 50, "Slot 50".
        ASSERT_FALSE (storesTheNewSlot (before));
        pickFromMenu (editor, presetButton, { "Down", "Return" });
        ASSERT_TRUE (waitForWindow (editor, "Save preset as...").has_value());
        desktop.pressKey ("Return");

        ASSERT_TRUE (serveUntil (editor, [&] { return editor.unsavedChangeMarks() > 0; })) << "the host did not hear of the new preset";
        EXPECT_TRUE (storesTheNewSlot (editor.savedState()));

        const auto marks = editor.unsavedChangeMarks();
        ASSERT_TRUE (editor.restoreState (before));
        editor.serve (300);
        EXPECT_EQ (editor.unsavedChangeMarks(), marks) << "a state the host restores is no unsaved change";
        EXPECT_FALSE (storesTheNewSlot (editor.savedState()));
    }

    X11Desktop desktop { privateDisplay().getName() };
    const juce::String originalPath { std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "/usr/bin:/bin" };
    const juce::File openerFolder { juce::File::createTempFile ("pulsotrope-opener") };
};
} // namespace

TEST_F (ModuleDialogsAndHelpTest, Vst3)
{
    Vst3Editor editor;
    ASSERT_TRUE (editor.isOpen());
    checkDialogsAndHelp (editor);
}

TEST_F (ModuleDialogsAndHelpTest, Clap)
{
    ClapEditor editor;
    ASSERT_TRUE (editor.isOpen());
    checkDialogsAndHelp (editor);
}

TEST_F (ModuleDialogsAndHelpTest, ClapAtTwiceTheSize)
{
    ClapEditor editor (2);
    ASSERT_TRUE (editor.isOpen());
    checkDialogsAndHelp (editor);
}

TEST_F (ModuleDialogsAndHelpTest, Vst3SliderDoubleClickIsOneUndoStep)
{
    Vst3Editor editor;
    ASSERT_TRUE (editor.isOpen());
    checkSliderDoubleClickIsOneUndoStep (editor);
}

TEST_F (ModuleDialogsAndHelpTest, ClapSliderDoubleClickIsOneUndoStep)
{
    ClapEditor editor;
    ASSERT_TRUE (editor.isOpen());
    checkSliderDoubleClickIsOneUndoStep (editor);
}

TEST_F (ModuleDialogsAndHelpTest, Vst3StoringAPresetIsAnUnsavedChange)
{
    Vst3Editor editor;
    ASSERT_TRUE (editor.isOpen());
    checkStoringAPresetIsAnUnsavedChange (editor);
}

// As in Qtractor, which never calls on_main_thread.
TEST_F (ModuleDialogsAndHelpTest, ClapStoringAPresetIsAnUnsavedChangeEvenWithoutMainThreadCallbacks)
{
    ClapEditor editor;
    ASSERT_TRUE (editor.isOpen());
    editor.getHost().setAnswersCallbackRequests (false);
    checkStoringAPresetIsAnUnsavedChange (editor);
}
