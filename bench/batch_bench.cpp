// The cost of a batch row, in the same run as the calculator's benchmark
// (calc_bench.cpp): a whole run_batch over rows held in a memory file,
// written to /dev/null, per row.  One row is the first worked example, as
// in whole_calculation; the other run cycles through all five worked
// examples; the last solves the five for their power (--solve power_w).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "bench/bench_links.h"
#include "batch/batch_options.h"
#include "batch/batch_run.h"

namespace {

using namespace vhf;

// The worked examples with the power left to find and a distance each
// reaches.
const char* const solve_header =
    "frequency_mhz,antennas,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,"
    "rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv,target_mi\n";
const char* const solved_examples[] = {
    "150,both-higher,100,50,,6,2,1,6,2,1,0.5,40\n",
    "450,both-lower,25,6,,3,1.5,0,0,0.5,0,0.35,5\n",
    "150,mixed,200,6,,6,2,1,2,1,0,0.5,40\n",
    "150,both-higher,1000,1000,,0,0,0,0,0,0,10,100\n",
    "150,both-lower,10,10,,0,5,5,0,5,5,100,3\n",
};

int memory_file_of_rows(int rows, int kinds, bool solved = false) {
  std::string text = solved ? solve_header : batch_header;
  for (int i = 0; i < rows; ++i) text += (solved ? solved_examples : worked_examples)[i % kinds];
  const int fd = memfd_create("rows", MFD_CLOEXEC);
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return -1;
  return fd;
}

void batch_rows(benchmark::State& state, int kinds, const char* solve = nullptr) {
  const int rows = solve != nullptr ? 1000 : 10000;
  const int in = memory_file_of_rows(rows, kinds, solve != nullptr);
  const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  vhf::BatchOptions options;
  if (solve != nullptr) options.solve = solve;
  for (auto _ : state) {
    lseek(in, 0, SEEK_SET);
    benchmark::DoNotOptimize(vhf::run_batch(options, in, out, stderr));
  }
  // Time per row, the unit of whole_calculation.
  state.counters["per_row"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
  close(in);
  close(out);
}

void batch_row_first_example(benchmark::State& state) { batch_rows(state, 1); }
BENCHMARK(batch_row_first_example)->Unit(benchmark::kMillisecond);

void batch_row_five_examples(benchmark::State& state) { batch_rows(state, 5); }
BENCHMARK(batch_row_five_examples)->Unit(benchmark::kMillisecond);

void batch_row_five_solved(benchmark::State& state) { batch_rows(state, 5, "power_w"); }
BENCHMARK(batch_row_five_solved)->Unit(benchmark::kMillisecond);

}  // namespace
