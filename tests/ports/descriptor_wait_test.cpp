// The select() wait stands in for poll() on Apple systems, where it is
// the only one that works on a terminal.  It cannot be run there from
// here, so it runs here: both ways must report the same for every case.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "ports/descriptor_wait.h"

namespace {

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      read_end = fds[0];
      write_end = fds[1];
    }
  }
  ~Pipe() {
    if (read_end >= 0) close(read_end);
    if (write_end >= 0) close(write_end);
  }
  void close_read_end() {
    close(read_end);
    read_end = -1;
  }
};

using Wait = int (*)(pollfd*, std::size_t, int);

// Which of the three descriptors (keyboard, wake pipe, watched output)
// had something to report, and what the wait returned.
struct Outcome {
  int result;
  std::array<bool, 3> reported;
};

Outcome wait_on(Wait wait, int keyboard, int wake, int output, int timeout_ms) {
  std::array<pollfd, 3> p{{{keyboard, POLLIN, 0}, {wake, POLLIN, 0}, {output, 0, 0}}};
  const int r = wait(p.data(), p.size(), timeout_ms);
  return {r, {p[0].revents != 0, p[1].revents != 0, p[2].revents != 0}};
}

}  // namespace

TEST(DescriptorWait, SelectAndPollReportAlike) {
  const struct {
    const char* name;
    bool keyboard_has_bytes;
    bool wake_has_bytes;
    bool reader_gone;
    bool skip_keyboard;  // a negative descriptor
    Outcome expected;
  } cases[] = {
      {"a key waiting", true, false, false, false, {1, {true, false, false}}},
      {"a signal's wake byte", false, true, false, false, {1, {false, true, false}}},
      {"both", true, true, false, false, {2, {true, true, false}}},
      {"the transcript's reader gone", false, false, true, false, {1, {false, false, true}}},
      {"nothing: the time-out", false, false, false, false, {0, {false, false, false}}},
      {"no keyboard descriptor", false, true, false, true, {1, {false, true, false}}},
  };
  for (const auto& c : cases) {
    for (const Wait wait : {static_cast<Wait>(vhf::wait_for), static_cast<Wait>(vhf::wait_by_select)}) {
      SCOPED_TRACE(std::string(c.name) + (wait == static_cast<Wait>(vhf::wait_by_select) ? " (select)" : " (poll)"));
      Pipe keyboard, wake, output;
      if (c.keyboard_has_bytes) {
        ASSERT_EQ(write(keyboard.write_end, "x", 1), 1);
      }
      if (c.wake_has_bytes) {
        ASSERT_EQ(write(wake.write_end, "w", 1), 1);
      }
      if (c.reader_gone) output.close_read_end();
      const Outcome got = wait_on(wait, c.skip_keyboard ? -1 : keyboard.read_end, wake.read_end, output.write_end, 250);
      EXPECT_EQ(got.result, c.expected.result);
      EXPECT_EQ(got.reported, c.expected.reported);
    }
  }
}

// A watched output whose reader goes while the wait is on ends the wait;
// select cannot see that, so its slices must.
TEST(DescriptorWait, SelectNoticesAReaderThatGoesDuringTheWait) {
  signal(SIGPIPE, SIG_IGN);
  Pipe keyboard, output;
  const int reader = output.read_end;
  output.read_end = -1;
  std::thread closer([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    close(reader);
  });
  const auto start = std::chrono::steady_clock::now();
  const Outcome got = wait_on(vhf::wait_by_select, keyboard.read_end, -1, output.write_end, -1);
  closer.join();
  EXPECT_EQ(got.result, 1);
  EXPECT_TRUE(got.reported[2]);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// A terminal's output side, waited on to become writable.
TEST(DescriptorWait, SelectWaitsForAWritableDescriptor) {
  Pipe p;
  pollfd out{p.write_end, POLLOUT, 0};
  EXPECT_EQ(vhf::wait_by_select(&out, 1, 100), 1);
  EXPECT_EQ(out.revents, POLLOUT);
}
