// Each side is a terminal or a plain stream, chosen by isatty at start; the
// joined port also turns the caught signals into what the main line does:
// a terminating signal ends the dialogue, a stop hands the terminal back
// until the shell continues us, a resize repaints.
#include "terminal_port.h"

#include <memory>
#include <unistd.h>

#include "signals.h"
#include "stream_port.h"
#include "terminal_keyboard.h"
#include "terminal_screen.h"

namespace vhf {
namespace {

struct JoinedPort {
  ConsolePort keyboard;
  ConsolePort screen;
  Screen last;  // the model as last shown, repainted after a stop or resize
};

void suspend_both(JoinedPort& j) {
  if (j.screen.suspend) j.screen.suspend();
  if (j.keyboard.suspend) j.keyboard.suspend();
}

void resume_both(JoinedPort& j) {
  if (j.keyboard.resume) j.keyboard.resume(j.last);
  if (j.screen.resume) j.screen.resume(j.last);
}

// Acts on the signals that came since the last look.  A terminating signal
// becomes a key, so that the dialogue ends by its one end path.
bool act_on_signals(JoinedPort& j, Key& key) {
  if (const int s = terminating_signal()) {
    key = Key{KeyKind::Signal, static_cast<std::uint8_t>(s)};
    return true;
  }
  if (take_stop_request()) {
    with_background_writes([&j] { suspend_both(j); });
    stop_self();
    take_continue();
    take_resize();
    resume_both(j);
  }
  if (take_continue()) {
    // Stopped and continued from outside: the shell may have put its own
    // settings back meanwhile.
    take_resize();
    resume_both(j);
  }
  if (take_resize() && j.screen.resume) j.screen.resume(j.last);
  return false;
}

Key read_key(JoinedPort& j) {
  Key key;
  if (act_on_signals(j, key)) return key;
  key = j.keyboard.read_key();
  if (key.kind == KeyKind::Interrupted) act_on_signals(j, key);
  return key;
}

}  // namespace

ConsolePort system_port(int input_fd, int output_fd) {
  const bool keyboard_is_terminal = isatty(input_fd) == 1;
  const bool screen_is_terminal = isatty(output_fd) == 1;
  take_over_signals(keyboard_is_terminal || screen_is_terminal);

  auto j = std::make_shared<JoinedPort>();
  // A transcript's reader that goes away ends a wait for a key (| head).
  const int watched = screen_is_terminal ? -1 : output_fd;
  if (keyboard_is_terminal) j->keyboard = terminal_keyboard(input_fd, signal_wake_fd(), watched);
  if (!j->keyboard.read_key) j->keyboard = stream_keyboard(input_fd, watched);
  j->screen = screen_is_terminal ? terminal_screen(output_fd) : transcript_screen(output_fd);

  ConsolePort p;
  p.read_key = [j] { return read_key(*j); };
  p.show = [j](const Screen& screen, std::span<const Change> changes) {
    j->last = screen;
    j->screen.show(screen, changes);
    if (take_resize() && j->screen.resume) j->screen.resume(screen);
  };
  p.discard_typeahead = [j] {
    if (j->keyboard.discard_typeahead) j->keyboard.discard_typeahead();
  };
  p.hand_back = [j](const Screen& screen) {
    with_background_writes([&] {
      if (j->screen.hand_back) j->screen.hand_back(screen);
      if (j->keyboard.hand_back) j->keyboard.hand_back(screen);
    });
    give_back_signals();
  };
  return p;
}

}  // namespace vhf
