// What the start-up questions to the terminal database and the locale cost
// once the entry is in the file cache: one setupterm with its three
// capabilities, and the locale's character set.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "ports/terminal_caps.h"

namespace {

using namespace vhf;

void database_entry(benchmark::State& state, const char* term) {
  for (auto _ : state) benchmark::DoNotOptimize(terminal_caps_for(term, STDOUT_FILENO));
}
BENCHMARK_CAPTURE(database_entry, xterm_256color, "xterm-256color");
BENCHMARK_CAPTURE(database_entry, tmux_256color, "tmux-256color");
BENCHMARK_CAPTURE(database_entry, unknown, "no-such-terminal");

void locale_character_set(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(locale_is_utf8());
}
BENCHMARK(locale_character_set);

}  // namespace
