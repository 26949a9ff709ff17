// A terminal that went away (hang-up) makes writes fail: the output is
// dropped and the program goes on to its end, it never waits for it.  A
// terminal that is there but stops reading holds a write for as long as it
// likes, until the program is to end: from then on no screen operation
// writes, and the hand-back gets a short try of its own.
#include "ports/terminal_display.h"

#include <cerrno>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "ports/bounded_write.h"
#include "ports/descriptor_wait.h"
#include "ports/signals.h"

namespace vhf {
namespace {

// How long the hand-back's bytes may take, in milliseconds, on a terminal
// that does not read them: the terminal's settings are given back after
// it regardless.
constexpr int hand_back_wait_ms = 200;

TerminalSize terminal_size(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return TerminalSize{};
  return TerminalSize{ws.ws_row, ws.ws_col};
}

// The output settings are the terminal's own (raw mode changes only the
// input side); a shell may change them while we are stopped.
LineFeed line_feed_of(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return LineFeed::Unknown;
  if ((t.c_oflag & OPOST) == 0) return LineFeed::DownOnly;
  // These track a column of their own, which escape sequences mislead, or
  // turn CR into LF.
  if ((t.c_oflag & (OCRNL | ONOCR | ONLRET)) != 0) return LineFeed::Unknown;
  return (t.c_oflag & ONLCR) != 0 ? LineFeed::Returns : LineFeed::DownOnly;
}

// One update is one write(), so the terminal never shows half of it; only a
// signal or a full buffer splits it, and then the rest follows at once.  A
// descriptor found non-blocking is waited on with poll, as long as it
// takes, never spun on.  False when the update did not go out whole: a
// hang-up, or the program is to end (a break or a terminating signal cut
// the wait, or came before it).
bool write_whole(int fd, const std::string& out) {
  std::size_t done = 0;
  while (done < out.size()) {
    if (end_requested()) return false;
    const ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      wait_for(&p, 1, -1);
    } else if (!(n < 0 && errno == EINTR)) {
      return false;  // EIO after a hang-up, and the like
    }
  }
  return true;
}

}  // namespace

TerminalDisplay::TerminalDisplay(int fd_, TerminalCaps caps) : fd(fd_) {
  view.caps = caps;
  view.size = terminal_size(fd);
  view.line_feed = line_feed_of(fd);
}

// An update that did not go out whole leaves the terminal showing
// something other than the shadow: the next one repaints the whole screen
// rather than sending differences from a picture that is not there.
void TerminalDisplay::show(const Screen& screen, std::span<const Change> changes) {
  model = &screen;
  if (end_requested()) {
    stale = true;
    return;
  }
  const std::string out = stale ? render_repaint(view, screen, view.size) : render_update(view, screen, changes);
  stale = !write_whole(fd, out);
}

void TerminalDisplay::hand_back(const Screen& screen) {
  std::string out = stale ? render_repaint(view, screen, view.size) : std::string();
  out += render_hand_back(view, screen);
  out += render_line_end(view);
  write_for_at_most(fd, out.data(), out.size(), hand_back_wait_ms);
}

void TerminalDisplay::suspend() {
  if (model) write_whole(fd, render_hand_back(view, *model));
}

void TerminalDisplay::resume() {
  view.line_feed = line_feed_of(fd);
  if (!model) {
    view.size = terminal_size(fd);
    return;
  }
  stale = !write_whole(fd, render_repaint(view, *model, terminal_size(fd)));
}

}  // namespace vhf
