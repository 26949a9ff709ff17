// A header as wide as a row may be (a hundred thousand names inside the
// record limit) costs the built program time in proportion to its width.
// Each run is a fresh process, as a user starts it: the memory a wide
// header needs is the kernel's to hand out anew each time, which a second
// run in the same process would find already there for a narrow one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "batch/csv_reader.h"
#include "batch_fixture.h"

extern char** environ;

namespace {

const std::string header =
    "frequency_mhz,higher_ft,lower_ft,power_w,tx_gain_dbi,tx_line_loss_db,tx_extra_loss_db,"
    "rx_gain_dbi,rx_line_loss_db,rx_extra_loss_db,required_uv";
const std::string good_row = "150,100,50,100,6,2,1,6,2,1,0.5";

// The answers' columns, `columns` of the user's own, and one row.
std::string input_with(int columns) {
  std::string input = header;
  for (int i = 0; i < columns; ++i) input += ",_c" + std::to_string(i);
  input += "\n" + good_row + std::string(static_cast<std::size_t>(columns), ',') + "\n";
  return input;
}

// The processor time (user and system) of one run of the built program
// on `in` from its start, in seconds; -1 unless it ended with status 0.
// Processor time, not the clock: a busy machine may hold the program
// back, but cannot make it work more.
double seconds_of_run(int in, const char* format) {
  lseek(in, 0, SEEK_SET);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = VHF_PROGRAM;
  std::string batch = "--batch";
  std::string format_option = std::string("--format=") + format;
  std::vector<char*> argv = {program.data(), batch.data(), format_option.data(), nullptr};
  pid_t pid = -1;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return -1;
  int status = -1;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Both formats, the best of `tries`.
double best_seconds(int in, int tries) {
  double best = 1e9;
  for (int k = 0; k < tries; ++k) {
    double sum = 0;
    for (const char* format : {"csv", "json"}) {
      const double s = seconds_of_run(in, format);
      EXPECT_GE(s, 0) << format << ": the run failed";
      sum += s;
    }
    best = std::min(best, sum);
  }
  return best;
}

}  // namespace

// Both sizes timed in the same run, so that the machine's speed cancels
// out: linear work gives a ratio of 10 or less (the start of a process
// costs both the same), a search through the names seen for each name one
// near 100.
TEST(WideHeader, TakesTimeInProportionToItsWidth) {
  const std::string narrow = input_with(10000);
  const std::string wide = input_with(100000);
  ASSERT_LT(wide.find('\n'), vhf::csv_record_limit);  // a header the reader takes
  const int narrow_in = memory_file(narrow);
  const int wide_in = memory_file(wide);
  const double narrow_best = best_seconds(narrow_in, 5);
  double wide_best = best_seconds(wide_in, 1);
  // A slow try may be another program's doing (the caches it shares): two
  // more for a ratio near the bound, none for one far past it.
  if (wide_best > 15 * narrow_best && wide_best < 30 * narrow_best)
    wide_best = std::min(wide_best, best_seconds(wide_in, 2));
  std::printf("[ timing ] header of 10000 columns %.2f ms, of 100000 columns %.2f ms: %.1f times\n",
              narrow_best * 1e3, wide_best * 1e3, wide_best / narrow_best);
  EXPECT_LE(wide_best, 15 * narrow_best);
  close(narrow_in);
  close(wide_in);
}
