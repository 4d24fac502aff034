#pragma once

#include <juce_events/juce_events.h>

/** One message-thread timer for everything that looks, every 33 ms, for values another
    thread left behind (the attachments and watchers of parameters that host automation
    changes on the audio thread).

    An editor holds dozens of them. Each with a juce::Timer of its own, every tick would
    be dozens of callbacks of JUCE's timer queue, each taking its lock and waking its
    thread, spread over the whole period; here a tick is one callback that asks each of
    them in turn.

    The clock runs while it has clients and is gone when the last one leaves, so nothing
    of it outlives the editors of a plug-in module. A client may come or go while the
    clients are asked, itself or another. Message thread only. */
class PollClock
{
public:
    static constexpr int intervalMs = 33;

    class Client
    {
    public:
        virtual ~Client() = default;

        /** On the message thread, every intervalMs while registered. */
        virtual void poll() = 0;
    };

    static void add (Client&);
    static void remove (Client&);

    /** Whether the clock is running, and with how many clients (for tests). */
    static int getNumClients();

    /** Asks every client now, as a tick does: for code that drives an editor tick by tick
        without a message loop (the frame benchmarks and tests). */
    static void pollNow();

private:
    class Ticker;
};
