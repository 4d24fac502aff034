#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace pulsotrope::testing
{
/** One parameter a host automates, as a musician draws it: a slow sine around `centre`
    on the parameter's normalised scale. */
struct AutomationLane
{
    const char* id;
    float centre, depth, hz;
};

/** Four parameters a musician automates while playing: a feedback swell, a wet fade, a
    walk through the numerators and a sweep of the output filter's low-pass. */
constexpr AutomationLane automationLanes[] = {
    { "feedbackA", 0.5f, 0.3f, 0.45f },
    { "wetGainA", 0.6f, 0.2f, 0.35f },
    { "numeratorIndex", 0.5f, 0.5f, 0.2f },
    { "outFiltLpA", 0.65f, 0.3f, 0.3f },
};

/** The lane's normalised value `seconds` into the automation. */
inline float automatedValue (const AutomationLane& lane, double seconds)
{
    const auto value = lane.centre + lane.depth * std::sin (juce::MathConstants<double>::twoPi * lane.hz * seconds);
    return (float) juce::jlimit (0.0, 1.0, value);
}

/** A host's audio thread as an editor meets it while the host automates the lanes above:
    on request it moves them to their values at a time through their notifying setters,
    off the message thread, as JUCE's VST3 client applies automation in its process call.
    The editor learns of them at its next poll. */
class AutomatingThread
{
public:
    explicit AutomatingThread (juce::AudioProcessorValueTreeState& tree)
    {
        for (const auto& lane : automationLanes)
            parameters.push_back (tree.getParameter (lane.id));

        thread = std::thread ([this] { run(); });
    }

    ~AutomatingThread()
    {
        quit = true;
        go.signal();
        thread.join();
    }

    /** Sets every lane's value at `seconds` and returns once they are set. */
    void automateTo (double seconds)
    {
        when = seconds;
        go.signal();
        done.wait();
    }

private:
    void run()
    {
        for (;;)
        {
            go.wait();

            if (quit)
                return;

            for (size_t i = 0; i < parameters.size(); ++i)
                if (parameters[i] != nullptr)
                    parameters[i]->setValueNotifyingHost (automatedValue (automationLanes[i], when));

            done.signal();
        }
    }

    std::vector<juce::RangedAudioParameter*> parameters;
    juce::WaitableEvent go, done;
    std::atomic<bool> quit { false };
    std::atomic<double> when { 0.0 };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (AutomatingThread)
};
} // namespace pulsotrope::testing
