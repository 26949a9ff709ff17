// Nothing is written before the header has been read and found good, so a
// usage error leaves the output empty.  Memory holds one record and the
// output buffer, however many rows there are.
#include "batch/batch_run.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "batch/batch_columns.h"
#include "batch/batch_output.h"
#include "batch/batch_row.h"
#include "batch/csv_reader.h"
#include "batch/joined.h"
#include "console/utf8_text.h"
#include "batch/solve_row.h"
#include "batch/solved_answer.h"

namespace vhf {
namespace {

bool reads_standard_input(const BatchOptions& options) { return options.input.empty() || options.input == "-"; }

std::string input_name(const BatchOptions& options) {
  return reads_standard_input(options) ? "standard input" : options.input;
}

// What a message quotes from the input (a header name, a file name) may
// hold any byte: it reaches the terminal escaped.
int complain(std::FILE* err, const std::string& what, int status) {
  std::fprintf(err, "vhfrange: %s\n", message_text(what).c_str());
  return status;
}

// A reader that has gone (EPIPE) ends the run quietly: it asked for no
// more.  Any other failure is lost output and says so.
int output_failed(const BatchOutput& out, std::FILE* err) {
  if (out.write_error == EPIPE) return batch_row_errors;
  return complain(err, joined({"cannot write the output: ", std::strerror(out.write_error)}),
                  batch_row_errors);
}

}  // namespace

int run_batch(const BatchOptions& options, int input_fd, int output_fd, std::FILE* err) {
  BatchCounts counts;
  return run_batch(options, input_fd, output_fd, err, counts);
}

int run_batch(const BatchOptions& options, int input_fd, int output_fd, std::FILE* err, BatchCounts& counts) {
  const SolvedAnswer* solved = nullptr;
  if (!options.solve.empty()) {
    solved = solved_answer_named(options.solve);
    if (solved == nullptr)
      return complain(err, joined({"--solve ", options.solve, ": not an answer to solve for (", solvable_names(), ")"}),
                      batch_usage_error);
    if (options.km)
      return complain(err, "--solve writes no ranges for --km to add: give the target in 'target_km' for kilometres",
                      batch_usage_error);
  }
  int fd = input_fd;
  if (!reads_standard_input(options)) {
    fd = ::open(options.input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return complain(err, joined({"cannot read ", options.input, ": ", std::strerror(errno)}), batch_usage_error);
  }
  struct Closer {
    int fd;
    bool owned;
    ~Closer() {
      if (owned) ::close(fd);
    }
  } closer{fd, fd != input_fd};

  CsvReader reader;
  reader.fd = fd;
  reader.delimiter = options.delimiter;
  CsvRecord record;
  const std::string name = input_name(options);
  if (!read_record(reader, record)) {
    if (reader.read_error != 0)
      return complain(err, joined({"cannot read ", name, ": ", std::strerror(reader.read_error)}), batch_usage_error);
    return complain(err, joined({name, ": no header row (the input is empty)"}), batch_usage_error);
  }
  BatchLayout layout;
  std::string complaint;
  if (!read_layout(record, options.keep, layout, complaint, solved)) return complain(err, joined({name, ": ", complaint}), batch_usage_error);
  if (options.format == BatchFormat::Json && !distinct_json_keys(layout, complaint))
    return complain(err, joined({name, ": ", complaint}), batch_usage_error);
  for (const std::string& kept : options.keep)
    if (is_result_column(kept))
      return complain(err, joined({"--keep ", kept, ": the output has a column of that name"}), batch_usage_error);

  // A write to a reader that has gone fails with EPIPE instead of killing
  // the program, so that it can end as it chooses.
  std::signal(SIGPIPE, SIG_IGN);
  BatchOutput out{output_fd, options.format, options.km, options.delimiter, {}, 0};
  write_header(out, layout);
  bool row_error = false;
  while (out.write_error == 0 && read_record(reader, record)) {
    if (solved != nullptr) {
      const SolvedRow row = solve_row(layout, record);
      row_error = row_error || !row.outcome.error.empty();
      ++counts.rows;
      if (!row.outcome.error.empty()) ++counts.row_errors;
      write_solved_row(out, layout, record, row);
    } else {
      const RowOutcome row = run_row(layout, record);
      row_error = row_error || !row.error.empty();
      ++counts.rows;
      if (!row.error.empty()) ++counts.row_errors;
      write_row(out, layout, record, row);
    }
    // Caught up with a slow writer (a pipe, a terminal): show what is done
    // before waiting for more.
    if (reader.pos == reader.end && reader.short_read) flush_output(out);
  }
  if (!flush_output(out)) return output_failed(out, err);
  if (reader.read_error != 0)
    return complain(err, joined({"cannot read ", name, ": ", std::strerror(reader.read_error)}), batch_row_errors);
  return row_error ? batch_row_errors : batch_all_rows_computed;
}

}  // namespace vhf
