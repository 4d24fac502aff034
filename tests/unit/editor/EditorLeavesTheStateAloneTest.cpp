// Opening, resizing and closing the editor are no edits: on every factory preset, as a
// musician loads it, the editor changes no value and records no undo step. The one
// exception is a stored link that is on while its channels differ, which links them as
// the user's link would (channel A copied to B); the test names the presets that have one.

#include "processor/state/AppPrefs.h"
#include "tests/unit/controls/ParameterActivity.h"
#include "tests/unit/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using namespace pulsotrope::testing;

namespace
{
using P = PulsotropeProcessor;

struct StoredLink
{
    const char* link;
    std::vector<std::pair<const char*, const char*>> channels;
};

const std::vector<StoredLink>& storedLinks()
{
    static const std::vector<StoredLink> links {
        { P::PID_FRAC_LINK, { { P::PID_NUM_INDEX, P::PID_NUM_INDEX_B }, { P::PID_DEN_INDEX, P::PID_DEN_INDEX_B } } },
        { P::PID_SC_GAIN_LINK, { { P::PID_SC_GAIN_A, P::PID_SC_GAIN_B } } },
        { P::PID_SC_FILTER_LINK, { { P::PID_SC_HP_A, P::PID_SC_HP_B }, { P::PID_SC_LP_A, P::PID_SC_LP_B } } },
        { P::PID_SENSITIVITY_LINK, { { P::PID_SENSITIVITY_A, P::PID_SENSITIVITY_B } } },
        { P::PID_IN_GAIN_LINK, { { P::PID_IN_GAIN_A, P::PID_IN_GAIN_B } } },
        { P::PID_DRY_GAIN_LINK, { { P::PID_DRY_GAIN_A, P::PID_DRY_GAIN_B } } },
        { P::PID_WET_GAIN_LINK, { { P::PID_WET_GAIN_A, P::PID_WET_GAIN_B } } },
    };
    return links;
}

/** The stored links that are on while their channels differ in these values. */
std::vector<const StoredLink*> linksOnOverDifferingChannels (const std::map<juce::String, float>& values)
{
    std::vector<const StoredLink*> found;

    for (const auto& link : storedLinks())
    {
        if (values.at (link.link) < 0.5f)
            continue;

        for (const auto& [a, b] : link.channels)
        {
            if (values.at (a) != values.at (b))
            {
                found.push_back (&link);
                break;
            }
        }
    }

    return found;
}

void setStickyPreferences (bool on)
{
    for (const auto* key : { AppPrefKeys::stickyScSelect, AppPrefKeys::stickySend, AppPrefKeys::stickyScGain,
                             AppPrefKeys::stickyScFilter, AppPrefKeys::stickyScSensitivity })
        getAppPrefs()->setValue (key, on);
}

TEST (EditorLeavesTheStateAlone, OpeningResizingAndClosingOnEveryFactoryPresetChangesNothing)
{
    for (const auto sticky : { true, false })
    {
        SCOPED_TRACE (sticky ? "sticky sidechain values" : "nothing sticky");
        setStickyPreferences (sticky);
        PulsotropeProcessor processor;
        juce::StringArray copyingSlots;
        int slotsSeen = 0;

        for (int slot = 1; slot <= P::LAST_SLOT; ++slot)
        {
            if (! processor.isSlotUsed (slot))
                continue;

            ++slotsSeen;

            // Loaded as the musician does, with the sticky flags an earlier editor copied.
            for (auto* flag : { &processor.stickyScSelect, &processor.stickySend, &processor.stickyScGain,
                                &processor.stickyScFilter, &processor.stickyScSensitivity })
                flag->store (sticky);

            processor.loadFromSlot (slot);
            runMessageLoop();

            const auto loaded = allValues (processor);
            const auto undoSteps = processor.undoStack.size();
            auto expected = loaded;
            juce::StringArray copied;

            for (const auto* link : linksOnOverDifferingChannels (loaded))
            {
                copyingSlots.addIfNotAlreadyThere (juce::String (slot) + " (" + link->link + ")");

                for (const auto& [a, b] : link->channels)
                {
                    expected[b] = loaded.at (a);
                    copied.add (b);
                }
            }

            ParameterActivity activity (processor);
            {
                PulsotropeEditor editor (processor);
                editor.setVisible (true);
                runMessageLoopFor (70);
                editor.setSize (PulsotropeEditor::minWidth, PulsotropeEditor::minHeight);
                paintEditor (editor);
                editor.setSize (PulsotropeEditor::maxWidth, PulsotropeEditor::maxHeight);
                editor.setSize (PulsotropeEditor::defaultWidth, PulsotropeEditor::defaultHeight);
                paintEditor (editor);
                runMessageLoopFor (70);
            }
            runMessageLoop();

            const auto after = allValues (processor);

            for (const auto& [id, value] : after)
            {
                if (copied.contains (id))
                    EXPECT_NEAR (value, expected.at (id), tolerance (processor, id)) << "slot " << slot << ": " << id;
                else
                    EXPECT_EQ (value, expected.at (id)) << "slot " << slot << ": " << id;
            }

            EXPECT_EQ (processor.undoStack.size(), undoSteps) << "slot " << slot;
            EXPECT_EQ (activity.gesturesBegun, 0) << "slot " << slot;

            if (copied.isEmpty())
            {
                EXPECT_EQ (activity.totalWrites(), 0) << "slot " << slot;
            }
        }

        EXPECT_EQ (slotsSeen, 50);
        std::cout << (sticky ? "[sticky] " : "[not sticky] ") << "factory presets whose stored link copies channel A to B: "
                  << (copyingSlots.isEmpty() ? juce::String ("none") : copyingSlots.joinIntoString (", ")) << std::endl;

        if (sticky)
        {
            EXPECT_TRUE (copyingSlots.isEmpty()) << copyingSlots.joinIntoString (", ");
        }
    }

    setStickyPreferences (true);
}
} // namespace
