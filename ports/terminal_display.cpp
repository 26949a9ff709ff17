// A terminal that went away (hang-up) makes writes fail: the output is
// dropped and the program goes on to its end, it never waits for it.
#include "ports/terminal_display.h"

#include <cerrno>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "ports/signals.h"

namespace vhf {
namespace {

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
// signal or a full pipe splits it, and then the rest follows at once.  A
// terminal that has stopped reading (flow control) holds the write; a
// break or a terminating signal drops the rest of the update, and the
// hand-back that follows tries afresh.
void write_whole(int fd, const std::string& out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      if (end_requested()) return;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 1000) == 0) return;  // nobody reads: give up rather than hang
    } else {
      return;  // EIO after a hang-up, and the like
    }
  }
}

}  // namespace

TerminalDisplay::TerminalDisplay(int fd_, TerminalCaps caps) : fd(fd_) {
  view.caps = caps;
  view.size = terminal_size(fd);
  view.line_feed = line_feed_of(fd);
}

void TerminalDisplay::show(const Screen& screen, std::span<const Change> changes) {
  model = &screen;
  write_whole(fd, render_update(view, screen, changes));
}

void TerminalDisplay::hand_back(const Screen& screen) { write_whole(fd, render_hand_back(view, screen)); }

void TerminalDisplay::suspend() {
  if (model) write_whole(fd, render_hand_back(view, *model));
}

void TerminalDisplay::resume() {
  view.line_feed = line_feed_of(fd);
  if (!model) {
    view.size = terminal_size(fd);
    return;
  }
  write_whole(fd, render_repaint(view, *model, terminal_size(fd)));
}

}  // namespace vhf
