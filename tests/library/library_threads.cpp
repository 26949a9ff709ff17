// Calculations on eight threads at once give what one thread gives: the
// fault record and every other state of a calculation are the thread's
// own.  Built with ThreadSanitizer by the tsan preset, where this is the
// one test that runs.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "library/vhfrange.h"
#include "link_generator.h"

namespace {

using namespace vhf::testgen;

constexpr std::uint64_t seed = 20261226;
// 10^4 rows a thread; the build may ask for fewer where each calculation
// is slow (the emulated cross build).  The steps below are prime to any
// power of ten.
#ifndef VHF_LIBRARY_ROWS
#define VHF_LIBRARY_ROWS 10000
#endif
constexpr std::size_t per_thread = VHF_LIBRARY_ROWS;
constexpr int threads = 8;

struct Row {
  GeneratedLink link;
  vhf_text_answers answers{};
};

// Each thread takes the rows in its own order (a step prime to their count), so
// that calculations that fault and ones that do not overlap across threads.
std::size_t row_of(int thread, std::size_t i) {
  constexpr std::size_t steps[threads] = {1, 3, 7, 9, 11, 13, 17, 19};
  return (i * steps[thread]) % per_thread;
}

TEST(LibraryThreads, EightThreadsGiveTheSingleThreadsResults) {
  std::vector<Row> rows(per_thread);
  for (std::size_t i = 0; i < per_thread; ++i) {
    Row& row = rows[i];
    row.link = generate_link(seed, i);
    row.answers.size = sizeof row.answers;
    row.answers.antennas = i % 5 == 0 ? VHF_ANTENNAS_DERIVED : row.link.antennas;
    const std::string* cells[] = {&row.link.frequency_mhz, &row.link.higher_ft,        &row.link.lower_ft,
                                  &row.link.power_w,       &row.link.tx_gain_dbi,      &row.link.tx_line_loss_db,
                                  &row.link.tx_extra_loss_db, &row.link.rx_gain_dbi,   &row.link.rx_line_loss_db,
                                  &row.link.rx_extra_loss_db, &row.link.required_uv};
    for (int k = 0; k < VHF_ANSWER_COUNT; ++k) row.answers.cell[k] = cells[k]->c_str();
  }
  std::vector<vhf_result> alone(per_thread);
  int faulted = 0;
  for (std::size_t i = 0; i < per_thread; ++i) {
    alone[i].size = sizeof(vhf_result);
    faulted += vhf_compute(&rows[i].answers, &alone[i]) == VHF_FAULT;
  }
  ASSERT_GT(faulted, static_cast<int>(per_thread / 50));

  std::vector<std::vector<vhf_result>> together(threads, std::vector<vhf_result>(per_thread));
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&rows, &together, t] {
      for (std::size_t i = 0; i < per_thread; ++i) {
        const std::size_t k = row_of(t, i);
        vhf_result& r = together[static_cast<std::size_t>(t)][k];
        r.size = sizeof r;
        vhf_compute(&rows[k].answers, &r);
      }
    });
  }
  for (std::thread& thread : running) thread.join();
  for (int t = 0; t < threads; ++t) {
    int differ = 0;
    for (std::size_t i = 0; i < per_thread; ++i)
      differ += std::memcmp(&alone[i], &together[static_cast<std::size_t>(t)][i], sizeof(vhf_result)) != 0;
    EXPECT_EQ(differ, 0) << "thread " << t;
  }
}

}  // namespace
