// The lock-free queue that carries the plug-in's own parameter changes to the host.

#include "clap/ParameterEventQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using pulsotrope::clap::ParameterEvent;
using pulsotrope::clap::ParameterEventQueue;

// Four producer threads each push the values 0 to 19,999, tagged with their own index. The single
// consumer checks that each producer's values arrive in order and that none is lost.
TEST (ParameterEventQueueTest, ManyProducersOneConsumerLoseNothingAndKeepEachProducersOrder)
{
    constexpr int producers = 4;
    constexpr int eventsEach = 20000; // well beyond the capacity: the consumer must keep up
    auto queue = std::make_unique<ParameterEventQueue>();
    std::vector<std::thread> threads;

    for (int p = 0; p < producers; ++p)
    {
        threads.emplace_back ([&queue, p]
        {
            // A full queue refuses a push, and the producer yields and retries until the consumer
            // makes room.
            for (int i = 0; i < eventsEach; ++i)
                while (! queue->push ({ ParameterEvent::Kind::value, (uint32_t) p, (double) i }))
                    std::this_thread::yield();
        });
    }

    std::vector<int> next (producers, 0);
    int received = 0;
    ParameterEvent event;

    // If events were lost, the loop would otherwise spin forever; after ten seconds it stops, and
    // the final count fails.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (received < producers * eventsEach && std::chrono::steady_clock::now() < giveUp)
    {
        if (! queue->pop (event))
        {
            std::this_thread::yield();
            continue;
        }

        ASSERT_LT (event.parameterIndex, (uint32_t) producers);
        EXPECT_EQ (event.hostValue, (double) next[event.parameterIndex]) << "producer " << event.parameterIndex;
        // The next value expected from this producer is one more than the value just received.
        next[event.parameterIndex] = (int) event.hostValue + 1;
        ++received;
    }

    // The threads are joined only after consuming stops, since producers can block on a full queue
    // until it is drained.
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (received, producers * eventsEach);
}

TEST (ParameterEventQueueTest, AFullQueueRefusesAndRecoversOnceDrained)
{
    auto queue = std::make_unique<ParameterEventQueue>();

    for (size_t i = 0; i < ParameterEventQueue::capacity; ++i)
        ASSERT_TRUE (queue->push ({ ParameterEvent::Kind::gestureBegin, (uint32_t) i, 0.0 }));

    // At capacity, one more push is refused.
    EXPECT_FALSE (queue->push ({}));

    ParameterEvent event;
    ASSERT_TRUE (queue->pop (event));
    EXPECT_EQ (event.parameterIndex, 0u);
    EXPECT_EQ (event.kind, ParameterEvent::Kind::gestureBegin);

    // The single pop frees one place, so this push succeeds.
    EXPECT_TRUE (queue->push ({ ParameterEvent::Kind::gestureEnd, 99999, 1.5 }));

    size_t drained = 0;

    while (queue->pop (event))
        ++drained;

    // The drain yields capacity minus one old events plus the new one, and the last event popped
    // is the newest, so order is first in, first out.
    EXPECT_EQ (drained, ParameterEventQueue::capacity);
    EXPECT_EQ (event.parameterIndex, 99999u);
    EXPECT_FALSE (queue->pop (event));
}
