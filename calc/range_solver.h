// The range solver: the distance at which each level's margin is used up.
#pragma once

#include "calc/link_records.h"

namespace vhf {

// Fills every level's terms and range_miles for the inputs' antenna case.
void solve_ranges(const LinkInputs& in, LevelResults& out);

}  // namespace vhf
