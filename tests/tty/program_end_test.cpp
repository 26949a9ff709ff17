// The built program's ends from outside, on a pseudo-terminal of its own:
// every signal whose default action ends a process, signals ignored from
// the start, and a limit that a write runs into.  Each end must give the
// terminal back (its settings, the modes the renderer changed) and leave
// the status of the signal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pty_program.h"

using namespace vhf_test;
using namespace std::chrono_literals;

namespace {

constexpr auto wait_limit = 10s;
const Settings full_screen = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};

// No core files from the signals that would dump one.
void no_core() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// The first question waits for its answer: the cursor shows after it.
bool at_first_question(PtyProgram& p) {
  return read_until(p, [&] {
    const std::size_t at = p.output.find("ENTER FREQUENCY IN MHZ. ? ");
    return at != std::string::npos && p.output.find("\x1b[?25h", at) != std::string::npos;
  }, wait_limit);
}

std::string signal_name(int s) {
  if (s >= SIGRTMIN && s <= SIGRTMAX) return "SIGRTMIN+" + std::to_string(s - SIGRTMIN);
  const char* d = strsignal(s);
  return std::to_string(s) + " (" + (d ? d : "?") + ")";
}

// Every signal that ends the program by default and can be caught, sent
// at the first question.  Before, only SIGTERM, SIGHUP and SIGQUIT (and the
// crashes) gave the terminal back: SIGUSR1, SIGALRM, SIGXCPU and the rest
// left it in raw mode, with the scroll region and autowrap as the program
// had set them.
TEST(ProgramEnd, EverySignalThatEndsTheProgramGivesTheTerminalBack) {
  std::vector<int> signals = {SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                              SIGPROF, SIGIO,   SIGXCPU, SIGXFSZ, SIGSYS,  SIGTRAP};
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
  for (int s : {SIGRTMIN, SIGRTMIN + 1, (SIGRTMIN + SIGRTMAX) / 2, SIGRTMAX}) signals.push_back(s);
  for (int s : signals) {
    SCOPED_TRACE(signal_name(s));
    PtyProgram p;
    start_on_pty(p, full_screen, no_core);
    ASSERT_TRUE(at_first_question(p)) << p.output;
    const std::size_t before_signal = p.output.size();
    kill(p.pid, s);
    ASSERT_TRUE(read_to_end(p, wait_limit));
    EXPECT_TRUE(WIFSIGNALED(p.status) && WTERMSIG(p.status) == s) << "wait status " << p.status;
    EXPECT_TRUE(settings_given_back(p));
    const std::string after = p.output.substr(before_signal);
    for (const char* mode : {"\x1b[r", "\x1b[?7h", "\x1b[0m"})
      EXPECT_NE(after.find(mode), std::string::npos) << "mode not reset: ESC" << (mode + 1);
  }
}

// A signal ignored when the program starts (nohup, a script's background
// job) stays ignored: the dialogue goes on to the next question.
TEST(ProgramEnd, SignalsIgnoredAtStartStayIgnored) {
  for (int s : {SIGUSR1, SIGALRM, SIGRTMIN}) {
    SCOPED_TRACE(signal_name(s));
    PtyProgram p;
    start_on_pty(p, full_screen, [s] {
      no_core();
      std::signal(s, SIG_IGN);
    });
    ASSERT_TRUE(at_first_question(p)) << p.output;
    kill(p.pid, s);
    type_keys(p, "150\r");
    ASSERT_TRUE(read_until_count(p, "30 FEET? ENTER YES OR NO: ? ", 1, wait_limit)) << p.output;
    type_keys(p, "\x03");
    ASSERT_TRUE(read_to_end(p, wait_limit));
    EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0) << "wait status " << p.status;
    EXPECT_TRUE(settings_given_back(p));
  }
}

// The keyboard a terminal, the transcript a file that may not grow (ulimit
// -f 0): the first write of the transcript raises SIGXFSZ.  Before, the
// program died of it with the terminal left in raw mode.
TEST(ProgramEnd, FileSizeLimitGivesTheKeyboardBack) {
  char path[] = "/tmp/vhf-xfsz-XXXXXX";
  const int file = mkstemp(path);
  ASSERT_GE(file, 0);
  PtyProgram p;
  start_on_pty(p, full_screen, [file] {
    no_core();
    const rlimit nothing{0, 0};
    setrlimit(RLIMIT_FSIZE, &nothing);
    dup2(file, STDOUT_FILENO);
  });
  close(file);
  ASSERT_TRUE(read_to_end(p, wait_limit));
  unlink(path);
  EXPECT_TRUE(WIFSIGNALED(p.status) && WTERMSIG(p.status) == SIGXFSZ) << "wait status " << p.status;
  EXPECT_TRUE(settings_given_back(p));
}

}  // namespace
