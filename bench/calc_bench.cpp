// The cost of one calculation as the dialogue runs it, and of the solver
// alone, on the first worked example (150 MHz, both antennas high).
#include <benchmark/benchmark.h>

#include "bench/bench_links.h"
#include "calc/link_answers.h"
#include "calc/link_budget.h"
#include "calc/range_solver.h"

namespace {

using namespace vhf;

void whole_calculation(benchmark::State& state) {
  const LinkInputs typed = typed_example();
  LevelResults out;
  for (auto _ : state) {
    LinkInputs in = typed;
    benchmark::DoNotOptimize(in);
    in.location_sigma_db = sigma_from_frequency(in.frequency_mhz);
    in.tx_power_dbm = watts_to_dbm(in.tx_power_dbm);
    in.required_level_dbm = microvolts_to_dbm(in.required_level_dbm);
    margins_for_levels(compute_allowable_loss(in), in.location_sigma_db, out);
    solve_ranges(in, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(whole_calculation);

// The same calculation from the answers as they are typed, each stored as
// it arrives (take_answers, with its checks after every store): what a
// batch row and a call of the C library compute once their answers are
// read, and what whole_calculation starts after.
struct TypedAnswers final : AnswerSource {
  Extended values[answer_count] = {decimal_literal(150), decimal_literal(100), decimal_literal(50),
                                   decimal_literal(100), decimal_literal(6),   decimal_literal(2),
                                   decimal_literal(1),   decimal_literal(6),   decimal_literal(2),
                                   decimal_literal(1),   decimal_literal(0.5)};
  Extended number(Answer which) override { return values[static_cast<int>(which)]; }
  AntennaCase antenna_case() override { return BothHigh; }
};

void calculation_from_answers(benchmark::State& state) {
  TypedAnswers answers;
  LevelResults out;
  for (auto _ : state) {
    LinkInputs in;
    benchmark::DoNotOptimize(answers);
    take_answers(answers, in);
    margins_for_levels(compute_allowable_loss(in), in.location_sigma_db, out);
    solve_ranges(in, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(calculation_from_answers);

void solver_alone(benchmark::State& state) {
  LinkInputs in = typed_example();
  in.location_sigma_db = sigma_from_frequency(in.frequency_mhz);
  in.tx_power_dbm = watts_to_dbm(in.tx_power_dbm);
  in.required_level_dbm = microvolts_to_dbm(in.required_level_dbm);
  LevelResults out;
  margins_for_levels(compute_allowable_loss(in), in.location_sigma_db, out);
  for (auto _ : state) {
    benchmark::DoNotOptimize(in);
    solve_ranges(in, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(solver_alone);

}  // namespace
