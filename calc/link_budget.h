// The link budget in decibels: the unit conversions, the location
// variability, the allowable loss and the six reliability margins.
#pragma once

#include <array>

#include "calc/link_records.h"
#include "numbers/number_model.h"

namespace vhf {

struct ReliabilityLevel {
  int level_number;
  const char* percent_label;
  bool uses_multiplier;     // level 1 is the allowable loss itself
  double sigma_multiplier;  // a binary64 literal
};
extern const std::array<ReliabilityLevel, 6> reliability_levels;

// The program's base-10 logarithm: argument and result stored as Single.
Single log10_of(Single x);
Single sigma_from_frequency(Single frequency_mhz);
Single watts_to_dbm(Single watts);
Single microvolts_to_dbm(Single microvolts);
Single compute_allowable_loss(const LinkInputs& in);
void margins_for_levels(Single allowable_loss_db, Single location_sigma_db, LevelResults& out);

}  // namespace vhf
