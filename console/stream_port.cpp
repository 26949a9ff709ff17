// The console over plain byte streams: an answer file or pipe for a
// keyboard, and a transcript for a screen.  Nothing here waits on a clock
// or writes an escape sequence.
#include "stream_port.h"

#include <cerrno>
#include <csignal>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "cp437.h"
#include "key_decoder.h"
#include "signals.h"

namespace vhf {
namespace {

constexpr std::size_t chunk_bytes = 4096;

struct StreamKeys {
  int fd;
  int output_fd = -1;  // watched for its reader going away
  KeyDecoder decoder{KeySource::Stream};
  unsigned char buffer[chunk_bytes];
  std::size_t pos = 0;
  std::size_t end = 0;
  bool at_end = false;
  int last_byte = -1;  // the last byte taken, -1 when none since a discard
};

enum class Fill { Ready, Interrupted, Ended };

// Waits until the stream or the signal wake pipe has something.  The wake
// pipe closes the gap between the main line's look at the signal flags
// and a blocking read, in which a break would otherwise go unseen until
// the next byte came.  The output is watched for errors and hang-ups
// only, which poll reports unasked; negative descriptors are skipped.
bool wait_readable(StreamKeys& k) {
  const int wake = signal_wake_fd();
  pollfd p[3] = {{k.fd, POLLIN, 0}, {wake, POLLIN, 0}, {k.output_fd, 0, 0}};
  if (poll(p, 3, -1) < 0) return errno != EINTR;
  if (p[2].revents != 0) {
    k.at_end = true;  // no one would see what the keys answer
    return true;
  }
  if (p[1].revents != 0) {
    drain_signal_wake();
    return false;
  }
  return true;
}

// Makes sure a byte is buffered.  A non-blocking descriptor is waited on
// with poll rather than spun on.
Fill fill(StreamKeys& k) {
  while (k.pos == k.end && !k.at_end) {
    if ((signal_wake_fd() >= 0 || k.output_fd >= 0) && !wait_readable(k)) return Fill::Interrupted;
    if (k.at_end) break;
    const ssize_t n = read(k.fd, k.buffer, sizeof k.buffer);
    if (n > 0) {
      k.pos = 0;
      k.end = static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      return Fill::Interrupted;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_readable(k)) return Fill::Interrupted;
    } else {
      k.at_end = true;  // end of file, or a descriptor that cannot be read
    }
  }
  return k.pos < k.end ? Fill::Ready : Fill::Ended;
}

int take(StreamKeys& k) {
  k.last_byte = k.buffer[k.pos++];
  return k.last_byte;
}

// The rest of an escape sequence is whatever the stream holds next; the
// wait the decoder asks for is meaningless here.  A signal in the middle
// of a sequence only cuts it short when the program is to end.
int next_in_sequence(StreamKeys& k) {
  for (;;) {
    switch (fill(k)) {
      case Fill::Ready: return take(k);
      case Fill::Ended: return -1;
      case Fill::Interrupted:
        if (end_requested()) return -1;
        break;
    }
  }
}

Key read_stream_key(StreamKeys& k) {
  for (;;) {
    int first = k.decoder.pushed_back;
    k.decoder.pushed_back = -1;
    if (first < 0) {
      switch (fill(k)) {
        case Fill::Interrupted: return Key{KeyKind::Interrupted, 0};
        case Fill::Ended:
          // A last reply without its line end is still a reply: files saved
          // without a final newline answer the same as those with one.
          if (k.last_byte >= 0 && k.last_byte != '\n' && k.last_byte != '\r') {
            k.last_byte = '\n';
            return Key{KeyKind::Char, 0x0D};
          }
          return Key{KeyKind::EndOfInput, 0};
        case Fill::Ready: first = take(k); break;
      }
    }
    const Key key = decode_key(k.decoder, first, [&k](int) { return next_in_sequence(k); });
    // The LF of a CR LF is no key at all, not even an ignored one.
    if (first == '\n' && key.kind == KeyKind::Other) continue;
    return key;
  }
}

// The transcript of the screen.  Logical lines: the automatic move after
// column 80 writes nothing, so a long reply stays on its question's line.
struct Transcript {
  int fd;
  // Bytes of the open line not yet written.  The line editor's echo waits
  // here until the reply is finished (the cursor is shown only while it
  // edits), so that an erased character never reaches the stream.
  std::string held;
  bool line_written = false;     // something of the open line is out
  bool printed = false;          // anything at all has been printed
  bool after_separator = false;  // nothing since the last screen separator
  bool lost = false;             // the reader is gone; write no more
};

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
// program as the break key does: quietly, at its next text or key wait.
// A reader that is there but does not read would hold a blocked write for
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
      break_pending = true;
    }
  }
}

void show_changes(Transcript& t, const Screen& screen, std::span<const Change> changes) {
  std::string out;
  for (const Change& ch : changes) {
    switch (ch.kind) {
      case ChangeKind::Char: t.held += static_cast<char>(ch.byte); break;
      case ChangeKind::Erase:
        if (!t.held.empty()) t.held.pop_back();
        break;
      case ChangeKind::NewLine: finish_line(t, out); break;
      case ChangeKind::Clear: separate_screens(t, out); break;
      case ChangeKind::Wrap:
      case ChangeKind::Scroll:
      case ChangeKind::Move:
      case ChangeKind::Bell:
      case ChangeKind::Visibility: break;
    }
  }
  if (!screen.cursor_visible) release_held(t, out);
  write_out(t, out);
}

}  // namespace

ConsolePort stream_keyboard(int fd, int output_fd) {
  auto k = std::make_shared<StreamKeys>();
  k->fd = fd;
  k->output_fd = output_fd;
  ConsolePort p;
  p.read_key = [k] { return read_stream_key(*k); };
  p.discard_typeahead = [k] {
    k->pos = k->end = 0;
    k->decoder.pushed_back = -1;
    k->last_byte = -1;
  };
  return p;
}

ConsolePort transcript_screen(int fd) {
  // Without this a reader that quits early (| head) would kill the program
  // by SIGPIPE; the write error is handled instead.
  std::signal(SIGPIPE, SIG_IGN);
  auto t = std::make_shared<Transcript>();
  t->fd = fd;
  ConsolePort p;
  p.show = [t](const Screen& screen, std::span<const Change> changes) {
    show_changes(*t, screen, changes);
  };
  p.hand_back = [t](const Screen&) {
    // The transcript ends with a line end, whatever was open.
    std::string out;
    release_held(*t, out);
    if (t->line_written) finish_line(*t, out);
    write_out(*t, out);
  };
  return p;
}

}  // namespace vhf
