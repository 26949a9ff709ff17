// A row of a solve (--solve NAME): its cells and target read, the solved
// answer searched for at every level, and the notes and errors worded.
#pragma once

#include <array>
#include <string>

#include "batch/batch_columns.h"
#include "batch/batch_row.h"
#include "batch/csv_reader.h"
#include "batch/solve_search.h"

namespace vhf {

struct SolvedRow {
  // The antenna case and the location variability as a forward row has
  // them, and the row's error.
  RowOutcome outcome;
  std::array<bool, 6> answered{};
  std::array<Single, 6> needed{};  // feet for a height in metres
  std::string note;  // the levels no value reaches, or every value reaches
  int evaluations = 0;
};

SolvedRow solve_row(const BatchLayout& layout, const CsvRecord& record);

}  // namespace vhf
