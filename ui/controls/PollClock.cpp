/*
 * Shares one lazily created juce::Timer among all registered clients. add creates the ticker on
 * first use, and remove or the end of a round destroys it once no client remains. The asking flag
 * stops remove from deleting the ticker while askEveryClient is still inside its loop; the round
 * then deletes it itself.
 */
#include "ui/controls/PollClock.h"

#include <memory>

class PollClock::Ticker : private juce::Timer
{
public:
    Ticker() { startTimer (intervalMs); }
    ~Ticker() override { stopTimer(); }

    juce::ListenerList<Client> clients;
    bool asking = false;

    static std::unique_ptr<Ticker>& instance()
    {
        static std::unique_ptr<Ticker> ticker;
        return ticker;
    }

    /** One round. The last client may leave during it: the ticker goes then, and this
        is the last thing it does. */
    void askEveryClient()
    {
        asking = true;
        clients.call ([] (Client& client) { client.poll(); });
        asking = false;

        // Reached when a client removed itself or others during the round; reset destroys this
        // object, so nothing after it may touch a member.
        if (clients.isEmpty())
            instance().reset();
    }

private:
    void timerCallback() override { askEveryClient(); }
};

void PollClock::add (Client& client)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& ticker = Ticker::instance();

    if (ticker == nullptr)
        ticker = std::make_unique<Ticker>();

    ticker->clients.add (&client);
}

void PollClock::remove (Client& client)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& ticker = Ticker::instance();

    if (ticker == nullptr)
        return;

    ticker->clients.remove (&client);

    if (ticker->clients.isEmpty() && ! ticker->asking)
        ticker.reset();
}

void PollClock::pollNow()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto& ticker = Ticker::instance())
        ticker->askEveryClient();
}

int PollClock::getNumClients()
{
    const auto& ticker = Ticker::instance();
    return ticker != nullptr ? ticker->clients.size() : 0;
}
