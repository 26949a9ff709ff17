// The built program on a pseudo-terminal whose reader stops reading: the
// ends that must still come at once, and the updates that must not be
// lost.  A pty is used rather than tmux, which always reads.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// One calculation of the first worked example, and the menu's "more".
const std::string calculation = "150\rYES\r100\r50\r100\r6\r2\r1\r6\r2\r1\r0.5\r1\r";

// The program on the slave side of a fresh pty, as its controlling
// terminal, in a session of its own.
struct HeldPty {
  int master = -1;
  int slave = -1;  // kept open, so that the terminal outlives the program
  pid_t pid = -1;
  termios before{};
  std::string output;  // what the program wrote, as far as it was read

  explicit HeldPty(bool nonblocking) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    const std::string name = ptsname(master);
    slave = open(name.c_str(), O_RDWR | O_NOCTTY);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ioctl(slave, TIOCSWINSZ, &ws);
    tcgetattr(slave, &before);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    pid = fork();
    if (pid != 0) return;
    setsid();
    const int fd = open(name.c_str(), O_RDWR);
    ioctl(fd, TIOCSCTTY, 0);
    if (nonblocking) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int null = open("/dev/null", O_WRONLY);
    dup2(fd, STDIN_FILENO);
    dup2(fd, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execl(VHF_PROGRAM, VHF_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  ~HeldPty() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    close(slave);
    close(master);
  }

  // Reads what is there, waiting up to `wait` for the first byte.
  void read_some(milliseconds wait) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return;
    char bytes[65536];
    for (ssize_t n; (n = read(master, bytes, sizeof bytes)) > 0;) output.append(bytes, static_cast<std::size_t>(n));
  }
  // The program has taken the terminal: its first screen came.
  bool wait_for_output() {
    for (const auto until = Clock::now() + milliseconds(5000); output.empty() && Clock::now() < until;)
      read_some(milliseconds(100));
    return !output.empty();
  }
  void type(std::string_view keys) const {
    for (std::size_t done = 0; done < keys.size();) {
      const ssize_t n = write(master, keys.data() + done, keys.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  // Waits until the program sits in a write the terminal does not take.
  bool wait_blocked_in_write() const {
    for (const auto until = Clock::now() + milliseconds(5000); Clock::now() < until;) {
      std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
      std::string where;
      wchan >> where;
      if (where == "wait_woken" || where.find("tty_write") != std::string::npos) return true;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  }
  // The wait status once the program has ended, reading all it writes if
  // `read` is set; -1 if it still runs after `limit`.
  int wait_for_end(milliseconds limit, bool read) {
    for (const auto until = Clock::now() + limit; Clock::now() < until;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        if (read) read_some(milliseconds(0));
        return status;
      }
      if (read) read_some(milliseconds(10));
      else std::this_thread::sleep_for(milliseconds(10));
    }
    return -1;
  }
  bool settings_given_back() const {
    termios after{};
    tcgetattr(slave, &after);
    return after.c_iflag == before.c_iflag && after.c_oflag == before.c_oflag &&
           after.c_lflag == before.c_lflag && std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc) == 0;
  }
};

// Eighty calculations typed ahead, three kilobytes of screen each: the
// terminal's buffer fills within a few, and the program waits in write.
// One signal must end it then, at once, and give the settings back: the
// hand-back's bytes get a short try and no more.  Before, SIGTERM and
// SIGHUP took eight signals and Ctrl+C three: each one gave up only the
// write it cut, and the next update, and the hand-back, blocked again.
TEST(StalledTerminal, OneSignalEndsTheRun) {
  struct Case {
    const char* name;
    int signal_number;  // 0: Ctrl+C typed on the terminal
    int exit_signal;    // what the program dies of, 0 for a plain exit 0
  } cases[] = {
      {"SIGTERM", SIGTERM, SIGTERM},
      {"SIGHUP", SIGHUP, SIGHUP},
      {"Ctrl+C", 0, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    HeldPty p(false);
    ASSERT_GE(p.slave, 0);
    ASSERT_TRUE(p.wait_for_output());
    std::string ahead;
    for (int i = 0; i < 80; ++i) ahead += calculation;
    p.type(ahead);
    ASSERT_TRUE(p.wait_blocked_in_write());
    if (t.signal_number != 0) kill(p.pid, t.signal_number);
    else p.type("\x03");
    const int status = p.wait_for_end(milliseconds(3000), false);
    ASSERT_NE(status, -1) << "one signal did not end the program";
    if (t.exit_signal != 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == t.exit_signal) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_TRUE(p.settings_given_back());
  }
}

// A terminal opened non-blocking whose reader stalls for more than a
// second: every update still reaches it, late.  The bytes are compared
// with a run whose reader keeps up.  Before, an update that waited a
// second was dropped and counted as shown, and the screen stayed wrong.
TEST(StalledTerminal, NonBlockingTerminalLosesNoUpdate) {
  std::string keys;
  for (int i = 0; i < 8; ++i) keys += calculation;
  keys += "150\rYES\r100\r50\r100\r6\r2\r1\r6\r2\r1\r0.5\r2\r";  // and quit
  std::string outputs[2];
  for (int stalled = 0; stalled < 2; ++stalled) {
    SCOPED_TRACE(stalled ? "reader stalls 1.5 s" : "reader keeps up");
    HeldPty p(true);
    ASSERT_GE(p.slave, 0);
    ASSERT_TRUE(p.wait_for_output());
    p.type(keys);
    if (stalled) std::this_thread::sleep_for(milliseconds(1500));
    const int status = p.wait_for_end(milliseconds(20000), true);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    outputs[stalled] = p.output;
  }
  EXPECT_GT(outputs[0].size(), 18'000u) << "too little output to fill the terminal's buffer";
  EXPECT_EQ(outputs[1].size(), outputs[0].size());
  EXPECT_TRUE(outputs[1] == outputs[0]);
}

}  // namespace
