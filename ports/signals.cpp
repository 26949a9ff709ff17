// Signal handlers only set flags and poke the wake pipe: everything else
// (restoring the terminal, repainting, ending) happens on the main line,
// where it is safe.  No SA_RESTART, so that a wait on the keyboard returns
// at once and the main line sees the flag.
#include "ports/signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "console/screen.h"

namespace vhf {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "break_pending is set from a signal handler");

volatile std::sig_atomic_t terminating = 0;
volatile std::sig_atomic_t stop_requested = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;
int wake_read = -1;
int wake_write = -1;

struct Disposition {
  int signal_number;
  bool terminal_only;  // meaningful only when a terminal is ours
  bool ignored;        // SIG_IGN instead of the handler
  struct sigaction found;
  bool installed;
};

// Those that end a process by default and are not crashes (a crash and the
// signals that dump a core are crash_restore's): each ends the run by the
// one end path, and the program then dies of it.  SIGQUIT dumps a core
// too, but is asked for by a person, who wants the terminal back whole.
std::vector<int> terminating_signals() {
  std::vector<int> s = {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF};
#ifdef SIGIO
  s.push_back(SIGIO);
#endif
#ifdef SIGPOLL
  s.push_back(SIGPOLL);  // the same number as SIGIO where both exist
#endif
#ifdef SIGPWR
  s.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  s.push_back(SIGSTKFLT);
#endif
#ifdef SIGLOST
  s.push_back(SIGLOST);
#endif
#ifdef SIGRTMIN
  for (int r = SIGRTMIN; r <= SIGRTMAX; ++r) s.push_back(r);
#endif
  return s;
}

// SIGPIPE is ignored so that a transcript whose reader went away ends the
// run by end of input instead of killing it.  Made once, at the first
// take-over, on the main line.
std::vector<Disposition> all_dispositions() {
  std::vector<Disposition> d = {
      {SIGINT, false, false, {}, false},
      {SIGPIPE, false, true, {}, false},
      {SIGTSTP, true, false, {}, false},
      {SIGWINCH, true, false, {}, false},
      {SIGCONT, true, false, {}, false},
  };
  for (int s : terminating_signals()) {
    const bool listed = std::any_of(d.begin(), d.end(), [s](const Disposition& e) { return e.signal_number == s; });
    if (!listed) d.push_back({s, false, false, {}, false});
  }
  return d;
}

std::vector<Disposition>& dispositions() {
  static std::vector<Disposition> d = all_dispositions();
  return d;
}

void on_signal(int signal_number) {
  const int saved_errno = errno;
  switch (signal_number) {
    case SIGINT: break_pending.store(true); break;
    case SIGTSTP: stop_requested = 1; break;
    case SIGWINCH: resized = 1; break;
    case SIGCONT: continued = 1; break;
    default: terminating = signal_number; break;
  }
  if (wake_write >= 0) {
    const char byte = 0;
    if (write(wake_write, &byte, 1) < 0) {}  // a full pipe already wakes the reader
  }
  errno = saved_errno;
}

// With standard input or output closed, pipe() would hand out 0 or 1, and
// the keyboard or the transcript would be the wake pipe: each end is moved
// above the standard descriptors first.
int above_standard(int fd) {
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

void open_wake_pipe() {
  if (wake_read >= 0) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  for (int& fd : fds) {
    fd = above_standard(fd);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  if (fds[0] < 0 || fds[1] < 0) {
    for (int fd : fds)
      if (fd >= 0) close(fd);
    return;
  }
  wake_read = fds[0];
  wake_write = fds[1];
}

bool take(volatile std::sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

// Only a signal found at its default action is taken: one found ignored
// stays ignored, since whoever started us (nohup, a script's background
// job) asked for that, and a handler that a library loaded before us set
// (a profiler's SIGPROF) stays that library's.
bool found_at_default(int signal_number) {
  struct sigaction found {};
  return sigaction(signal_number, nullptr, &found) == 0 && (found.sa_flags & SA_SIGINFO) == 0 &&
         found.sa_handler == SIG_DFL;
}

}  // namespace

void take_over_signals(bool terminal) {
  open_wake_pipe();
  for (Disposition& d : dispositions()) {
    if (d.installed || (d.terminal_only && !terminal)) continue;
    if (!d.ignored && !found_at_default(d.signal_number)) continue;
    struct sigaction sa {};
    sa.sa_handler = d.ignored ? SIG_IGN : on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    d.installed = sigaction(d.signal_number, &sa, &d.found) == 0;
  }
}

void give_back_signals() {
  for (Disposition& d : dispositions()) {
    if (!d.installed) continue;
    sigaction(d.signal_number, &d.found, nullptr);
    d.installed = false;
  }
}

int signal_wake_fd() { return wake_read; }

void drain_signal_wake() {
  if (wake_read < 0) return;
  char bytes[64];
  while (read(wake_read, bytes, sizeof bytes) > 0) {}
}

int terminating_signal() { return terminating; }
bool end_requested() { return break_pending || terminating != 0; }
bool any_signal_flagged() { return (terminating | stop_requested | resized | continued) != 0; }
bool take_stop_request() { return take(stop_requested); }
bool take_resize() { return take(resized); }
bool take_continue() { return take(continued); }

void stop_self() {
  struct sigaction by_default {};
  struct sigaction ours {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(SIGTSTP, &by_default, &ours);
  sigset_t just_stop;
  sigemptyset(&just_stop);
  sigaddset(&just_stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &just_stop, nullptr);
  raise(SIGTSTP);  // returns when continued
  sigaction(SIGTSTP, &ours, nullptr);
}

void with_background_writes(const std::function<void()>& give_back) {
  struct sigaction ignore {};
  struct sigaction found {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &found);
  give_back();
  sigaction(SIGTTOU, &found, nullptr);
}

}  // namespace vhf
