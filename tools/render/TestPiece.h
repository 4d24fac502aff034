#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace pulsotrope::render
{
constexpr double testPieceSeconds = 12.0;

/** The built-in test piece, made in code so that a render needs no audio file: a stereo
    drum pattern (kick, snare, hi-hat in eighth notes) whose tempo changes, so the echo
    times can be heard and seen following the playing, over a sustained chord, which
    gives the onset detector a steady tone that must not trigger it. The tempo holds
    100 BPM for 4 s, speeds up to 150 BPM over the next 4 s, falls to 75 BPM for 2 s and
    ends at 120 BPM. The same rate and length always give the same samples. */
juce::AudioBuffer<float> makeTestPiece (double sampleRate, double seconds = testPieceSeconds);
} // namespace pulsotrope::render
