#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <sys/types.h>
#include <vector>

/** Opens addresses in the desktop's web browser through an opener program (xdg-open), and
    tells whether that worked, without waiting for it on the message thread and without
    leaving a child process behind in the host.

    juce::URL::launchInDefaultBrowser forks the whole host, reports success whatever
    happens and never reaps its child. Here each address goes to a short-lived /bin/sh,
    spawned with posix_spawn, that starts the opener and exits with the opener's own exit
    status, or with success once the opener has run for `detachAfterSeconds` (some openers
    stay until the browser they started closes; the browser is then left to run, no child
    of ours). A timer on the message thread reaps each shell and reports its answer.

    Destroying the launcher ends and reaps the shells still waiting, never an opener or a
    browser, and reports nothing more. Message thread only.
*/
class BrowserLauncher : private juce::Timer
{
public:
    /** Gets whether the opener opened the address. */
    using Callback = std::function<void (bool opened)>;

    explicit BrowserLauncher (juce::String openerProgram = "xdg-open", int detachAfterSeconds = 10);
    ~BrowserLauncher() override;

    /** Starts opening `address`; `onDone` runs on the message thread once it is known
        whether that worked. */
    void open (const juce::URL& address, Callback onDone);

    /** The openings whose answer is still to come. */
    int getNumWaiting() const noexcept { return (int) waiting.size(); }

    static constexpr int pollIntervalMs = 50;

private:
    void timerCallback() override;

    struct Opening
    {
        pid_t shell;
        Callback onDone;
    };

    const juce::String opener;
    const int detachAfterSeconds;
    std::vector<Opening> waiting;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserLauncher)
};
