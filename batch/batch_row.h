// One batch row: its cells read as the dialogue reads an answer, then one
// calculation in the dialogue's own order of work.
#pragma once

#include <string>
#include <string_view>

#include "batch/batch_columns.h"
#include "batch/csv_reader.h"
#include "calc/link_records.h"
#include "numbers/number_model.h"

namespace vhf {

// What a row leaves: every value it reached before an error, and the error.
struct RowOutcome {
  bool antennas_known = false;
  AntennaCase antenna_case = BothHigh;
  bool sigma_known = false;
  bool allowable_known = false;
  Single allowable_loss_db = 0;
  LevelResults results;  // location_sigma_db is in `inputs`
  LinkInputs inputs;
  int levels_done = 0;   // levels 1 to levels_done have their range
  std::string error;     // empty when the row computed
};

// Reads one cell as a number answer: blanks around it, then exactly one
// number item in a form the dialogue reads (1E3, &H10, 1D2, .5).  False,
// with the reason for the row's error, for an empty cell and wherever the
// dialogue would read 0 for text that is not a number.
bool read_number_cell(std::string_view cell, std::string_view column, Extended& value, std::string& problem);

// "both-higher", "both-lower" or "mixed".
std::string_view antenna_case_name(AntennaCase antenna_case);

// Both above 30 ft, both below, or otherwise one of each: from the heights
// as stored.
AntennaCase derived_antenna_case(Single higher_antenna_ft, Single lower_antenna_ft);

RowOutcome run_row(const BatchLayout& layout, const CsvRecord& record);

}  // namespace vhf
