// The results screen: the six ranges and the menu.
#pragma once

#include "calc/link_records.h"
#include "console/screen.h"
#include "numbers/number_model.h"

namespace vhf {

// Shows the six ranges and the menu; returns the menu answer as stored.
Single show_results_and_menu(Console& c, const LevelResults& results);

}  // namespace vhf
