// Paint benchmarks: each control painted at its size in the editor, into an image, with
// the editor's look-and-feel. Every file of this folder registers its own cases.

#include "benchmarks/paint/PaintBenchmarkSupport.h"
#include "ui/controls/PulsotLookAndFeel.h"

PulsotropeProcessor& paintbench::sharedProcessor()
{
    static PulsotropeProcessor processor;
    return processor;
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto lookAndFeel = std::make_unique<PulsotLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return 0;
}
