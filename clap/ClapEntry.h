#pragma once

#include "clap/ClapAbi.h"

// The module's only exported symbol. Declared before its definition so that the const
// object keeps external linkage (a const at namespace scope would otherwise be internal).
extern "C" __attribute__ ((visibility ("default"))) const clap_plugin_entry clap_entry;
