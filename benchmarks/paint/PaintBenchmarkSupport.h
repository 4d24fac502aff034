#pragma once

// What the paint benchmarks share: JUCE and the editor's look-and-feel are set up once
// by the benchmark's main, and a component is painted whole into an image of its size,
// as the editor's window would paint it.

#include "processor/PulsotropeProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

namespace paintbench
{
/** Paints `component` (with its children) into `image`, once per iteration. */
inline void paintEachIteration (benchmark::State& state, juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

/** A processor whose parameter tree and published values the painted controls bind to. */
PulsotropeProcessor& sharedProcessor();
} // namespace paintbench
