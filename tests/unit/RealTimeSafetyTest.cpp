// The audio path allocates and frees nothing: every heap operation of the process is
// counted while processBlock runs. Nor do the editor's controls on a thread that
// automates parameters, as a host's audio thread does.

#include "tests/helpers/EchoScenarios.h"
#include "tests/helpers/PanelRows.h"
#include "tests/helpers/ProcessorHarness.h"
#include "ui/controls/BeforeAfterButton.h"
#include "ui/controls/ClearHoldButton.h"
#include "ui/controls/CurveCircle.h"
#include "ui/controls/DelayReadout.h"
#include "ui/controls/LEDComponent.h"
#include "ui/controls/LockButton.h"
#include "ui/controls/MeterBar.h"
#include "ui/controls/ModeButton.h"
#include "ui/controls/ParameterWatcher.h"
#include "ui/controls/PulsotSlider.h"
#include "ui/controls/SafeParameterAttachments.h"
#include "ui/controls/StereoSliderRow.h"
#include "ui/controls/TextButtons.h"
#include "ui/editor/LeftPanel.h"
#include "ui/editor/RightPanel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
// Set around each processBlock call, so it counts heap operations made by any thread during that
// window.
std::atomic<bool> counting { false };        // every thread
// Set only inside the automating thread, so work done meanwhile by the message thread's loop is
// not counted.
thread_local bool countingThisThread = false; // one thread only
std::atomic<int> heapOperations { 0 };

bool isCounting() noexcept
{
    return countingThisThread || counting.load (std::memory_order_relaxed);
}

// A request for zero bytes is mapped to one byte, so a zero-size new still returns a distinct
// non-null pointer. If malloc fails, the call throws bad_alloc as operator new must.
void* allocate (std::size_t size)
{
    if (isCounting())
        heapOperations.fetch_add (1, std::memory_order_relaxed);

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (isCounting())
        heapOperations.fetch_add (1, std::memory_order_relaxed);

    // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up.
    // For example, 100 bytes at alignment 64 gives (100 + 63) / 64 * 64 = 128.
    const auto align = (std::size_t) alignment;
    if (auto* p = std::aligned_alloc (align, (size + align - 1) / align * align))
        return p;

    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    // Deleting a null pointer touches no heap, so it is not counted. An allocation followed by its
    // release therefore counts as two operations.
    if (p != nullptr && isCounting())
        heapOperations.fetch_add (1, std::memory_order_relaxed);

    std::free (p);
}
} // namespace

// These replace the global operators for the whole test process, JUCE and gtest included, so every
// new and delete passes through the counter. Every delete form goes to free, which releases memory
// from both malloc and aligned_alloc.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

namespace
{
using namespace pulsotrope::testing;

/** Runs `blocks` blocks of `blockSize` through a processor prepared for `preparedSize`,
    counting heap operations inside processBlock only. */
int heapOperationsWhileProcessing (int preparedSize, int blockSize, int blocks,
                                   const std::function<void (ProcessorHarness&, int)>& beforeBlock)
{
    ProcessorHarness harness (48000.0, preparedSize, true);

    // Four channels, as many as a stereo main input and a stereo sidechain together. The buffer is
    // made once, before any counting starts.
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    juce::Random random (1);
    int operations = 0;

    for (int b = 0; b < blocks; ++b)
    {
        // The buffer is refilled with fresh noise outside the counted window, so the processor
        // never receives its own previous output.
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        midi.clear();
        // A note-on goes in the middle of every third block (0, 3, 6 and so on); when the block is
        // one sample long, it lands at position 0.
        if (b % 3 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), blockSize / 2);

        // Parameter changes are made before counting starts, so only the processor's reaction to
        // them inside processBlock is counted.
        beforeBlock (harness, b);

        // The counter is reset for each block and the counts are summed, so a single heap
        // operation in any block makes the total nonzero.
        heapOperations = 0;
        counting = true;
        harness.processor().processBlock (buffer, midi);
        counting = false;
        operations += heapOperations.load();
    }

    return operations;
}
} // namespace

