#pragma once

#include <functional>
#include <vector>

class StereoSliderRow;
class DualHandleFilterRow;

/** The editor's registries of every channel link, for "Link All": the slider rows, the
    sidechain range row and the links that are no row (output filter, fractions,
    slew/throw, fade). Each entry keeps the state it had when it was registered (its
    default) and the state the last "Link All" remembered.

    The registries are filled once by the editor and never change; the rows they point
    to belong to the panels and live as long as the editor. Message thread only.
*/
struct LinkAllLogic
{
    std::vector<StereoSliderRow*> rows;
    std::vector<bool> rowRemembered, rowDefaults;

    std::vector<DualHandleFilterRow*> dualRows;
    std::vector<bool> dualRemembered, dualDefaults;

    std::vector<std::function<bool()>> linkGetters;
    std::vector<std::function<void (bool)>> linkSetters;
    std::vector<bool> linkRemembered, linkDefaults;

    /** Registers a slider row with its current link state as default and remembered. */
    void addRow (StereoSliderRow*);

    /** Registers a range row the same way. */
    void addDualRow (DualHandleFilterRow*);

    /** Registers a link that is no row: its state as `getter` gives it (called once
        here; an empty getter throws std::bad_function_call) and the way to set it. */
    void addLink (std::function<bool()> getter, std::function<void (bool)> setter);

    /** "Link All" switched on: in registry order (rows, range rows, links), remembers
        each entry's state and links it. */
    void linkEverything();

    /** "Link All" switched off: gives every entry its remembered state back. */
    void restoreRemembered();

    /** The double click: unlinks everything; the remembered states stay. */
    void unlinkEverything();

    /** The remembered states become the defaults again. */
    void rememberDefaults();
};
