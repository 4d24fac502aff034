/*
 * Keeps three parallel registries of channel links (slider rows, range rows, and get/set pairs for
 * links that are no row), where each add call pushes the entry and its remembered and default
 * states together, so index i means the same entry in all three vectors. linkEverything saves each
 * entry's present state before linking it, restoreRemembered hands those saved states back,
 * unlinkEverything leaves them untouched, and rememberDefaults resets them to the states read at
 * registration.
 */
#include "ui/editor/LinkAllLogic.h"

#include "ui/controls/DualHandleFilterRow.h"
#include "ui/controls/StereoSliderRow.h"

void LinkAllLogic::addRow (StereoSliderRow* row)
{
    rows.push_back (row);
    rowRemembered.push_back (row->linked);
    rowDefaults.push_back (row->linked);
}

void LinkAllLogic::addDualRow (DualHandleFilterRow* row)
{
    dualRows.push_back (row);
    dualRemembered.push_back (row->linked);
    dualDefaults.push_back (row->linked);
}

void LinkAllLogic::addLink (std::function<bool()> getter, std::function<void (bool)> setter)
{
    // The getter is called before it is moved into the registry, so the default is the state at
    // registration time.
    const auto state = getter();
    linkGetters.push_back (std::move (getter));
    linkSetters.push_back (std::move (setter));
    linkRemembered.push_back (state);
    linkDefaults.push_back (state);
}

void LinkAllLogic::linkEverything()
{
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // The state is read before setLinked, so the remembered value is the one from before this
        // "Link All".
        rowRemembered[i] = rows[i]->linked;
        rows[i]->setLinked (true);
    }

    for (size_t i = 0; i < dualRows.size(); ++i)
    {
        dualRemembered[i] = dualRows[i]->linked;
        dualRows[i]->setLinked (true);
    }

    for (size_t i = 0; i < linkGetters.size(); ++i)
    {
        linkRemembered[i] = linkGetters[i]();
        linkSetters[i] (true);
    }
}

void LinkAllLogic::restoreRemembered()
{
    // Indexing by the entry vectors is sound only because every add call grew the state vectors by
    // one in step.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setLinked (rowRemembered[i]);

    for (size_t i = 0; i < dualRows.size(); ++i)
        dualRows[i]->setLinked (dualRemembered[i]);

    for (size_t i = 0; i < linkSetters.size(); ++i)
        linkSetters[i] (linkRemembered[i]);
}

void LinkAllLogic::unlinkEverything()
{
    for (auto* row : rows)
        row->setLinked (false);

    for (auto* row : dualRows)
        row->setLinked (false);

    for (auto& setter : linkSetters)
        setter (false);
}

void LinkAllLogic::rememberDefaults()
{
    rowRemembered = rowDefaults;
    dualRemembered = dualDefaults;
    linkRemembered = linkDefaults;
}
