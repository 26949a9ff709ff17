// The transcript follows the program's own lines, not the screen's rows.
#include "ports/transcript.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "console/cp437.h"
#include "terminal/cp437_ascii.h"
#include "ports/descriptor_wait.h"
#include "ports/signals.h"

namespace vhf {
namespace {

// Room for `most` more bytes after what is ready.
char* room(Transcript& t, std::size_t most) {
  if (t.buffer.size() - t.ready_bytes < most) t.buffer.resize(t.ready_bytes + most);
  return t.buffer.data() + t.ready_bytes;
}

void add(Transcript& t, std::string_view text) {
  std::memcpy(room(t, text.size()), text.data(), text.size());
  t.ready_bytes += text.size();
}

char* copy_cp437_ascii(std::string_view bytes, char* at) {
  for (char b : bytes) *at++ = cp437_ascii(static_cast<std::uint8_t>(b)).ascii;
  return at;
}

// Bytes that all show as themselves are their own UTF-8 and their own
// ASCII, copied as they are; the rest go through code page 437.
void print(Transcript& t, std::string_view bytes, bool plain) {
  char* const at = room(t, 3 * bytes.size() + 1);
  if (plain) {
    std::memcpy(at, bytes.data(), bytes.size());
    t.ready_bytes += bytes.size();
  } else {
    char* const end = t.form.utf8 ? copy_cp437_utf8(bytes, at) : copy_cp437_ascii(bytes, at);
    t.ready_bytes += static_cast<std::size_t>(end - at);
  }
  t.line_written = t.printed = true;
  t.after_separator = false;
}

void write_held(Transcript& t) {
  print(t, t.held, t.held_plain);
  t.held.clear();
  t.held_plain = true;
}

// Nearly every operation finds nothing held: that look stays inline.
inline void release_held(Transcript& t) {
  if (!t.held.empty()) write_held(t);
}

void finish_line(Transcript& t) {
  release_held(t);
  *room(t, 1) = '\n';
  ++t.ready_bytes;
  t.line_written = false;
  t.printed = true;
  t.after_separator = false;
}

// A cleared screen is a form feed on a line of its own.  None comes before
// the first screen, and a screen cleared again before anything was printed
// on it adds none.
void separate_screens(Transcript& t) {
  release_held(t);
  if (t.line_written) finish_line(t);
  if (!t.printed || t.after_separator) return;
  add(t, "\f\n");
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
void write_out(Transcript& t, std::string_view out) {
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
void end_line_after_reply(Transcript& t) {
  if (t.form.echo_replies) return finish_line(t);
  release_held(t);
  t.line_written = false;
  t.printed = true;
  t.after_separator = false;
}

void take_change(Transcript& t, const Change& ch) {
  const bool typed = t.editing && !t.form.echo_replies;  // the terminal shows it already
  switch (ch.kind) {
    case ChangeKind::Text:
      if (typed) break;
      if (t.editing) {
        t.held += ch.text;
        t.held_plain = t.held_plain && ch.plain;
      } else {
        release_held(t);
        print(t, ch.text, ch.plain);
      }
      break;
    case ChangeKind::Char:
      if (typed) break;
      t.held += static_cast<char>(ch.byte);
      t.held_plain = false;
      break;
    case ChangeKind::Erase:
      if (!typed && !t.held.empty()) t.held.pop_back();
      break;
    case ChangeKind::NewLine:
      if (t.reply_ended)
        end_line_after_reply(t);
      else
        finish_line(t);
      break;
    case ChangeKind::Clear: separate_screens(t); break;
    case ChangeKind::ReplyStart:
      t.editing = true;
      // The question must be out before the terminal echoes the reply.
      if (!t.form.echo_replies) release_held(t);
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
  Transcript& t = *this;
  for (const Change& ch : changes) {
    // Text outside a reply and a line end that is not a reply's are nearly
    // all a transcript is shown: tested first, so that the kind of one
    // operation after another is not a jump through a table whose target
    // the processor keeps guessing wrong.
    if (ch.kind == ChangeKind::Text && !t.editing) {
      release_held(t);
      print(t, ch.text, ch.plain);
      t.reply_ended = false;
      continue;
    }
    if (ch.kind == ChangeKind::NewLine && !t.reply_ended) {
      finish_line(t);
      continue;
    }
    take_change(t, ch);
    // Between the end of a reply and its line end only the cursor's
    // visibility changes.
    if (ch.kind == ChangeKind::ReplyEnd) t.reply_ended = true;
    else if (ch.kind != ChangeKind::Visibility) t.reply_ended = false;
  }
  if (!t.editing) release_held(t);
  if (t.ready_bytes >= buffer_bytes) flush();
}

void Transcript::flush() {
  write_out(*this, {buffer.data(), ready_bytes});
  ready_bytes = 0;
}


Transcript::Transcript(int fd_, TranscriptForm form_) : fd(fd_), form(form_) {
  std::signal(SIGPIPE, SIG_IGN);
  buffer.resize(buffer_bytes + 4096);
}

void Transcript::hand_back(const Screen&) {
  // The transcript ends with a line end, whatever was open.
  release_held(*this);
  if (line_written) finish_line(*this);
  flush();
}

}  // namespace vhf
