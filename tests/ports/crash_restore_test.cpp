// A crash hands the terminal back: a child process takes a pseudo-terminal
// over as the program does and then crashes; its settings must be back as
// they were, the renderer's modes reset, and the child dead of the signal
// by its default action.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "console/screen.h"
#include "ports/system_port.h"
#include "terminal/terminal_render.h"

namespace vhf {
namespace {

void throw_out() { throw std::runtime_error("escapes main"); }
// The test runner catches what a test throws; past a noexcept frame the
// exception ends in std::terminate, as one escaping main does.
void throw_through_noexcept() noexcept { throw_out(); }

TEST(CrashRestore, TerminalGivenBackAndTheSignalKept) {
  struct Case {
    const char* name;
    void (*crash)();
    int dies_of;
  } cases[] = {
      {"SIGSEGV", [] { raise(SIGSEGV); }, SIGSEGV},
      {"SIGABRT", [] { std::abort(); }, SIGABRT},
      {"SIGBUS", [] { raise(SIGBUS); }, SIGBUS},
      {"SIGFPE", [] { raise(SIGFPE); }, SIGFPE},
      {"SIGILL", [] { raise(SIGILL); }, SIGILL},
      {"an exception that escapes", [] { throw_through_noexcept(); }, SIGABRT},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SystemPort port(slave, slave);
      Console c(port, port);
      clear_screen(c);  // the take-over: autowrap off, the cursor hidden
      print_text(c, "CRASH");
      t.crash();
      _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), t.dies_of);
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
    std::string shown;
    char bytes[4096];
    for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 100) > 0;) {
      const ssize_t n = read(master, bytes, sizeof bytes);
      if (n <= 0) break;
      shown.append(bytes, static_cast<std::size_t>(n));
    }
    EXPECT_NE(shown.find("CRASH"), std::string::npos);
    const std::string reset(render_mode_reset());
    ASSERT_GE(shown.size(), reset.size());
    // The pty's output turns the line end into CR CR LF (ONLCR).
    EXPECT_EQ(shown.substr(shown.rfind("\x1b" "7")).substr(0, reset.size() - 2), reset.substr(0, reset.size() - 2));
    // Once, however many ways the crash came by (an exception: std::terminate,
    // then the SIGABRT of its abort).
    const std::string reset_modes = reset.substr(0, reset.size() - 2);
    int resets = 0;
    for (std::size_t at = shown.find(reset_modes); at != std::string::npos; at = shown.find(reset_modes, at + 1)) ++resets;
    EXPECT_EQ(resets, 1);
    close(slave);
    close(master);
  }
}

}  // namespace
}  // namespace vhf
