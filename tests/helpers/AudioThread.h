#pragma once

#include "tools/hosting/ClapHost.h"

#include <thread>

namespace pulsotrope::testing
{
/** Runs `work` on a thread of its own that the CLAP test host knows as the audio thread,
    and waits for it: process() and friends never run on the main thread this way. */
template <typename Work>
void runOnAudioThread (Work&& work)
{
    std::thread audio ([&work]
    {
        const pulsotrope::hosting::ClapHost::AudioThreadScope scope;
        work();
    });

    audio.join();
}
} // namespace pulsotrope::testing
