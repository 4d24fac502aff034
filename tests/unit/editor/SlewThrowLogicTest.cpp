// The rules of the slew/throw grid's cells, on a grid of their own (no parameters).

#include "tests/unit/editor/SlewThrowClicks.h"
#include "ui/editor/SlewThrowLogic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using pulsotrope::testing::clickCell;
using Click = pulsotrope::testing::GridClick;

/** A grid with the logic attached that counts the rows it reports. */
struct LogicFixture
{
    // Attaching first means every click from here on goes through the logic, and each row it
    // reports is appended to `reported` in order.
    LogicFixture()
    {
        logic.attach (grid);
        logic.onRowChanged = [this] (int row) { reported.push_back (row); };
    }

    juce::Button& cell (int row, int column) { return *grid.cells[(size_t) row][(size_t) column]; }

    std::string rowState (int row) const { return pulsotrope::testing::cellStates (grid, row); }

    // Expects at least numColumns letters. The states are set with dontSendNotification, so
    // seeding a row runs none of the click handling and puts nothing in `reported`.
    void setRow (int row, const std::string& state)
    {
        for (int column = 0; column < SlewThrowGrid::numColumns; ++column)
            cell (row, column).setToggleState (state[(size_t) column] != '-', juce::dontSendNotification);
    }

    void click (int row, Click click) { clickCell (grid, row, click); }

    SlewThrowGrid grid;
    SlewThrowLogic logic;
    std::vector<int> reported;
};
} // namespace

TEST (SlewThrowLogic, KeepsMomentumWithInertiaAndOneOrderAtLeast)
{
    struct Case
    {
        const char* what;
        const char* start;
        std::vector<Click> clicks;
        const char* end;
    };

    using C = Click;
    // Each case gives a row's starting letters, the clicks made on it in order, and the letters it
    // must end with.
    const Case cases[] = {
        { "Inertia off takes Momentum along", "IMB-", { C::inertia }, "--B-" },
        { "Inertia on again brings it back", "IMB-", { C::inertia, C::inertia }, "IMB-" },
        { "Momentum off first: Inertia comes back alone", "IMB-", { C::momentum, C::inertia, C::inertia }, "I-B-" },
        { "the first Inertia on brings no Momentum", "--B-", { C::inertia }, "I-B-" },
        { "Momentum needs Inertia", "--B-", { C::momentum }, "IMB-" },
        { "Before alone stays on a single click", "--B-", { C::beforeSingle }, "--B-" },
        { "After replaces Before", "--B-", { C::afterSingle }, "---A" },
        { "a double click adds After", "--B-", { C::afterDouble }, "--BA" },
        { "a double click adds Before", "---A", { C::beforeDouble }, "--BA" },
        { "a double click on an order that is on changes nothing", "--BA", { C::afterDouble }, "--BA" },
        { "both on: Before drops out", "--BA", { C::beforeSingle }, "---A" },
        { "both on: After drops out", "--BA", { C::afterSingle }, "--B-" },
        { "After alone: Before replaces it", "---A", { C::beforeSingle }, "--B-" },
        { "neither (a stored state): a single click changes nothing", "I---", { C::beforeSingle, C::afterSingle }, "I---" },
    };

    for (const auto& c : cases)
    {
        // Each case runs on both rows, each time in a fresh fixture with the other row all off.
        // That row must still be "----" afterwards, so a rule applied to the wrong row is caught.
        for (int row = 0; row < 2; ++row)
        {
            LogicFixture f;
            f.setRow (row, c.start);
            f.setRow (1 - row, "----");

            for (const auto click : c.clicks)
                f.click (row, click);

            EXPECT_EQ (f.rowState (row), c.end) << c.what << ", row " << row;
            EXPECT_EQ (f.rowState (1 - row), "----") << c.what << ": the other row stays, row " << row;
            // One report per click, even when nothing changes. For example, the last case makes
            // two clicks on row 1 and expects {1, 1}.
            EXPECT_EQ (f.reported, std::vector<int> (c.clicks.size(), row)) << c.what << ": once per click, row " << row;
        }
    }
}

TEST (SlewThrowLogic, RemembersMomentumPerRow)
{
    LogicFixture f;
    f.setRow (0, "IMB-");
    f.setRow (1, "IMB-");
    // Row 0 goes IMB- to --B-, row 1 goes I-B- and stays so through its two Inertia clicks, and
    // row 0's Inertia then brings back Momentum only for row 0.
    f.click (0, Click::inertia);    // row A remembers Momentum on
    f.click (1, Click::momentum);   // row B forgets it
    f.click (1, Click::inertia);
    f.click (1, Click::inertia);
    f.click (0, Click::inertia);
    EXPECT_EQ (f.rowState (0), "IMB-");
    EXPECT_EQ (f.rowState (1), "I-B-");
}
