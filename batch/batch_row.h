// One batch row: its cells read as the dialogue reads an answer, then one
// calculation in the dialogue's own order of work.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "batch/batch_columns.h"
#include "batch/csv_reader.h"
#include "calc/link_answers.h"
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
  bool margins_known = false;  // every level's loss_at_level
  LevelResults results;  // location_sigma_db is in `inputs`
  LinkInputs inputs;
  int levels_done = 0;   // levels 1 to levels_done have their range
  int fault_number = 0;  // the fault that ended the calculation, if one did
  int fault_site = 0;    // and the place that found it
  std::string error;     // empty when the row computed
};

// A row's answers once its cells have been read: each number item as the
// cell gave it, not yet stored, with the heights' units and the antenna
// case when one was given.
struct RowAnswers {
  std::array<Extended, answer_count> values{};
  bool higher_in_metres = false;
  bool lower_in_metres = false;
  bool antennas_given = false;
  AntennaCase given_case = BothHigh;
};

// Reads one cell as a number answer: blanks around it, then exactly one
// number item in a form the dialogue reads (1E3, &H10, 1D2, .5).  False,
// with the reason for the row's error, for an empty cell and wherever the
// dialogue would read 0 for text that is not a number.
bool read_number_cell(std::string_view cell, std::string_view column, Extended& value, std::string& problem);

// A cell as a message shows it: in quotes, cut short if it is long.
std::string shown_cell(std::string_view cell);

// "both-higher", "both-lower" or "mixed".
std::string_view antenna_case_name(AntennaCase antenna_case);

// Both above 30 ft, both below, or otherwise one of each: from the heights
// as stored.
AntennaCase derived_antenna_case(Single higher_antenna_ft, Single lower_antenna_ft);

// The number an answer's question takes from a cell's number: feet from
// metres, in Extended, so that the answer's store rounds it once.
inline Extended answer_as_asked(Extended cell_value, bool in_metres) {
  return in_metres ? cell_value / decimal_literal(0.3048) : cell_value;
}

// Every answer cell the layout has, and the antennas cell; false with
// every bad cell named in `error`.  An answer without a column (the one a
// solve finds) is left as it is.
bool read_row_answers(const BatchLayout& layout, const CsvRecord& record, RowAnswers& answers, std::string& error);

// The one calculation of a row, for the batch, the solver and the C library
// alike: a fault ends it with what it reached kept and the fault named.
// The fault record of the calling thread is reset before and after.
RowOutcome compute_row(const RowAnswers& answers);

// The same calculation stopped before the ranges: the answers taken, the
// allowable loss and every level's margin (levels_done is 0).  What the
// ranges are computed from, for a caller that can tell from it that two
// rows have the same ranges.
RowOutcome compute_budget(const RowAnswers& answers);

// The record's own problem or its field count, or else empty.
std::string record_error(const BatchLayout& layout, const CsvRecord& record);

RowOutcome run_row(const BatchLayout& layout, const CsvRecord& record);

}  // namespace vhf
