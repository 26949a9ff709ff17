// A terminal that went away (hang-up) makes writes fail: the output is
// dropped and the program goes on to its end, it never waits for it.
#include "terminal_screen.h"

#include <cerrno>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "signals.h"
#include "terminal_render.h"

namespace vhf {
namespace {

struct TerminalScreen {
  int fd = -1;
  TerminalView view;
  Screen last;  // the model as last shown, for the hand-back at a stop
  bool started = false;  // nothing is written before the first show
};

TerminalSize terminal_size(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return TerminalSize{};
  return TerminalSize{ws.ws_row, ws.ws_col};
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

ConsolePort terminal_screen(int fd) {
  auto s = std::make_shared<TerminalScreen>();
  s->fd = fd;
  s->view.size = terminal_size(fd);
  ConsolePort p;
  p.show = [s](const Screen& screen, std::span<const Change> changes) {
    s->last = screen;
    s->started = true;
    write_whole(s->fd, render_update(s->view, screen, changes));
  };
  p.hand_back = [s](const Screen& screen) {
    s->last = screen;
    write_whole(s->fd, render_hand_back(s->view, screen));
  };
  p.suspend = [s] { write_whole(s->fd, render_hand_back(s->view, s->last)); };
  p.resume = [s](const Screen& screen) {
    if (!s->started) {
      s->view.size = terminal_size(s->fd);
      return;
    }
    s->last = screen;
    write_whole(s->fd, render_repaint(s->view, screen, terminal_size(s->fd)));
  };
  return p;
}

}  // namespace vhf
