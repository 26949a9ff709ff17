// Each side is a terminal or a plain stream, chosen by isatty at start.
// A stop or a resize concerns only the sides that are terminals; a stream
// has nothing to give back or to repaint.
#include "ports/system_port.h"

#include <cstdlib>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "console/utf8_text.h"
#include "ports/crash_restore.h"
#include "ports/signals.h"

namespace vhf {
namespace {

void suspend_side(TerminalKeyboard& k) { k.suspend(); }
void suspend_side(TerminalDisplay& d) { d.suspend(); }
void suspend_side(StreamKeyboard&) {}
void suspend_side(Transcript& t) { t.flush(); }
void resume_side(TerminalKeyboard& k) { k.resume(); }
void resume_side(TerminalDisplay& d) { d.resume(); }
void resume_side(StreamKeyboard&) {}
void resume_side(Transcript&) {}
void hand_back_keys(TerminalKeyboard& k) { k.hand_back(); }
void hand_back_keys(StreamKeyboard&) {}
void resize_screen(TerminalDisplay& d) { d.resize(); }
void resize_screen(Transcript&) {}
// A terminal is written at every operation; a transcript gathers.
void flush_screen(TerminalDisplay&) {}
void flush_screen(Transcript& t) { t.flush(); }
// Keys already read: taking them waits for nothing.  The end of a stream
// once seen gives its last keys without a wait too.
bool keys_ready(const StreamKeyboard& k) { return k.holds_keys() || k.at_end; }
bool keys_ready(const TerminalKeyboard& k) { return !k.keys.empty(); }

void suspend_both(SystemPort& p) {
  set_crash_restore_armed(false);
  std::visit([](auto& side) { suspend_side(side); }, p.screen);
  std::visit([](auto& side) { suspend_side(side); }, p.keys);
}

void resume_both(SystemPort& p) {
  std::visit([](auto& side) { resume_side(side); }, p.keys);
  std::visit([](auto& side) { resume_side(side); }, p.screen);
  set_crash_restore_armed(true);
}

// What a crash gives back of the sides that are terminals.
void prepare_for_crash(const SystemPort& p) {
  const TerminalKeyboard* k = std::get_if<TerminalKeyboard>(&p.keys);
  const TerminalDisplay* d = std::get_if<TerminalDisplay>(&p.screen);
  if (k == nullptr && d == nullptr) return;
  prepare_crash_restore(k ? k->fd : -1, k ? k->found : termios{}, d ? d->fd : -1);
}

void repaint_if_resized(SystemPort& p) {
  if (take_resize()) std::visit([](auto& side) { resize_screen(side); }, p.screen);
}

// Acts on the signals that came since the last look.  A terminating signal
// becomes a key, so that the dialogue ends by its one end path.
bool act_on_signals(SystemPort& p, Key& key) {
  if (const int s = terminating_signal()) {
    key = Key{KeyKind::Signal, static_cast<std::uint8_t>(s)};
    return true;
  }
  if (take_stop_request()) {
    with_background_writes([&p] { suspend_both(p); });
    stop_self();
    take_continue();
    take_resize();
    resume_both(p);
  }
  if (take_continue()) {
    // Stopped and continued from outside: the shell may have put its own
    // settings back meanwhile.
    take_resize();
    resume_both(p);
  }
  repaint_if_resized(p);
  return false;
}

bool transcript_reader_gone(const SystemPort& p) {
  const Transcript* t = std::get_if<Transcript>(&p.screen);
  return t != nullptr && t->reader_gone();
}

bool take_signals(int input_fd, int output_fd) {
  const bool terminal = isatty(input_fd) == 1 || isatty(output_fd) == 1;
  take_over_signals(terminal);
  return terminal;
}

TerminalCaps ask_output(int output_fd) {
  return isatty(output_fd) == 1 ? ask_terminal(output_fd) : TerminalCaps{};
}

// A terminal on the output that the full screen cannot be drawn on.
bool line_by_line(int output_fd, const TerminalCaps& caps) { return !caps.addressing && isatty(output_fd) == 1; }

// On a terminal that draws line by line the terminal itself echoes and
// edits the reply, and Enter reaches us as the line end of its line mode.
std::variant<StreamKeyboard, TerminalKeyboard> open_keys(int input_fd, int output_fd, const TerminalCaps& caps) {
  // A transcript's reader that goes away ends a wait for a key (| head).
  const int watched = isatty(output_fd) == 1 ? -1 : output_fd;
  termios found{};
  if (!line_by_line(output_fd, caps) && isatty(input_fd) == 1 && tcgetattr(input_fd, &found) == 0)
    return std::variant<StreamKeyboard, TerminalKeyboard>(std::in_place_type<TerminalKeyboard>, input_fd, found,
                                                           signal_wake_fd(), watched);
  return std::variant<StreamKeyboard, TerminalKeyboard>(std::in_place_type<StreamKeyboard>, input_fd, watched);
}

std::variant<Transcript, TerminalDisplay> open_screen(int input_fd, int output_fd, const TerminalCaps& caps) {
  if (line_by_line(output_fd, caps)) {
    const TranscriptForm form{caps.utf8, isatty(input_fd) != 1};
    return std::variant<Transcript, TerminalDisplay>(std::in_place_type<Transcript>, output_fd, form);
  }
  if (isatty(output_fd) == 1)
    return std::variant<Transcript, TerminalDisplay>(std::in_place_type<TerminalDisplay>, output_fd, caps);
  return std::variant<Transcript, TerminalDisplay>(std::in_place_type<Transcript>, output_fd);
}

void note_line_by_line(int note_fd) {
  const char* term = std::getenv("TERM");
  // The name is the environment's, any bytes at all.
  const std::string name = term != nullptr ? std::string("TERM=") + message_text(term) : "TERM unset";
  const std::string note = "vhfrange: no cursor addressing (" + name + "): the dialogue runs line by line\n";
  if (write(note_fd, note.data(), note.size()) < 0) {}  // a lost note changes nothing
}

}  // namespace

// The signals come first: the keyboard waits on their wake pipe.
SystemPort::SystemPort(int input_fd, int output_fd, int note_fd)
    : has_terminal(take_signals(input_fd, output_fd)),
      caps(ask_output(output_fd)),
      keys(open_keys(input_fd, output_fd, caps)),
      screen(open_screen(input_fd, output_fd, caps)) {
  if (note_fd >= 0 && line_by_line(output_fd, caps)) note_line_by_line(note_fd);
  prepare_for_crash(*this);
}

Key SystemPort::next_key() {
  Key key;
  if (any_signal_flagged() && act_on_signals(*this, key)) return key;
  // What the key answers must be out before the wait for it: a driver may
  // wait for the question before it answers.
  if (!std::visit([](const auto& side) { return keys_ready(side); }, keys))
    std::visit([](auto& side) { flush_screen(side); }, screen);
  // No one would see the question the key answers.
  if (transcript_reader_gone(*this)) return Key{KeyKind::EndOfInput, 0};
  key = std::visit([](auto& side) { return side.next_key(); }, keys);
  if (key.kind == KeyKind::Interrupted) act_on_signals(*this, key);
  return key;
}

void SystemPort::drop_typeahead() {
  std::visit([](auto& side) { side.drop_typeahead(); }, keys);
}

// A transcript is shown every screen operation, over a hundred in each
// calculation: the call goes straight to it, and a resize means nothing to
// it (the flag is taken at the next key wait).
void SystemPort::show(const Screen& s, std::span<const Change> changes) {
  if (Transcript* t = std::get_if<Transcript>(&screen)) {
    t->show(s, changes);
    return;
  }
  std::get<TerminalDisplay>(screen).show(s, changes);
  repaint_if_resized(*this);
}

int SystemPort::transcript_error() const {
  const Transcript* t = std::get_if<Transcript>(&screen);
  return t != nullptr ? t->write_error() : 0;
}

int SystemPort::read_error() const {
  return std::visit([](const auto& side) { return side.read_error; }, keys);
}

void SystemPort::hand_back(const Screen& s) {
  with_background_writes([&] {
    std::visit([&](auto& side) { side.hand_back(s); }, screen);
    std::visit([](auto& side) { hand_back_keys(side); }, keys);
  });
  set_crash_restore_armed(false);
  give_back_signals();
}

}  // namespace vhf
