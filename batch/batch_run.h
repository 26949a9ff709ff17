// A whole batch run: the input read row by row, each row calculated and
// written before the next is read.
#pragma once

#include <cstdio>

#include "batch/batch_options.h"

namespace vhf {

// Exit statuses of a batch run.
inline constexpr int batch_all_rows_computed = 0;
inline constexpr int batch_row_errors = 1;  // also: the output could not be written
inline constexpr int batch_usage_error = 2;

// What a run came to, for a caller that shows it in place of the status.
struct BatchCounts {
  unsigned long long rows = 0;        // records calculated and written
  unsigned long long row_errors = 0;  // of them, those with an error
};

// Reads from `input_fd` when the options name no file.  Messages go to
// `err`, each one line that starts "vhfrange: ".
int run_batch(const BatchOptions& options, int input_fd, int output_fd, std::FILE* err);
int run_batch(const BatchOptions& options, int input_fd, int output_fd, std::FILE* err, BatchCounts& counts);

}  // namespace vhf
