/*
 * Enforces the slew/throw grid's per-row cell rules by taking over the cells' click callbacks.
 * attach() wires every cell of each row to a rule method through runRule(), which guards the row
 * against re-entry and then reports the row to the owner through onRowChanged. The rules change
 * other cells silently, so a rule never triggers another cell's callback. rememberedMomentum
 * carries each row's Momentum state across an Inertia off/on cycle.
 */
#include "ui/editor/SlewThrowLogic.h"

namespace
{
// Every change a rule makes is silent, so no other cell's callback runs.
void setCell (juce::Button& cell, bool on)
{
    cell.setToggleState (on, juce::dontSendNotification);
}
} // namespace

void SlewThrowLogic::attach (SlewThrowGrid& grid)
{
    for (int row = 0; row < SlewThrowGrid::numRows; ++row)
    {
        // Inertia and Momentum come straight from the cell table (row first, then column), while
        // Before and After are reached through beforeAfterCell() for the same row.
        auto& inertia = *grid.cells[(size_t) row][SlewThrowGrid::inertiaColumn];
        auto& momentum = *grid.cells[(size_t) row][SlewThrowGrid::momentumColumn];
        auto& before = grid.beforeAfterCell (row, SlewThrowGrid::beforeColumn);
        auto& after = grid.beforeAfterCell (row, SlewThrowGrid::afterColumn);

        // The lambdas capture the grid's cells by reference, so these callbacks are only valid
        // while the grid that owns the cells exists.
        inertia.onClick = [this, row, &inertia, &momentum]
        {
            runRule (row, [&] { inertiaClicked (row, inertia, momentum); });
        };
        momentum.onClick = [this, row, &inertia, &momentum]
        {
            runRule (row, [&] { momentumClicked (row, inertia, momentum); });
        };
        before.onSingleClick = [this, row, &before, &after] { runRule (row, [&] { orderSingleClicked (before, after); }); };
        after.onSingleClick = [this, row, &before, &after] { runRule (row, [&] { orderSingleClicked (after, before); }); };
        before.onDoubleClick = [this, row, &before] { runRule (row, [&] { orderDoubleClicked (before); }); };
        after.onDoubleClick = [this, row, &after] { runRule (row, [&] { orderDoubleClicked (after); }); };
    }
}

void SlewThrowLogic::runRule (int row, const std::function<void()>& rule)
{
    // rowBusy is per row, so a rule running on row 0 does not block a callback on row 1.
    auto& busy = rowBusy[(size_t) row];

    // A re-entered call returns here without running its rule and without reporting the row.
    if (busy)
        return;

    busy = true;
    rule();
    busy = false;

    // The report comes after busy is cleared, and it comes even when the rule left every cell as
    // it was.
    if (onRowChanged)
        onRowChanged (row);
}

// The clicked cell has already toggled itself.
void SlewThrowLogic::inertiaClicked (int row, juce::Button& inertia, juce::Button& momentum)
{
    // For example, with Inertia and Momentum on, clicking Inertia off stores true and switches
    // Momentum off. Clicking Inertia on again finds true and switches Momentum back on.
    auto& remembered = rememberedMomentum[(size_t) row];

    if (inertia.getToggleState())
    {
        if (remembered)
            setCell (momentum, true);
    }
    else
    {
        remembered = momentum.getToggleState();
        setCell (momentum, false);
    }
}

void SlewThrowLogic::momentumClicked (int row, juce::Button& inertia, juce::Button& momentum)
{
    const auto on = momentum.getToggleState();
    // The stored value follows the user's own Momentum choice, so a later Inertia off/on cycle
    // restores exactly that choice.
    rememberedMomentum[(size_t) row] = on;

    // Switching Momentum on forces Inertia on. Switching it off leaves Inertia as it is.
    if (on)
        setCell (inertia, true);
}

void SlewThrowLogic::orderSingleClicked (juce::Button& clicked, juce::Button& other)
{
    if (! other.getToggleState())
        return; // alone (or, from a stored state, neither): nothing changes

    // Both are on at this point, so the clicked cell is dropped. For example, with Before and
    // After both on, a single click on After leaves Before alone.
    if (clicked.getToggleState())
    {
        setCell (clicked, false);
    }
    else
    {
        // The other cell is on and the clicked one is off, so they swap. For example, with After
        // alone, a single click on Before leaves Before alone.
        setCell (clicked, true);
        setCell (other, false);
    }
}

void SlewThrowLogic::orderDoubleClicked (juce::Button& clicked)
{
    // A double click only ever switches its cell on, which is the only way both Before and After
    // end up on.
    if (! clicked.getToggleState())
        setCell (clicked, true);
}
