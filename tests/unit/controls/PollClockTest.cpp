// The one message-thread timer behind the attachments' and watchers' polls: every client
// is asked each tick, clients may come and go during a round, and the clock is gone with
// its last client.

#include "tests/helpers/ControlTestSupport.h"
#include "ui/controls/PollClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
struct Client : PollClock::Client
{
    explicit Client (std::function<void()> onPoll = {}) : whenPolled (std::move (onPoll)) { PollClock::add (*this); }
    ~Client() override { PollClock::remove (*this); }

    void poll() override
    {
        ++polls;

        if (whenPolled)
            whenPolled();
    }

    std::function<void()> whenPolled;
    int polls = 0;
};
} // namespace

TEST (PollClock, AsksEveryClientEachTickAndStopsWithTheLastOne)
{
    EXPECT_EQ (PollClock::getNumClients(), 0);
    {
        Client a, b;
        EXPECT_EQ (PollClock::getNumClients(), 2);
        pulsotrope::testing::runMessageLoopFor (10 * PollClock::intervalMs);
        EXPECT_GE (a.polls, 4);
        EXPECT_LE (std::abs (a.polls - b.polls), 1) << "one timer for both";
    }
    EXPECT_EQ (PollClock::getNumClients(), 0);
}

TEST (PollClock, ClientsMayComeAndGoWhileTheyAreAsked)
{
    std::unique_ptr<Client> other, added, self;
    int polled = 0;
    Client leavesWithOthers ([&]
    {
        ++polled;
        other.reset(); // another client goes
        if (added == nullptr)
            added = std::make_unique<Client>(); // and one comes
    });
    other = std::make_unique<Client>();
    self = std::make_unique<Client> ([&] { juce::MessageManager::callAsync ([&] { self.reset(); }); });

    pulsotrope::testing::runMessageLoopFor (6 * PollClock::intervalMs);
    EXPECT_GE (polled, 2);
    EXPECT_EQ (other, nullptr);
    ASSERT_NE (added, nullptr);
    EXPECT_GE (added->polls, 1);
    EXPECT_EQ (self, nullptr);
    EXPECT_EQ (PollClock::getNumClients(), 2);
}

TEST (PollClock, TheLastClientMayLeaveDuringItsOwnPoll)
{
    auto last = std::make_unique<Client>();
    bool left = false;
    // Resetting destroys this very closure: nothing it captured may be touched after.
    last->whenPolled = [&] { left = true; last.reset(); };

    pulsotrope::testing::runMessageLoopFor (4 * PollClock::intervalMs);
    EXPECT_TRUE (left);
    EXPECT_EQ (PollClock::getNumClients(), 0);

    Client again; // the clock starts afresh
    pulsotrope::testing::runMessageLoopFor (4 * PollClock::intervalMs);
    EXPECT_GE (again.polls, 1);
}
