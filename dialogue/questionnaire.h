// The questionnaire: the questions of one calculation in their fixed order.
#pragma once

#include "calc/link_records.h"
#include "console/screen.h"

namespace vhf {

// Asks the questions, fills `in`, and forms the allowable loss and the six
// level margins in `out`.
void run_questionnaire(Console& c, LinkInputs& in, LevelResults& out);

}  // namespace vhf
