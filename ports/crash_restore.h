// Handing the terminal back when the program crashes: SIGSEGV, SIGABRT,
// SIGBUS, SIGFPE, SIGILL, or an exception that escapes (std::terminate);
// and on the other signals that dump a core by default (SIGTRAP, SIGSYS,
// SIGXCPU, SIGXFSZ).
// Nothing can be rendered then; what is given back was prepared at the
// take-over, and the handler uses async-signal-safe calls only.  Then the
// program dies of the signal by its default action, so that its status
// and any core dump stay what they would have been.
#pragma once

#include <termios.h>

namespace vhf {

// Installs the handlers.  `keyboard_fd` (when not negative) gets its
// settings `found` back; `screen_fd` (when not negative) gets the modes the
// renderer changes put back, the cursor shown and a fresh line.
void prepare_crash_restore(int keyboard_fd, const termios& found, int screen_fd);

// Whether the terminal is ours at the moment: not while the program is
// stopped (Ctrl+Z) nor after the hand-back, when a crash must leave the
// terminal alone.
void set_crash_restore_armed(bool armed);

}  // namespace vhf
