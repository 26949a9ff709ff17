// The columns of a batch input: which field holds which answer, found by
// name in the header row.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "batch/csv_reader.h"
#include "batch/solved_answer.h"
#include "calc/link_answers.h"

namespace vhf {

inline constexpr int no_column = -1;

struct BatchLayout {
  std::vector<std::string> names;  // the header's names, blanks around them dropped
  std::array<int, answer_count> answer_column{};  // the field of each Answer
  bool higher_in_metres = false;
  bool lower_in_metres = false;
  int antennas_column = no_column;
  // With --solve: the answer found instead of read, which then has no
  // answer_column; the column that may name it, left blank (no_column when
  // the file has none); and the target distance's.
  const SolvedAnswer* solved = nullptr;
  int solved_column = no_column;
  int target_column = no_column;
  bool target_in_km = false;
};

// The name of an answer's column in feet, watts ... ("power_w").
std::string_view answer_column_name(Answer which);

// Reads the header.  Every column must be an answer's (each once; a height
// in feet or in metres, not both), `antennas`, a name that starts with "_",
// or one of `keep`; every name in `keep` must be a column.  With `solved`,
// the solved answer's column may be missing, and the target's must be
// there: target_mi or target_km.  False with `complaint` set ("missing
// column 'power_w'") otherwise.
bool read_layout(const CsvRecord& header, const std::vector<std::string>& keep, BatchLayout& layout,
                 std::string& complaint, const SolvedAnswer* solved = nullptr);

}  // namespace vhf
