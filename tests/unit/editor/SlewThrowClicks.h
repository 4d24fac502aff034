#pragma once

// Clicks on the slew/throw grid's cells as the mouse makes them: Inertia and Momentum
// toggle and call back through the message loop; Before and After run their deferred
// single-click action or their double-click action.

#include "tests/helpers/ControlTestSupport.h"
#include "ui/controls/SlewThrowGrid.h"

#include <string>

namespace pulsotrope::testing
{
enum class GridClick
{
    inertia,
    momentum,
    beforeSingle,
    afterSingle,
    beforeDouble,
    afterDouble
};

/** A row's cells as "IMBA" letters of those that are on (Inertia, Momentum, Before,
    After), "-" for those that are off. */
inline std::string cellStates (const SlewThrowGrid& grid, int row)
{
    std::string state;
    const char letters[] = "IMBA";

    for (int column = 0; column < SlewThrowGrid::numColumns; ++column)
        state += grid.cells[(size_t) row][(size_t) column]->getToggleState() ? letters[column] : '-';

    return state;
}

inline void clickCell (SlewThrowGrid& grid, int row, GridClick click)
{
    switch (click)
    {
        case GridClick::inertia:      grid.cells[(size_t) row][SlewThrowGrid::inertiaColumn]->triggerClick(); break;
        case GridClick::momentum:     grid.cells[(size_t) row][SlewThrowGrid::momentumColumn]->triggerClick(); break;
        case GridClick::beforeSingle: grid.beforeAfterCell (row, SlewThrowGrid::beforeColumn).onSingleClick(); break;
        case GridClick::afterSingle:  grid.beforeAfterCell (row, SlewThrowGrid::afterColumn).onSingleClick(); break;
        case GridClick::beforeDouble: grid.beforeAfterCell (row, SlewThrowGrid::beforeColumn).onDoubleClick(); break;
        case GridClick::afterDouble:  grid.beforeAfterCell (row, SlewThrowGrid::afterColumn).onDoubleClick(); break;
    }

    runMessageLoop();
}
} // namespace pulsotrope::testing
