// The records one calculation fills: the operator's answers and the six
// levels' working values.
#pragma once

#include <array>

#include "numbers/number_model.h"

namespace vhf {

enum AntennaCase : int { BothHigh = 1, BothLow = 2, OneHighOneLow = 3 };

// The operator's answers, converted in place as they arrive.
struct LinkInputs {
  Single frequency_mhz = 0;
  Single antenna_case = 0;       // an AntennaCase held as 1, 2 or 3
  Single higher_antenna_ft = 0;
  Single lower_antenna_ft = 0;
  Single tx_power_dbm = 0;       // watts until watts_to_dbm
  Single tx_gain_dbi = 0;
  Single tx_loss_db = 0;         // line loss plus additional losses
  Single rx_gain_dbi = 0;
  Single rx_loss_db = 0;
  Single required_level_dbm = 0; // microvolts until microvolts_to_dbm
  Single location_sigma_db = 0;  // derived from the frequency
};

// Elements 1 to 6 are the six reliability levels; element 0 is unused.
using LevelArray = std::array<Single, 7>;
struct LevelResults {
  LevelArray loss_at_level{};
  LevelArray earth_term_db{};
  LevelArray free_space_term_db{};
  LevelArray earth_log_range{};
  LevelArray free_space_log_range{};
  LevelArray range_miles{};
  Single level_index = 0;  // the solver's loop counter; 7 when it is done
};

}  // namespace vhf
