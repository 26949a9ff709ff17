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

#include "batch/batch_run.h"
#include "calc/link_budget.h"
#include "calc/range_solver.h"

namespace {

using namespace vhf;
using Clock = std::chrono::steady_clock;

LinkInputs typed_example() {
  LinkInputs in;
  in.frequency_mhz = 150;
  in.antenna_case = BothHigh;
  in.higher_antenna_ft = 100;
  in.lower_antenna_ft = 50;
  in.tx_power_dbm = 100;  // watts until converted
  in.tx_gain_dbi = 6;
  in.tx_loss_db = 3;
  in.rx_gain_dbi = 6;
  in.rx_loss_db = 3;
  in.required_level_dbm = 0.5F;  // microvolts until converted
  return in;
}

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

const char* const header =
    "frequency_mhz,antennas,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,"
    "rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv\n";
const char* const worked_examples[] = {
    "150,both-higher,100,50,100,6,2,1,6,2,1,0.5\n",
    "450,both-lower,25,6,25,3,1.5,0,0,0.5,0,0.35\n",
    "150,mixed,200,6,50,6,2,1,2,1,0,0.5\n",
    "150,both-higher,1000,1000,1,0,0,0,0,0,0,10\n",
    "150,both-lower,10,10,1,0,5,5,0,5,5,100\n",
};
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
  std::string text = header;
  for (int i = 0; i < batch_rows; ++i) text += worked_examples[i % 5];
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
