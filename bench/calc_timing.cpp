// The whole calculation and a batch row timed with the clock alone, for a
// build that has no Google Benchmark (WebAssembly under Node.js) and for
// the native builds it is set against (bench/wasm_cost.sh).  The same work
// as whole_calculation and batch_row_five_examples: the first worked
// example as the dialogue computes it, and run_batch over 10^4 rows of the
// five worked examples read from a file and written to /dev/null.
//
//   calc_timing    prints "whole_calculation NS" and "batch_row NS", each
//                  the best of five rounds, in nanoseconds per item
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "bench/bench_links.h"
#include "batch/batch_run.h"
#include "calc/link_budget.h"
#include "calc/range_solver.h"

namespace {

using namespace vhf;
using Clock = std::chrono::steady_clock;

// Keep the optimiser from hoisting the work out of the loop or dropping
// a result nobody reads.
volatile int zero = 0;
volatile float sink;

double calculation_round(int count) {
  const LinkInputs typed = typed_example();
  LevelResults out;
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    LinkInputs in = typed;
    in.higher_antenna_ft = in.higher_antenna_ft + static_cast<float>(zero);
    in.location_sigma_db = sigma_from_frequency(in.frequency_mhz);
    in.tx_power_dbm = watts_to_dbm(in.tx_power_dbm);
    in.required_level_dbm = microvolts_to_dbm(in.required_level_dbm);
    margins_for_levels(compute_allowable_loss(in), in.location_sigma_db, out);
    solve_ranges(in, out);
    sink = static_cast<float>(out.range_miles[1]);
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / count;
}

constexpr int batch_rows = 10000;

double batch_round(const char* rows_file) {
  const int in = open(rows_file, O_RDONLY);
  const int out = open("/dev/null", O_WRONLY);
  if (in < 0 || out < 0) {
    std::perror("calc_timing");
    std::exit(1);
  }
  const auto start = Clock::now();
  run_batch({}, in, out, stderr);
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / batch_rows;
  close(in);
  close(out);
  return ns;
}

template <typename Round>
double best_of_five(Round round) {
  double best = round();
  for (int i = 1; i < 5; ++i) {
    const double ns = round();
    if (ns < best) best = ns;
  }
  return best;
}

}  // namespace

int main() {
  // The rows in a file of their own: the work of reading one is part of a
  // batch row's cost.
  char rows_file[] = "/tmp/calc_timing_XXXXXX";
  const int fd = mkstemp(rows_file);
  std::string text = batch_header;
  for (int i = 0; i < batch_rows; ++i) text += worked_examples[i % worked_example_count];
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    std::perror("calc_timing");
    return 1;
  }
  close(fd);

  calculation_round(5000);  // warm up (and, in a wasm engine, compile the fast tier)
  std::printf("whole_calculation %.0f\n", best_of_five([] { return calculation_round(20000); }));
  batch_round(rows_file);
  std::printf("batch_row %.0f\n", best_of_five([&] { return batch_round(rows_file); }));
  unlink(rows_file);
  return 0;
}