TEST (RealTimeSafety, ProcessBlockNeverTouchesTheHeap)
{
    struct Case
    {
        const char* what;
        int prepared, blockSize, blocks;
        std::function<void (ProcessorHarness&, int)> beforeBlock;
    };

    // Each case builds its own harness, so settings left by one case never carry into the next.
    const Case cases[] = {
        { "defaults", 64, 64, 200, [] (ProcessorHarness&, int) {} },
        { "MIDI notes, Hold wiping the ring and every glide", 64, 64, 200, [] (ProcessorHarness& h, int b)
          {
              // These settings are made once, at the first block, and stay in place for the rest
              // of the run.
              if (b == 0)
              {
                  h.set ("onsetSource", 2.0f);
                  h.set ("holdMode", 1.0f);
                  for (auto* id : { "slewOnA", "slewAfterA", "throwOnA", "slewOnB", "throwOnB" })
                      h.set (id, 1.0f);
              }
          } },
        { "FAFO with the filter moving every block, in the feedback path, mode X and back", 64, 64, 200,
          [] (ProcessorHarness& h, int b)
          {
              h.set ("fafoMode", 1.0f);
              h.set ("outFiltRouteB", 1.0f);
              // The low-pass frequency rises by 50 every block, from 500 at block 0 to 10450 at
              // block 199. The mid gain cycles from -12 to 11, and EQ mode X switches on and off
              // every ten blocks.
              h.set ("outFiltLpA", 500.0f + 50.0f * (float) b);
              h.set ("outFiltMidGainB", (float) (b % 24) - 12.0f);
              h.set ("outFiltEqModeXA", (b / 10) % 2 == 0 ? 1.0f : 0.0f);
              h.set ("outFiltBassTiltGainA", (float) (b % 12));
          } },
        { "sidechain source, monitor, mid/side, the freeze and Clear", 64, 64, 200, [] (ProcessorHarness& h, int b)
          {
              h.set ("onsetSource", 1.0f);
              // The monitor switches every 7 blocks and the audio lock every 20. Clear is
              // requested at blocks 0, 50, 100 and 150 by setting the processor's flag directly.
              h.set ("scMon", (b / 7) % 2 == 0 ? 1.0f : 0.0f);
              h.set ("msMode", 1.0f);
              h.set ("lockAudio", (b / 20) % 2 == 0 ? 1.0f : 0.0f);
              h.set ("scHpA", 100.0f + (float) b);
              if (b % 50 == 0)
                  h.processor().clearRequested = true;
          } },
        { "blocks of 4096 after a prepare for 64", 64, 4096, 12, [] (ProcessorHarness& h, int) { h.set ("onsetSource", 2.0f); } },
        { "blocks of one sample", 1, 1, 3000, [] (ProcessorHarness&, int) {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (heapOperationsWhileProcessing (c.prepared, c.blockSize, c.blocks, c.beforeBlock), 0) << c.what;
}

TEST (RealTimeSafety, TheCounterSeesAllocations)
{
    // This guards the checks that expect zero. One new and one delete must show up as 2, which
    // proves the replacement operators are the ones in use.
    counting = true;
    heapOperations = 0;
    auto* p = new int (3);
    delete p;
    counting = false;
    EXPECT_EQ (heapOperations.load(), 2);
}

//==============================================================================
namespace
{
/** A listener that posts to the message thread, as the controls must not: the harness
    below has to see its allocations. */
struct PostingListener : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged (const juce::String&, float) override
    {
        // callAsync posts a message, which takes heap memory. That makes this listener a positive
        // control for the automation harness.
        juce::MessageManager::callAsync ([] {});
    }
};

/** Every control of ui/controls that follows parameters or published values, bound to
    the processor: the rows of both panels with every overlay (and again outside the
    fraction mode), the buttons, meters, lights, readout, circle, slider and attachments. */
struct EveryControl
{
    explicit EveryControl (PulsotropeProcessor& processor)
        : tree (processor.apvts),
          rows (buildPanelRows (processor)),
          freeRows (buildPanelRows (processor, false)),
          clearHold (tree, "holdMode"),
          lock (tree, "lockDelay", "lockAudio"),
          sliderAttachment (tree, "xFadeMs", slider),
          toggleAttachment (tree, "sendMode", toggle),
          attachment (tree, "maxDelayMs", [] (float) {}),
          watcher (tree, panelRowParameterIds(), [] (ParameterWatcher::Changes) {})
    {
        // These sources point at the processor's published atomics, so the meter, light and
        // readout read live values during the test.
        meter.source = &processor.meterWetA;
        light.source = &processor.onsetCountB;
        readout.source = &processor.delayMsA;
        slider.setSize (300, 22);
    }

    // Members are built in the order they are declared. The tree comes before every member that
    // uses it, and the slider and toggle come before the attachments bound to them; reordering
    // would hand an attachment an object not yet built.
    juce::AudioProcessorValueTreeState& tree;
    std::vector<std::unique_ptr<StereoSliderRow>> rows, freeRows;
    ClearHoldButton clearHold;
    LockButton lock;
    BeforeAfterButton beforeAfter;
    ModeButton mode;
    DoubleClickTextButton link { "L" };
    UnifontTextButton power { "P" };
    UnifontDoubleClickTextButton delta { "D" };
    MeterBar meter;
    LEDComponent light;
    DelayReadout readout { "A" };
    CurveCircle circle { 0 };
    PulsotSlider slider;
    SafeSliderAttachment sliderAttachment;
    juce::ToggleButton toggle;
    SafeButtonAttachment toggleAttachment;
    SafeParameterAttachment attachment;
    ParameterWatcher watcher;
};

/** Heap operations on a "host" thread that automates every parameter many times over,
    while the message thread runs its loop (timers, posted updates) next to it. */
int heapOperationsWhileAutomating (PulsotropeProcessor& processor)
{
    // The parameter list is taken before the thread starts, and the thread then reads it by
    // reference.
    const auto parameters = processor.getParameters();
    std::atomic<bool> finished { false };
    // The counter is reset here, before the thread starts. After that only the host thread's
    // thread-local flag turns counting on.
    heapOperations = 0;

    std::thread host ([&]
    {
        juce::Random random (7);
        countingThisThread = true;

        // 100 rounds, each setting every parameter to a random normalised value, with a fixed seed
        // so every run repeats the same values.
        for (int round = 0; round < 100; ++round)
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (random.nextFloat());

        countingThisThread = false;
        finished = true;
    });

    // The message thread runs its loop in slices of 2 ms until the host thread finishes, so timers
    // and posted updates run alongside the automation.
    while (! finished)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

    // The thread is joined before the count is read, so every operation it counted is included.
    host.join();
    return heapOperations.load();
}

void runMessageLoopFor (int milliseconds)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    // Runs the loop in slices of 5 ms until the given number of milliseconds has passed, so
    // pending timers and posted calls get to run.
    while (juce::Time::getMillisecondCounter() < until)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}
} // namespace

TEST (RealTimeSafety, AutomationTouchesNoHeapOnTheAutomatingThreadWithEveryControlAlive)
{
    {
        PulsotropeProcessor processor;
        EveryControl controls (processor);
        EXPECT_EQ (heapOperationsWhileAutomating (processor), 0);

        // The controls were listening all along: they follow what the host left.
        runMessageLoopFor (150);
        EXPECT_NEAR (controls.slider.getValue(), processor.apvts.getRawParameterValue ("xFadeMs")->load(), 1e-3);
        EXPECT_EQ (controls.clearHold.getButtonText(),
                   processor.apvts.getRawParameterValue ("holdMode")->load() > 0.5f ? "Hold" : "Clear");
        // rows[4]'s A slider is the control bound to feedbackA; after the loop has run it must
        // show the last value the host thread stored.
        EXPECT_NEAR (controls.rows[4]->sliderA.getValue(), processor.apvts.getRawParameterValue ("feedbackA")->load(), 1e-6);
    }

    // The harness sees a listener that posts from the automating thread.
    PulsotropeProcessor processor;
    PostingListener posting;
    processor.apvts.addParameterListener ("feedbackA", &posting);
    // A listener that posts from the automating thread must register heap operations, which shows
    // the zero counts above are real.
    EXPECT_GT (heapOperationsWhileAutomating (processor), 0);
    processor.apvts.removeParameterListener ("feedbackA", &posting);
    // Removes the listener, then runs the loop for a while so the posted calls are handled before
    // the processor is destroyed.
    runMessageLoopFor (50);
}

TEST (RealTimeSafety, AutomationTouchesNoHeapOnTheAutomatingThreadWithTheOnsetSidePanelAlive)
{
    PulsotropeProcessor processor;
    LeftPanel panel (processor);
    // The panel gets its size before automation starts, so it is automated at a real size.
    panel.setSize (558, 727);
    EXPECT_EQ (heapOperationsWhileAutomating (processor), 0);

    // On the message thread the panel's links follow what the host left.
    runMessageLoopFor (150);
    // A switch parameter counts as on when its raw stored value is above 0.5.
    const auto stored = [&] (const char* id) { return processor.apvts.getRawParameterValue (id)->load() > 0.5f; };
    EXPECT_EQ (panel.fracLinked, stored ("fracLink"));
    EXPECT_EQ (panel.scInRow.linked, stored ("scGainLink"));
    EXPECT_EQ (panel.scFilterRow.linked, stored ("scFilterLink"));
    EXPECT_EQ (panel.sensitivityRow.linked, stored ("sensitivityLink"));
}

TEST (RealTimeSafety, AutomationTouchesNoHeapOnTheAutomatingThreadWithTheEchoSidePanelAlive)
{
    PulsotropeProcessor processor;
    RightPanel panel (processor);
    panel.setSize (558, 727);
    // The FAFO controls are shown as well, so they too are alive while the host thread automates.
    panel.showFafoControls (true);
    EXPECT_EQ (heapOperationsWhileAutomating (processor), 0);

    // On the message thread the panel follows what the host left.
    runMessageLoopFor (150);
    const auto stored = [&] (const char* id) { return processor.apvts.getRawParameterValue (id)->load() > 0.5f; };
    EXPECT_EQ (panel.inRow.linked, stored ("inGainLink"));
    EXPECT_EQ (panel.dryRow.linked, stored ("dryGainLink"));
    EXPECT_EQ (panel.wetRow.linked, stored ("wetGainLink"));
    EXPECT_EQ (panel.sendButton.getToggleState(), stored ("sendMode"));
    EXPECT_EQ (panel.msModeButton.getToggleState(), stored ("msMode"));
    EXPECT_EQ (panel.fadeTimeButtonA.getToggleState(), stored ("fadeRelativeA"));
    // The first cell of the slew/throw grid must follow slewOnA.
    EXPECT_EQ (panel.slewThrowGrid.cells[0][0]->getToggleState(), stored ("slewOnA"));
}
