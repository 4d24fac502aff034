/*
 * Builds the test piece into a cleared stereo buffer in four steps. eighthNoteTimes integrates the
 * tempo curve into hit times, the loop lays kick, snare and hi-hat voices on those times through
 * addHit, and addChord adds the sustained chord. The result is then scaled so its peak sits at -1
 * dBFS. The noise voices share one Random with a fixed seed, so the order of the calls fixes the
 * samples.
 */
#include "tools/render/TestPiece.h"

#include <cmath>
#include <vector>

namespace pulsotrope::render
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Tempo in BPM at a time in seconds: 100 until 4 s, a straight ramp from 100 to 150 over 4 to 8 s
// (125 at 6 s), 75 from 8 to 10 s and 120 after.
double tempoAt (double seconds)
{
    if (seconds < 4.0)  return 100.0;
    if (seconds < 8.0)  return 100.0 + 50.0 * (seconds - 4.0) / 4.0;
    if (seconds < 10.0) return 75.0;
    return 120.0;
}

/** Start times of the eighth notes up to `seconds`, following the tempo curve. */
std::vector<double> eighthNoteTimes (double seconds)
{
    // Integrates eighths per second (tempo / 60 * 2) in 0.5 ms steps. At the fastest tempo, 150
    // BPM, one step advances 0.0025 eighths, so no step crosses two note boundaries and one check
    // per step is enough.
    constexpr double step = 0.0005;
    std::vector<double> times { 0.0 };
    double eighths = 0.0;

    for (double t = 0.0; t < seconds; t += step)
    {
        const auto next = eighths + tempoAt (t) / 60.0 * 2.0 * step;

        // The step crossed a whole eighth, so the note time is interpolated linearly inside the
        // step. At 100 BPM an eighth lasts 0.3 s, which gives 0, 0.3, 0.6 and so on for the first
        // 4 s.
        if (std::floor (next) > std::floor (eighths))
            times.push_back (t + step * (std::floor (next) - eighths) / (next - eighths));

        eighths = next;
    }

    while (! times.empty() && times.back() >= seconds)
        times.pop_back();

    return times;
}

/** Adds one voice at `start`: `sample (t)` gives the mono sound at t seconds after the hit. */
template <typename Voice>
void addHit (juce::AudioBuffer<float>& out, double sampleRate, double start, double length,
             float gainLeft, float gainRight, Voice&& sample)
{
    // A hit that starts past the end gives a negative count and adds nothing, and one near the end
    // is cut at the last sample. `sample` is called with rising t, so voices may keep state
    // between calls.
    const auto first = (int) std::lround (start * sampleRate);
    const auto count = juce::jmin ((int) (length * sampleRate), out.getNumSamples() - first);

    for (int i = 0; i < count; ++i)
    {
        const auto value = sample ((double) i / sampleRate);
        out.addSample (0, first + i, gainLeft * value);
        out.addSample (1, first + i, gainRight * value);
    }
}

void addKick (juce::AudioBuffer<float>& out, double sampleRate, double start, float level)
{
    // The pitch falls from 155 Hz towards 45 Hz with a 25 ms time constant, so the phase is
    // accumulated sample by sample rather than taken as frequency times t.
    double phase = 0.0;

    addHit (out, sampleRate, start, 0.35, level, level, [&] (double t)
    {
        const auto frequency = 45.0 + 110.0 * std::exp (-t / 0.025);
        phase += twoPi * frequency / sampleRate;
        return (float) (std::sin (phase) * std::exp (-t / 0.18));
    });
}

void addSnare (juce::AudioBuffer<float>& out, double sampleRate, double start, juce::Random& random)
{
    double lowPassed = 0.0;
    // A one-pole low-pass at 1500 Hz. Subtracting it from the noise leaves the upper band, which
    // is mixed with a decaying 185 Hz tone.
    const auto smoothing = 1.0 - std::exp (-twoPi * 1500.0 / sampleRate);

    addHit (out, sampleRate, start, 0.25, 0.55f, 0.42f, [&] (double t)
    {
        const auto noise = random.nextDouble() * 2.0 - 1.0;
        lowPassed += smoothing * (noise - lowPassed);
        const auto tone = std::sin (twoPi * 185.0 * t) * std::exp (-t / 0.04);
        return (float) (0.5 * tone + 0.8 * (noise - lowPassed) * std::exp (-t / 0.07));
    });
}

