#include "ports/crash_restore.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <unistd.h>

#include "ports/bounded_write.h"
#include "terminal/terminal_render.h"

namespace vhf {
namespace {

// Filled before the handlers are armed, read only by them.
struct Prepared {
  int keyboard_fd = -1;
  termios found{};
  int screen_fd = -1;
  std::array<char, 64> reset{};
  std::size_t reset_size = 0;
};
Prepared prepared;
volatile std::sig_atomic_t armed = 0;
volatile std::sig_atomic_t restored = 0;

// The faults, and the other signals whose default action dumps a core
// (a limit reached, a system call refused, a trap): the core is to show
// the program as the signal found it, so nothing is unwound first.
// SIGQUIT, which dumps one too, ends by the orderly path (signals.cpp).
constexpr std::array crash_signals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ,
#ifdef SIGEMT
                                   SIGEMT,
#endif
};

// The terminal as it was found, once, however many ways the crash comes by
// (std::terminate aborts, and SIGABRT comes here again).
void restore_terminal() {
  if (!armed || restored) return;
  restored = 1;
  if (prepared.screen_fd >= 0) write_for_at_most(prepared.screen_fd, prepared.reset.data(), prepared.reset_size, 200);
  if (prepared.keyboard_fd >= 0) {
    // As from the background if need be: a stop now would never end.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, nullptr);
    tcsetattr(prepared.keyboard_fd, TCSANOW, &prepared.found);
  }
}

// The default action again, then the same signal: it is blocked while the
// handler runs and is taken as it returns (a fault would come back by
// itself, an asynchronous one would not).
void on_crash(int signal_number) {
  restore_terminal();
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(signal_number, &by_default, nullptr);
  raise(signal_number);
}

[[noreturn]] void on_terminate() {
  restore_terminal();
  std::abort();
}

}  // namespace

void prepare_crash_restore(int keyboard_fd, const termios& found, int screen_fd) {
  armed = 0;
  prepared.keyboard_fd = keyboard_fd;
  prepared.found = found;
  prepared.screen_fd = screen_fd;
  const std::string_view reset = render_mode_reset();
  prepared.reset_size = std::min(reset.size(), prepared.reset.size());
  std::copy_n(reset.begin(), prepared.reset_size, prepared.reset.begin());
  for (int s : crash_signals) {
    struct sigaction found_action {};
    // A signal found ignored stays ignored, as the others do.
    if (sigaction(s, nullptr, &found_action) == 0 && found_action.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = on_crash;
    sigemptyset(&sa.sa_mask);
    sigaction(s, &sa, nullptr);
  }
  std::set_terminate(on_terminate);
  restored = 0;
  armed = keyboard_fd >= 0 || screen_fd >= 0;
}

void set_crash_restore_armed(bool on) { armed = on && (prepared.keyboard_fd >= 0 || prepared.screen_fd >= 0); }

}  // namespace vhf
