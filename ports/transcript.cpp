// The transcript follows the program's own lines, not the screen's rows.
#include "ports/transcript.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <poll.h>
#include <unistd.h>

#include "console/cp437.h"
#include "ports/signals.h"

namespace vhf {
namespace {

void print(Transcript& t, std::string& out, std::string_view bytes) {
  append_cp437_utf8(out, bytes);
  t.line_written = t.printed = true;
  t.after_separator = false;
}

void release_held(Transcript& t, std::string& out) {
  if (t.held.empty()) return;
  print(t, out, t.held);
  t.held.clear();
}

void finish_line(Transcript& t, std::string& out) {
  release_held(t, out);
  out += '\n';
  t.line_written = false;
  t.printed = true;
  t.after_separator = false;
}

// A cleared screen is a form feed on a line of its own.  None comes before
// the first screen, and a screen cleared again before anything was printed
// on it adds none.
void separate_screens(Transcript& t, std::string& out) {
  release_held(t, out);
  if (t.line_written) finish_line(t, out);
  if (!t.printed || t.after_separator) return;
  out += "\f\n";
  t.after_separator = true;
}

// What is ready, whole.  A reader that went away ends the program as the
// end of input does: quietly, at its next key wait.  A reader that is
// there but does not read would hold a blocked write for ever; once a
// break or a terminating signal has come (during the write, which it cuts
// short, or before it), the rest goes out only while the descriptor takes
// it at once, a pipe's atomic size at a time, and otherwise the rest of the
// transcript is given up, so that the end that follows does not block.
void write_out(Transcript& t, const std::string& out) {
  std::size_t done = 0;
  while (!t.lost && done < out.size()) {
    std::size_t size = out.size() - done;
    if (end_requested()) {
      pollfd p{t.fd, POLLOUT, 0};
      if (poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) {
        t.lost = true;
        break;
      }
      size = std::min<std::size_t>(size, PIPE_BUF);
    }
    const ssize_t n = write(t.fd, out.data() + done, size);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{t.fd, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      t.lost = true;
    }
  }
}

}  // namespace

void Transcript::show(const Screen&, std::span<const Change> changes) {
  Transcript& t = *this;
  std::string& out = t.ready;
  for (const Change& ch : changes) {
    switch (ch.kind) {
      case ChangeKind::Text:
        if (t.editing) {
          t.held += ch.text;
        } else {
          release_held(t, out);
          print(t, out, ch.text);
        }
        break;
      case ChangeKind::Char: t.held += static_cast<char>(ch.byte); break;
      case ChangeKind::Erase:
        if (!t.held.empty()) t.held.pop_back();
        break;
      case ChangeKind::NewLine: finish_line(t, out); break;
      case ChangeKind::Clear: separate_screens(t, out); break;
      case ChangeKind::ReplyStart: t.editing = true; break;
      case ChangeKind::ReplyEnd: t.editing = false; break;
      case ChangeKind::Wrap:
      case ChangeKind::Scroll:
      case ChangeKind::Move:
      case ChangeKind::Bell:
      case ChangeKind::Visibility: break;
    }
  }
  if (!t.editing) release_held(t, out);
  if (out.size() >= buffer_bytes) flush();
}

void Transcript::flush() {
  write_out(*this, ready);
  ready.clear();
}


Transcript::Transcript(int fd_) : fd(fd_) {
  std::signal(SIGPIPE, SIG_IGN);
  ready.reserve(buffer_bytes + 4096);
}

void Transcript::hand_back(const Screen&) {
  // The transcript ends with a line end, whatever was open.
  release_held(*this, ready);
  if (line_written) finish_line(*this, ready);
  flush();
}

}  // namespace vhf
