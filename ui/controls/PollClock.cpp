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

private:
    void timerCallback() override
    {
        asking = true;
        clients.call ([] (Client& client) { client.poll(); });
        asking = false;

        // The last client left during the round: the ticker goes now, and this is the
        // last thing it does.
        if (clients.isEmpty())
            instance().reset();
    }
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

int PollClock::getNumClients()
{
    const auto& ticker = Ticker::instance();
    return ticker != nullptr ? ticker->clients.size() : 0;
}
