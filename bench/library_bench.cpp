// The cost of one call of the C library, in the same run as the
// calculator's benchmark (calc_bench.cpp), through the shared library as a
// caller links it: the first worked example as text cells (vhf_compute),
// as doubles (vhf_compute_values), and 10^4 of them in one array call, per
// row.
#include <benchmark/benchmark.h>

#include <vector>

#include "library/vhfrange.h"

namespace {

const char* const cells[VHF_ANSWER_COUNT] = {"150", "100", "50", "100", "6", "2", "1", "6", "2", "1", "0.5"};
const double values[VHF_ANSWER_COUNT] = {150, 100, 50, 100, 6, 2, 1, 6, 2, 1, 0.5};

void library_text_call(benchmark::State& state) {
  vhf_text_answers answers{};
  answers.size = sizeof answers;
  answers.antennas = VHF_BOTH_HIGHER;
  for (int k = 0; k < VHF_ANSWER_COUNT; ++k) answers.cell[k] = cells[k];
  vhf_result result{};
  result.size = sizeof result;
  for (auto _ : state) {
    benchmark::DoNotOptimize(answers);
    benchmark::DoNotOptimize(vhf_compute(&answers, &result));
    benchmark::DoNotOptimize(result);
  }
  if (result.status != VHF_OK) state.SkipWithError("the example did not compute");
}
BENCHMARK(library_text_call);

vhf_answers numeric_example() {
  vhf_answers answers{};
  answers.size = sizeof answers;
  answers.antennas = VHF_BOTH_HIGHER;
  for (int k = 0; k < VHF_ANSWER_COUNT; ++k) answers.value[k] = values[k];
  return answers;
}

void library_numeric_call(benchmark::State& state) {
  vhf_answers answers = numeric_example();
  vhf_result result{};
  result.size = sizeof result;
  for (auto _ : state) {
    benchmark::DoNotOptimize(answers);
    benchmark::DoNotOptimize(vhf_compute_values(&answers, &result));
    benchmark::DoNotOptimize(result);
  }
  if (result.status != VHF_OK) state.SkipWithError("the example did not compute");
}
BENCHMARK(library_numeric_call);

void library_array_call(benchmark::State& state) {
  constexpr std::size_t rows = 10000;
  const std::vector<vhf_answers> answers(rows, numeric_example());
  std::vector<vhf_result> results(rows);
  results[0].size = sizeof(vhf_result);
  for (auto _ : state) {
    benchmark::DoNotOptimize(vhf_compute_values_array(answers.data(), results.data(), rows));
    benchmark::ClobberMemory();
  }
  state.counters["per_row"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(library_array_call)->Unit(benchmark::kMillisecond);

}  // namespace
