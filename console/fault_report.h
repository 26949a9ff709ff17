// The fault report: the one line a run-time error leaves on the screen.
#pragma once

#include "console/screen.h"

namespace vhf {

// A line end, "Error", the fault number and " at pgm-ctr:" with the place,
// each number as number text; no line end after it.
void report_fault(Console& c, int fault_number, int fault_location);

}  // namespace vhf
