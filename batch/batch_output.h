// The batch's output: a header and one line per row, as CSV or as JSON
// Lines, gathered in a buffer and written in large pieces.
#pragma once

#include <string>
#include <string_view>

#include "batch/batch_columns.h"
#include "batch/batch_options.h"
#include "batch/batch_row.h"
#include "batch/csv_reader.h"
#include "batch/solve_row.h"
#include "numbers/number_model.h"

namespace vhf {

struct BatchOutput {
  int fd = -1;
  BatchFormat format = BatchFormat::Csv;
  bool km = false;
  char delimiter = ',';
  std::string pending;
  int write_error = 0;  // errno of the first write that failed; nothing is written after it
};

// The shortest text that reads back (strtof) as the same Single: "115.33".
std::string single_text(Single value);
// Miles to kilometres in binary64, three decimals, a tie to the even last
// digit: "185.606".
std::string km_text(Single miles);

// The header of a forward run, or of a solve when the layout has one.
void write_header(BatchOutput& out, const BatchLayout& layout);
// Whether each input column has a JSON key of its own.  A byte that is not
// UTF-8 becomes U+FFFD there, so names that differ only in such bytes, or
// from one that holds U+FFFD itself, would be one key; false with
// `complaint` set, naming the first two such columns by place.
bool distinct_json_keys(const BatchLayout& layout, std::string& complaint);
// Whether the output has a result column of this name (in a forward run
// or a solve), which a column carried through must not take.
bool is_result_column(std::string_view name);
void write_row(BatchOutput& out, const BatchLayout& layout, const CsvRecord& record, const RowOutcome& row);
// A solve's row: the inputs, the antenna case, the location variability,
// the six needed_* answers, solve_note and error.
void write_solved_row(BatchOutput& out, const BatchLayout& layout, const CsvRecord& record, const SolvedRow& row);
// Writes what is buffered; false once a write has failed.
bool flush_output(BatchOutput& out);

}  // namespace vhf
