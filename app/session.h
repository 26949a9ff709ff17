// The program's one end path: every way the dialogue ends, early or not,
// comes back here to be reported and to hand the console back.
#pragma once

#include "console/screen.h"

namespace vhf {

// Runs the whole program on `c`.  Returns 0, or the number of a terminating
// signal that the caller re-raises once the terminal has been handed back.
int run_session(Console& c);

}  // namespace vhf
