// The built program's ends from outside, on a pseudo-terminal of its own:
// every signal whose default action ends a process, signals ignored from
// the start, and a limit that a write runs into.  Each end must give the
// terminal back (its settings, the modes the renderer changed) and leave
// the status of the signal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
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

// Whether a process here can catch signal s that it sends itself.  An
// emulator for another processor has fewer of the host's real-time signals
// than its guest (qemu-user keeps the highest two for nobody): what it
// cannot carry no program under it can be sent, which is the emulator's
// limit and no fault of the program's.
bool deliverable(int s) {
  const pid_t child = fork();
  if (child == 0) {
    static volatile sig_atomic_t caught = 0;
    struct sigaction on{};
    on.sa_handler = [](int) { caught = 1; };
    sigemptyset(&on.sa_mask);
    sigset_t just_s;
    sigemptyset(&just_s);
    sigaddset(&just_s, s);
    if (sigaction(s, &on, nullptr) != 0 || sigprocmask(SIG_UNBLOCK, &just_s, nullptr) != 0) _exit(1);
    raise(s);
    _exit(caught ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    if (!deliverable(s)) {
#ifndef VHF_EMULATED
      ADD_FAILURE() << "a process cannot catch the signal it sends itself";
#endif
      std::printf("%s: not delivered to any process here, not sent\n", signal_name(s).c_str());
      continue;
    }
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

// The program on pipes, its standard error kept apart.
struct PipeRun {
  pid_t pid = -1;
  int to_program = -1;
  int from_program = -1;
  int errors = -1;
  std::string output;
  std::string error_text;
  int status = -1;

  // `input` names a file for standard input; empty: a pipe of ours.
  explicit PipeRun(const std::string& input = {}) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
    pid = fork();
    if (pid == 0) {
      no_core();
      if (!input.empty()) {
        const int fd = open(input.c_str(), O_RDONLY);
        dup2(fd, in[0]);
      }
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
      execl(built_program(), built_program(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    to_program = in[1];
    from_program = out[0];
    errors = err[0];
  }
  ~PipeRun() {
    if (pid > 0 && status < 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    for (int fd : {to_program, from_program, errors})
      if (fd >= 0) close(fd);
  }
  // Reads the transcript until it holds `text`; false at its end.
  bool read_until(std::string_view text) {
    char bytes[4096];
    while (output.find(text) == std::string::npos) {
      pollfd p{from_program, POLLIN, 0};
      if (poll(&p, 1, 10'000) <= 0) return false;
      const ssize_t n = read(from_program, bytes, sizeof bytes);
      if (n <= 0) return false;
      output.append(bytes, static_cast<std::size_t>(n));
    }
    return true;
  }
  void close_input() {
    close(to_program);
    to_program = -1;
  }
  // Reads both streams to their end, then waits for the program.
  void finish() {
    char bytes[4096];
    for (int* fd : {&from_program, &errors}) {
      std::string& to = *fd == errors ? error_text : output;
      for (ssize_t n; (n = read(*fd, bytes, sizeof bytes)) > 0;) to.append(bytes, static_cast<std::size_t>(n));
    }
    waitpid(pid, &status, 0);
  }
};

// SIGTERM, and the answers' pipe closed at once after it: the wait for the
// first answer ends for both.  The signal must win every time.  Before,
// the program ended with status 0 in nearly every run: the wait saw the
// end of the pipe before the handler had run, and reported the end alone.
TEST(ProgramEnd, SignalWithTheEndOfTheAnswersWins) {
  int killed = 0;
  std::string statuses;
  for (int run = 0; run < 10; ++run) {
    PipeRun p;
    ASSERT_TRUE(p.read_until("ENTER FREQUENCY IN MHZ. ? ")) << p.output;
    kill(p.pid, SIGTERM);
    p.close_input();
    p.finish();
    killed += WIFSIGNALED(p.status) && WTERMSIG(p.status) == SIGTERM;
    statuses.append(" ").append(std::to_string(p.status));
  }
  EXPECT_EQ(killed, 10) << "of 10 runs ended by SIGTERM; wait statuses" << statuses;
}

// The terminal's other side closes: SIGHUP and the end of the keyboard's
// input come together, and the program must die of the hang-up.  The
// terminal wakes the wait before it sends the signal, which may then come
// while the end is on its way.  Before, every run ended with status 0.
TEST(ProgramEnd, TerminalClosedIsAHangUp) {
  int hung_up = 0;
  std::string statuses;
  for (int run = 0; run < 10; ++run) {
    PtyProgram p;
    start_on_pty(p, full_screen, no_core);
    ASSERT_TRUE(at_first_question(p)) << p.output;
    close(p.master);
    p.master = -1;
    ASSERT_EQ(waitpid(p.pid, &p.status, 0), p.pid);
    hung_up += WIFSIGNALED(p.status) && WTERMSIG(p.status) == SIGHUP;
    statuses.append(" ").append(std::to_string(p.status));
  }
  EXPECT_EQ(hung_up, 10) << "of 10 runs ended by SIGHUP; wait statuses" << statuses;
}

// Answers that cannot be read are no end of input: one line on standard
// error and status 1, as when the transcript cannot be written.  Before,
// both ended quietly with status 0.
TEST(ProgramEnd, AnswersThatCannotBeReadAreAnError) {
  {
    SCOPED_TRACE("vhfrange < /");
    PipeRun p("/");
    p.finish();
    EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 1) << "wait status " << p.status;
    EXPECT_EQ(p.error_text, "vhfrange: cannot read the answers: Is a directory\n");
    EXPECT_TRUE(p.output.ends_with("ENTER FREQUENCY IN MHZ. ? \n")) << p.output;
  }
  {
    // A job in the background that reads its terminal with SIGTTIN
    // ignored gets EIO.  (SIGTTOU ignored too, so that it can take the
    // terminal over at all.)  The session leader stands in for the shell
    // and passes the program's status on.
    SCOPED_TRACE("EIO from the terminal");
    PtyProgram p;
    start_on_pty(p, full_screen, [] {
      no_core();
      const pid_t job = fork();
      if (job > 0) {
        int status = 0;
        waitpid(job, &status, 0);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      }
      setpgid(0, 0);
      std::signal(SIGTTIN, SIG_IGN);
      std::signal(SIGTTOU, SIG_IGN);
    });
    ASSERT_TRUE(at_first_question(p)) << p.output;
    type_keys(p, "1");
    ASSERT_TRUE(read_to_end(p, wait_limit));
    EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 1) << "wait status " << p.status;
    EXPECT_NE(p.output.find("vhfrange: cannot read the answers: Input/output error\r\n"), std::string::npos)
        << p.output;
    EXPECT_TRUE(settings_given_back(p));
  }
}

}  // namespace
