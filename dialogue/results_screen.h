// The results screen: the six ranges and the menu.
#pragma once

#include <array>
#include <string_view>

#include "calc/link_records.h"
#include "console/screen.h"
#include "numbers/number_model.h"

namespace vhf {

// The picture of each level's result line, levels 1 to 6.
extern const std::array<std::string_view, 6> range_pictures;

// Shows the six ranges and the menu; returns the menu answer as stored.
Single show_results_and_menu(Console& c, const LevelResults& results);

}  // namespace vhf
