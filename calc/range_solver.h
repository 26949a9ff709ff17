// The range solver: the distance at which each level's margin is used up.
#pragma once

#include "calc/link_records.h"

namespace vhf {

// Fills every level's terms and range_miles for the inputs' antenna case.
void solve_ranges(const LinkInputs& in, LevelResults& out);

// Whether free space, not the fourth-power model, gave the range of
// `level` (1 to 6) once the solver has passed it.
bool free_space_limits(const LevelResults& out, int level);

}  // namespace vhf
