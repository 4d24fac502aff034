#pragma once

#include "ui/controls/SlewThrowGrid.h"

#include <array>
#include <functional>

/** The rules of the slew/throw grid's cells. Each row belongs to one channel (row 0 A,
    row 1 B): Momentum cannot be on without Inertia, and Inertia switched off and on
    again brings Momentum back as it was; a single click on Before or After keeps that
    one alone, or drops it when both are on; a double click adds it; no click takes a
    row from one of Before and After to neither.

    After every cell action the row is reported through onRowChanged, so that the owner
    writes the row's parameters; the logic itself writes none. Message thread only.
*/
class SlewThrowLogic
{
public:
    /** Called with the row after every cell action, also when the rule changed nothing. */
    std::function<void (int)> onRowChanged;

    /** Per row: the Momentum state to bring back when Inertia is switched on again. */
    std::array<bool, SlewThrowGrid::numRows> rememberedMomentum {};

    /** Per row: set while a callback of that row runs, so that a cell callback reached
        again during its own run does not act twice. */
    std::array<bool, SlewThrowGrid::numRows> rowBusy {};

    /** Installs the cells' callbacks (replacing any set before): onClick of Inertia and
        Momentum, onSingleClick and onDoubleClick of Before and After. */
    void attach (SlewThrowGrid&);

private:
    void runRule (int row, const std::function<void()>& rule);

    void inertiaClicked (int row, juce::Button& inertia, juce::Button& momentum);
    void momentumClicked (int row, juce::Button& inertia, juce::Button& momentum);
    /** A single click on `clicked`: alone it stays; with `other` it is dropped; `other`
        alone is replaced by it. */
    static void orderSingleClicked (juce::Button& clicked, juce::Button& other);
    static void orderDoubleClicked (juce::Button& clicked);
};
