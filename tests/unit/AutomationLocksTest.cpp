// A host that automates every parameter on its audio thread the way JUCE's VST3 client
// does (setValueNotifyingHost) takes the locks JUCE takes there (the parameter's listener
// lock, the tree adapter's) and no more, with every panel of the editor alive: the
// panels' listeners only store atomics. Every heap operation and lock of the automating
// thread is counted (AudioThreadMonitor), so this runs in its own process.

#include "tests/helpers/AudioThreadMonitor.h"
#include "tests/helpers/ControlTestSupport.h"
#include "ui/editor/CenterPanel.h"
#include "ui/editor/LeftPanel.h"
#include "ui/editor/RightPanel.h"
#include "ui/editor/TopPanel.h"

#include <gtest/gtest.h>

#include <iostream>
#include <thread>

namespace
{
using namespace pulsotrope::testing;
using Monitor = AudioThreadMonitor;

/** What a thread does while it sets every parameter `rounds` times to the same sequence
    of random values. The message thread does nothing meanwhile, so no component reacts
    to a value before the next one is set and both runs see the same changes. */
Monitor::Counts automate (PulsotropeProcessor& processor, int rounds)
{
    Monitor::reset();

    std::thread host ([&processor, rounds]
    {
        juce::Random random (3);
        const auto& parameters = processor.getParameters();
        const Monitor::Scope watched;

        for (int round = 0; round < rounds; ++round)
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (random.nextFloat());
    });

    host.join();
    return Monitor::counts();
}

} // namespace

TEST (AutomationLocks, EveryPanelOfTheEditorAddsNoLockAndNoHeapOperationToJucesOwn)
{
    if (! Monitor::isCounting)
        GTEST_SKIP() << Monitor::notCounting;

    constexpr int rounds = 20;

    PulsotropeProcessor bare;
    const auto withoutEditor = automate (bare, rounds);

    ScopedPulsotLookAndFeel lookAndFeel;
    PulsotropeProcessor processor;
    TopPanel top (processor);
    LeftPanel left (processor);
    CenterPanel centre (processor);
    RightPanel right (processor);
    top.setSize (1240, 38);
    left.setSize (558, 727);
    centre.setSize (124, 727);
    right.setSize (558, 727);
    right.showFafoControls (true);
    runMessageLoopFor (50);

    const auto withPanels = automate (processor, rounds);
    const auto origins = Monitor::attribute ("/proc/self/exe", 6);
    std::cout << "automating thread, " << rounds << " rounds of " << processor.getParameters().size() << " parameters:\n"
              << "  processor alone:      " << withoutEditor.describe() << "\n"
              << "  with the four panels: " << withPanels.describe() << "\n"
              << origins.describe (rounds, "round") << std::endl;

    EXPECT_GT (withoutEditor.locks(), (uint64_t) rounds) << "the counter does not see JUCE's listener locks";
    EXPECT_EQ (withoutEditor.heapOperations(), 0u);
    EXPECT_EQ (withPanels.heapOperations(), 0u);
    EXPECT_EQ (withPanels.locks(), withoutEditor.locks());
    EXPECT_EQ (withPanels.total(), withoutEditor.total());

    // The panels were listening all along: they follow on the message thread.
    runMessageLoopFor (150);
    EXPECT_EQ (left.fracLinked, processor.apvts.getRawParameterValue ("fracLink")->load() > 0.5f);
}