void addHat (juce::AudioBuffer<float>& out, double sampleRate, double start, juce::Random& random, float level)
{
    double previous = 0.0;

    addHit (out, sampleRate, start, 0.06, 0.55f * level, level, [&] (double t)
    {
        const auto noise = random.nextDouble() * 2.0 - 1.0;
        const auto bright = noise - previous;
        previous = noise;
        return (float) (0.3 * bright * std::exp (-t / 0.012));
    });
}

/** A quiet A major chord from 0.5 s to the end, swelling in over 1.5 s and out over the
    last second; the right channel is detuned slightly for width. */
void addChord (juce::AudioBuffer<float>& out, double sampleRate)
{
    const double frequencies[] = { 110.0, 164.81, 220.0, 277.18 };
    const auto total = (double) out.getNumSamples() / sampleRate;
    // For pieces shorter than 5 s the chord starts at a tenth of the length instead of 0.5 s.
    const auto start = juce::jmin (0.5, total * 0.1);

    for (int i = (int) (start * sampleRate); i < out.getNumSamples(); ++i)
    {
        const auto t = (double) i / sampleRate - start;
        const auto swellIn = t < 1.5 ? 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t / 1.5) : 1.0;
        const auto untilEnd = total - start - t;
        const auto swellOut = untilEnd < 1.0 ? juce::jmax (0.0, untilEnd) : 1.0;
        double left = 0.0, right = 0.0;

        for (auto frequency : frequencies)
        {
            left += std::sin (twoPi * frequency * t);
            right += std::sin (twoPi * (frequency + 0.4) * t);
        }

        // Four partials at 0.045 each peak at 0.18 before normalisation. The 0.4 Hz offset on the
        // right makes each partial beat slowly against the left.
        const auto gain = 0.045 * swellIn * swellOut;
        out.addSample (0, i, (float) (gain * left));
        out.addSample (1, i, (float) (gain * right));
    }
}
} // namespace

juce::AudioBuffer<float> makeTestPiece (double sampleRate, double seconds)
{
    // The buffer holds at least one sample, and it is cleared because the voices only add into it.
    juce::AudioBuffer<float> piece (2, juce::jmax (1, (int) std::lround (seconds * sampleRate)));
    piece.clear();

    juce::Random random (0x5eed);
    const auto times = eighthNoteTimes (seconds);

    // One bar is eight eighths: kick on 1 and 3 with a ghost kick after 3, snare on 2 and 4,
    // hi-hat on every eighth, accented on the beat.
    for (size_t n = 0; n < times.size(); ++n)
    {
        // n % 8 is the position in the bar: 0 and 4 are beats 1 and 3, 5 is the eighth after beat
        // 3, and 2 and 6 are beats 2 and 4.
        const auto step = n % 8;
        const auto at = times[n];

        if (step == 0 || step == 4)
            addKick (piece, sampleRate, at, 0.8f);
        else if (step == 5)
            addKick (piece, sampleRate, at, 0.45f);

        if (step == 2 || step == 6)
            addSnare (piece, sampleRate, at, random);

        addHat (piece, sampleRate, at, random, step % 2 == 0 ? 1.0f : 0.6f);
    }

    addChord (piece, sampleRate);

    // Peak at -1 dBFS.
    const auto peak = piece.getMagnitude (0, piece.getNumSamples());

    // A silent piece is left as it is rather than divided by zero. Otherwise the gain is -1 dB
    // (about 0.891) over the peak.
    if (peak > 0.0f)
        piece.applyGain (juce::Decibels::decibelsToGain (-1.0f) / peak);

    return piece;
}
} // namespace pulsotrope::render
