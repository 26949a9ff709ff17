// The asynchronous events of a run, caught as flags for the main line: the
// break key (SIGINT sets break_pending), a terminating signal, a stop
// request, a window resize and a continue after a stop.
#pragma once

#include <functional>

namespace vhf {

// Installs the handlers (the stop, resize and continue ones only when
// `terminal` is set) and keeps the dispositions found, for give_back.
void take_over_signals(bool terminal);
// Puts back the dispositions that take_over_signals found.
void give_back_signals();

// The read end of a pipe that every caught signal writes a byte to, so that
// a wait on the keyboard cannot miss a signal that came just before it.
// -1 before take_over_signals.
int signal_wake_fd();
// Empties the wake pipe.
void drain_signal_wake();

// The signal that is to end the program (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGALRM, a real-time signal, ... : every one that ends a process by
// default and is no crash) if one has come, else 0.
int terminating_signal();
// The break key or a terminating signal has come: the program is to end,
// so a wait that a signal cut short is not taken up again.
bool end_requested();
// Whether a terminating signal, a stop request, a resize or a continue is
// waiting: one look, for the main line's usual case of none.
bool any_signal_flagged();
// Each reports whether its event came since the last call, and forgets it.
bool take_stop_request();
bool take_resize();
bool take_continue();

// Stops the process as SIGTSTP by default does; returns once continued.
void stop_self();

// Runs `give_back` (restoring the terminal) with SIGTTOU ignored, so that
// it is done even if the shell has already taken the terminal: a shell
// that started us through a wrapper sees the wrapper stop, not us, and may
// be first.  Without this the restore would stop us a second time, and no
// one would continue us.
void with_background_writes(const std::function<void()>& give_back);

}  // namespace vhf
