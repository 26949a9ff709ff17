// The transcript follows the program's own lines, not the screen's rows.
#include "ports/transcript.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

#include "console/cp437.h"
#include "ports/cp437_ascii.h"
#include "ports/descriptor_wait.h"
#include "ports/signals.h"

namespace vhf {
namespace {

void print(Transcript& t, std::string& out, std::string_view bytes) {
  if (t.form.utf8)
    append_cp437_utf8(out, bytes);
  else
    append_cp437_ascii(out, bytes);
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
// end of input does: quietly, at its next key wait; so does any other
// failure, which is kept to be reported once the end is done.  A reader
// that is there but does not read would hold a blocked write for ever;
// once a break or a terminating signal has come (during the write, which
// it cuts short, or before it), the rest goes out only while the
// descriptor takes it at once, a pipe's atomic size at a time, and
// otherwise the rest of the transcript is given up, so that the end that
// follows does not block.
void write_out(Transcript& t, const std::string& out) {
  std::size_t done = 0;
  while (!t.lost && done < out.size()) {
    std::size_t size = out.size() - done;
    if (end_requested()) {
      pollfd p{t.fd, POLLOUT, 0};
      if (wait_for(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) {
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
      wait_for(&p, 1, -1);
    } else {
      t.lost = true;
      if (n < 0 && errno != EPIPE) t.error = errno;
    }
  }
}

// Without the echo the terminal writes the reply and, when Enter is
// pressed, its line end: the line is over without a byte from us.
void end_line_after_reply(Transcript& t, std::string& out) {
  if (t.form.echo_replies) return finish_line(t, out);
  release_held(t, out);
  t.line_written = false;
  t.printed = true;
  t.after_separator = false;
}

void take_change(Transcript& t, const Change& ch, std::string& out) {
  const bool typed = t.editing && !t.form.echo_replies;  // the terminal shows it already
  switch (ch.kind) {
    case ChangeKind::Text:
      if (typed) break;
      if (t.editing) {
        t.held += ch.text;
      } else {
        release_held(t, out);
        print(t, out, ch.text);
      }
      break;
    case ChangeKind::Char:
      if (!typed) t.held += static_cast<char>(ch.byte);
      break;
    case ChangeKind::Erase:
      if (!typed && !t.held.empty()) t.held.pop_back();
      break;
    case ChangeKind::NewLine:
      if (t.reply_ended)
        end_line_after_reply(t, out);
      else
        finish_line(t, out);
      break;
    case ChangeKind::Clear: separate_screens(t, out); break;
    case ChangeKind::ReplyStart:
      t.editing = true;
      // The question must be out before the terminal echoes the reply.
      if (!t.form.echo_replies) release_held(t, out);
      break;
    case ChangeKind::ReplyEnd: t.editing = false; break;
    case ChangeKind::Wrap:
    case ChangeKind::Scroll:
    case ChangeKind::Move:
    case ChangeKind::Bell:
    case ChangeKind::Visibility: break;
  }
}

}  // namespace

void Transcript::show(const Screen&, std::span<const Change> changes) {
  std::string& out = ready;
  for (const Change& ch : changes) {
    take_change(*this, ch, out);
    // Between the end of a reply and its line end only the cursor's
    // visibility changes.
    if (ch.kind == ChangeKind::ReplyEnd) reply_ended = true;
    else if (ch.kind != ChangeKind::Visibility) reply_ended = false;
  }
  if (!editing) release_held(*this, out);
  if (out.size() >= buffer_bytes) flush();
}

void Transcript::flush() {
  write_out(*this, ready);
  ready.clear();
}


Transcript::Transcript(int fd_, TranscriptForm form_) : fd(fd_), form(form_) {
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
