// The transcript follows the program's own lines, not the screen's rows.
#include "ports/transcript.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

#include "console/cp437.h"
#include "ports/signals.h"

namespace vhf {
namespace {

void release_held(Transcript& t, std::string& out) {
  if (t.held.empty()) return;
  for (char b : t.held) append_cp437_utf8(out, static_cast<std::uint8_t>(b));
  t.held.clear();
  t.line_written = t.printed = true;
  t.after_separator = false;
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

// One write per operation, whole.  A reader that went away ends the
// program as the end of input does: quietly, at its next key wait.  A
// reader that is there but does not read would hold a blocked write for
// ever; a break or a terminating signal gives up on it and on the rest of
// the transcript, so that the end that follows does not block again.
void write_out(Transcript& t, const std::string& out) {
  std::size_t done = 0;
  while (!t.lost && done < out.size()) {
    const ssize_t n = write(t.fd, out.data() + done, out.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      if (end_requested()) t.lost = true;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{t.fd, POLLOUT, 0};
      if (poll(&p, 1, -1) < 0 && errno == EINTR && end_requested()) t.lost = true;
    } else {
      t.lost = true;
    }
  }
}

}  // namespace

void Transcript::show(const Screen&, std::span<const Change> changes) {
  Transcript& t = *this;
  std::string out;
  for (const Change& ch : changes) {
    switch (ch.kind) {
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
  write_out(t, out);
}


Transcript::Transcript(int fd_) : fd(fd_) { std::signal(SIGPIPE, SIG_IGN); }

void Transcript::hand_back(const Screen&) {
  // The transcript ends with a line end, whatever was open.
  std::string out;
  release_held(*this, out);
  if (line_written) finish_line(*this, out);
  write_out(*this, out);
}

}  // namespace vhf
