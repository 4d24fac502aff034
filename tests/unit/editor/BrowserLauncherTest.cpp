// Opening an address in the browser through an opener program, as the help menu does:
// the answer for an opener that works, fails, is missing or stays, and that no child
// process is ever left behind in the host, not even a zombie, whatever the host does with
// its signals.

#include "tests/helpers/ChildProcesses.h"
#include "tests/helpers/ControlTestSupport.h"
#include "tests/unit/editor/TopBarFixture.h"

#include "ui/editor/BrowserLauncher.h"

#include <csignal>
#include <optional>

namespace
{
using namespace pulsotrope::testing;

// Runs the message loop in 10 ms slices until the callback has filled the answer or timeoutMs has
// passed. The answer is read by reference, so the callback setting it during the loop ends the
// wait; an empty result means no answer came in time.
std::optional<bool> waitForAnswer (const std::optional<bool>& answer, int timeoutMs)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! answer.has_value() && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return answer;
}

class BrowserLauncherTest : public ::testing::Test
{
protected:
    /** An opener script: it writes the address it was given and its own pid into files
        of the folder, then runs `rest`. */
    juce::String makeOpener (const juce::String& name, const juce::String& rest) const
    {
        const auto script = folder.getFile (name);
        // The address file is written before `rest` runs, so a failing or killed opener leaves it
        // too. The paths are quoted for the shell, and `$$` is the script's own pid.
        script.replaceWithText ("#!/bin/sh\n"
                                "printf '%s' \"$1\" > '" + addressFile().getFullPathName() + "'\n"
                                "echo $$ > '" + pidFile().getFullPathName() + "'\n"
                                + rest + "\n", false, false, "\n");
        // The launcher is given the script's path as the opener, so the script needs the execute
        // bit to run.
        script.setExecutePermission (true);
        return script.getFullPathName();
    }

    juce::File addressFile() const { return folder.getFile ("address"); }
    juce::File pidFile() const { return folder.getFile ("pid"); }

    TempFolder folder;
    const juce::URL address { juce::File ("/opt/help/sections/using-the-editor.html") };
};
} // namespace

TEST_F (BrowserLauncherTest, TellsWhetherTheOpenerOpenedTheAddressAndLeavesNoChildBehind)
{
    struct Case
    {
        const char* what;
        juce::String opener;
        bool opened;
    };

    // The last two cases are a full path to no file and a bare name looked up on the PATH. Each
    // must still answer false rather than let the wait time out.
    const Case cases[] = {
        { "an opener that works", makeOpener ("works", "exit 0"), true },
        { "an opener that fails", makeOpener ("fails", "exit 3"), false },
        { "an opener killed by a signal", makeOpener ("killed", "kill -KILL $$"), false },
        { "no opener at all", folder.getFile ("missing").getFullPathName(), false },
        { "no opener on the PATH", "pulsotrope-no-such-opener", false },
    };

    // Taken once before any launch, so a zombie left by one case also fails every later case.
    const auto before = childProcesses();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Removed so an address written in an earlier case cannot satisfy the check of a later
        // one.
        addressFile().deleteFile();

        BrowserLauncher launcher (c.opener);
        std::optional<bool> answer;
        launcher.open (address, [&answer] (bool opened) { answer = opened; });
        EXPECT_FALSE (answer.has_value()) << "answered later, on the message thread";

        ASSERT_EQ (waitForAnswer (answer, 5000), std::optional<bool> (c.opened));
        EXPECT_EQ (launcher.getNumWaiting(), 0);

        // Only a working opener has its address checked; the failing and killed scripts also write
        // it, since their printf runs before the exit.
        if (c.opened)
        {
            EXPECT_EQ (addressFile().loadFileAsString(), address.toString (true));
        }

        EXPECT_EQ (childProcesses(), before) << "no child, no zombie";
    }
}

TEST_F (BrowserLauncherTest, AnOpenerThatStaysIsLeftToRunAndIsNoChildOfTheHost)
{
    const auto opener = makeOpener ("stays", "sleep 30");
    const auto before = childProcesses();

    // Hosts block and ignore signals in ways of their own; the shell sees none of it.
    sigset_t usr1, previousMask;
    sigemptyset (&usr1);
    sigaddset (&usr1, SIGUSR1);
    // SIGUSR1 is blocked for this thread and ignored process-wide. The previous mask and handler
    // are kept so they can be restored before the checks that follow.
    ASSERT_EQ (::pthread_sigmask (SIG_BLOCK, &usr1, &previousMask), 0);
    const auto previousUsr1 = std::signal (SIGUSR1, SIG_IGN);

    BrowserLauncher launcher (opener, 1);
    std::optional<bool> answer;
    const auto started = juce::Time::getMillisecondCounter();
    launcher.open (address, [&answer] (bool opened) { answer = opened; });

    EXPECT_EQ (waitForAnswer (answer, 5000), std::optional<bool> (true)) << "taken to have opened it";
    // 900 rather than 1000 ms leaves slack for the resolution of the millisecond counter.
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, 900u) << "only after it stayed a second";

    std::signal (SIGUSR1, previousUsr1);
    ::pthread_sigmask (SIG_SETMASK, &previousMask, nullptr);

    // Still running, but no longer the host's child.
    const auto openerPid = pidFile().loadFileAsString().trim().getIntValue();
    ASSERT_GT (openerPid, 0);
    // Signal 0 sends nothing; kill only reports whether the process exists.
    EXPECT_EQ (::kill (openerPid, 0), 0) << "the opener runs on";
    // The opener still runs, yet the host's children are as before, so it is not the host's child.
    EXPECT_EQ (childProcesses(), before);
    ::kill (openerPid, SIGKILL);
}

TEST_F (BrowserLauncherTest, ClosingTheEditorMeanwhileEndsTheWaitNotTheOpener)
{
    const auto opener = makeOpener ("stays", "sleep 30");
    const auto before = childProcesses();
    std::optional<bool> answer;

    {
        BrowserLauncher launcher (opener);
        launcher.open (address, [&answer] (bool opened) { answer = opened; });

        const auto giveUp = juce::Time::getMillisecondCounter() + 5000;

        // Reading a missing or empty pid file gives 0, so this waits until the script has really
        // started before the launcher is destroyed.
        while (pidFile().loadFileAsString().trim().getIntValue() <= 0 && juce::Time::getMillisecondCounter() < giveUp)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        EXPECT_EQ (launcher.getNumWaiting(), 1);
        EXPECT_NE (childProcesses(), before) << "its shell waits";
    }

    // Gives any callback posted before the launcher's destruction the chance to arrive, so the
    // check below is meaningful.
    runMessageLoopFor (200);
    EXPECT_FALSE (answer.has_value()) << "no answer once the launcher is gone";
    // The waiting shell was a child at the check above; destroying the launcher must also have
    // reaped it.
    EXPECT_EQ (childProcesses(), before) << "no child, no zombie";

    const auto openerPid = pidFile().loadFileAsString().trim().getIntValue();
    ASSERT_GT (openerPid, 0);
    // The opener is killed here so its sleep does not outlive the test.
    EXPECT_EQ (::kill (openerPid, 0), 0) << "the opener (the browser's) runs on";
    ::kill (openerPid, SIGKILL);
}
