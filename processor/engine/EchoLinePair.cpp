#include "processor/engine/EchoLinePair.h"

#include "processor/engine/FastTanh.h"

#include <algorithm>
#include <array>

namespace
{
using Line = EchoLinePair::Line;
using Signal = std::array<float, (std::size_t) Delay::maxStretchLength>;

/** As Delay::processSample, both lines saturating in pairs: the path of a locked line. */
void processSampleBySample (const Line& a, const Line& b, float& crossFeedA, float& crossFeedB, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto sA = a.delay.beginSample (a.input[i], a.onsets[i], a.delays[i], a.feedback, a.envelope, a.crossFeedback, crossFeedA);
        const auto sB = b.delay.beginSample (b.input[i], b.onsets[i], b.delays[i], b.feedback, b.envelope, b.crossFeedback, crossFeedB);

        float crossA, crossB, feedbackA, feedbackB;
        pulsotrope::fastTanh2 (sA.cross, sB.cross, crossA, crossB);
        pulsotrope::fastTanh2 (sA.feedback, sB.feedback, feedbackA, feedbackB);
        pulsotrope::fastTanh2 (sA.output, sB.output, a.wet[i], b.wet[i]);
        a.delay.endSample (sA, crossA, feedbackA);
        b.delay.endSample (sB, crossB, feedbackB);

        // Each channel hears the other's previous sample.
        crossFeedB = crossA;
        crossFeedA = crossB;
    }
}

/** What the feedback memory of each sample saturates: the signal fed back times the
    feedback, plus the other line's cross-feedback output of the sample before times the
    cross-feedback amount. */
void feedbackInputs (const Line& line, const float* fedBack, float crossInputBefore, const Signal& otherCrossOuts,
                     Signal& inputs, int start, int end) noexcept
{
    const auto index = [] (int i) { return (std::size_t) i; };
    inputs[index (start)] = fedBack[start] * line.feedback + crossInputBefore * line.crossFeedback;

    for (int i = start + 1; i < end; ++i)
        inputs[index (i)] = fedBack[i] * line.feedback + otherCrossOuts[index (i - 1)] * line.crossFeedback;
}

/** The saturated signals of one line over a stretch. */
struct Saturated
{
    Signal crossOuts, feedbackInputs, feedbackMemories;
};

void processInParts (const Line& a, const Line& b, float& crossFeedA, float& crossFeedB, int numSamples,
                     pulsotrope::InstructionSet instructions) noexcept
{
    a.delay.planStretch (a.onsets, a.delays, numSamples, a.envelope);
    b.delay.planStretch (b.onsets, b.delays, numSamples, b.envelope);

    Saturated satA, satB;

    // Nearly always one part: delays shorter than the stretch split it.
    for (int start = 0; start < numSamples;)
    {
        const auto end = std::min (a.delay.endOfIndependentPart (start), b.delay.endOfIndependentPart (start));
        const auto count = end - start;

        Delay::readAndFilter (a.delay, b.delay, start, end);

        const auto signalsA = a.delay.listenToStretch (start, end);
        const auto signalsB = b.delay.listenToStretch (start, end);

        // The cross-feedback outputs first: each line's feedback takes in the other's.
        pulsotrope::fastTanh (instructions, signalsA.cross + start, satA.crossOuts.data() + start, count);
        pulsotrope::fastTanh (instructions, signalsB.cross + start, satB.crossOuts.data() + start, count);

        feedbackInputs (a, signalsA.fedBack, crossFeedA, satB.crossOuts, satA.feedbackInputs, start, end);
        feedbackInputs (b, signalsB.fedBack, crossFeedB, satA.crossOuts, satB.feedbackInputs, start, end);
        pulsotrope::fastTanh (instructions, satA.feedbackInputs.data() + start, satA.feedbackMemories.data() + start, count);
        pulsotrope::fastTanh (instructions, satB.feedbackInputs.data() + start, satB.feedbackMemories.data() + start, count);

        // While a line's output is its filtered echo, its saturation is the cross output's.
        const auto saturateOutput = [&] (const Line& line, const Delay::StretchSignals& signals, const Saturated& saturated)
        {
            if (signals.output == signals.cross)
                std::copy (saturated.crossOuts.begin() + start, saturated.crossOuts.begin() + end, line.wet + start);
            else
                pulsotrope::fastTanh (instructions, signals.output + start, line.wet + start, count);
        };

        saturateOutput (a, signalsA, satA);
        saturateOutput (b, signalsB, satB);

        a.delay.writeStretch (a.input, satA.feedbackMemories.data(), satA.crossOuts.data(), start, end);
        b.delay.writeStretch (b.input, satB.feedbackMemories.data(), satB.crossOuts.data(), start, end);

        crossFeedA = satB.crossOuts[(std::size_t) end - 1];
        crossFeedB = satA.crossOuts[(std::size_t) end - 1];
        start = end;
    }
}
} // namespace

void EchoLinePair::process (const Line& a, const Line& b, float& crossFeedA, float& crossFeedB, int numSamples,
                            pulsotrope::InstructionSet instructions) noexcept
{
    if (a.delay.isLocked() || b.delay.isLocked())
        processSampleBySample (a, b, crossFeedA, crossFeedB, numSamples);
    else
        processInParts (a, b, crossFeedA, crossFeedB, numSamples, instructions);
}
