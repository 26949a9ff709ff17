// The columns of a batch input: which field holds which answer, found by
// name in the header row.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "batch/csv_reader.h"
#include "calc/link_answers.h"

namespace vhf {

inline constexpr int no_column = -1;

struct BatchLayout {
  std::vector<std::string> names;  // the header's names, blanks around them dropped
  std::array<int, answer_count> answer_column{};  // the field of each Answer
  bool higher_in_metres = false;
  bool lower_in_metres = false;
  int antennas_column = no_column;
};

// The name of an answer's column in feet, watts ... ("power_w").
std::string_view answer_column_name(Answer which);

// Reads the header.  Every column must be an answer's (each once; a height
// in feet or in metres, not both), `antennas`, a name that starts with "_",
// or one of `keep`; every name in `keep` must be a column.  False with
// `complaint` set ("missing column 'power_w'") otherwise.
bool read_layout(const CsvRecord& header, const std::vector<std::string>& keep, BatchLayout& layout,
                 std::string& complaint);

}  // namespace vhf
