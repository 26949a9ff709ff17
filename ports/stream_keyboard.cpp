// Nothing here waits on a clock: the rest of an escape sequence is simply
// whatever the stream holds next.
#include "ports/stream_keyboard.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

#include "console/screen.h"
#include "ports/descriptor_wait.h"
#include "ports/signals.h"

namespace vhf {
namespace {

constexpr std::size_t chunk_bytes = 4096;

// Waits until the stream or the signal wake pipe has something; false when
// a signal came.  The wake pipe closes the gap between the main line's
// look at the signal flags and a blocking read, in which a break would
// otherwise go unseen until the next byte came.  The output is watched
// for errors and hang-ups only, which the wait reports unasked; negative
// descriptors are skipped.
bool wait_readable(StreamKeyboard& k) {
  const int wake = signal_wake_fd();
  pollfd p[3] = {{k.fd, POLLIN, 0}, {wake, POLLIN, 0}, {k.output_fd, 0, 0}};
  if (wait_for(p, 3, -1) < 0) return errno != EINTR;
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

// Reads one chunk and decodes it; false when a signal came.  A
// non-blocking descriptor is waited on rather than spun on.
bool read_chunk(StreamKeyboard& k) {
  if ((signal_wake_fd() >= 0 || k.output_fd >= 0) && !wait_readable(k)) return false;
  if (k.at_end) return true;
  unsigned char bytes[chunk_bytes];
  const ssize_t n = read(k.fd, bytes, sizeof bytes);
  if (n < 0 && errno == EINTR) return false;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return wait_readable(k);
  if (n <= 0) {
    k.at_end = true;
    // A standard input that is closed holds no answers, as an empty one;
    // any other failure means answers that were there are lost.
    if (n < 0 && errno != EBADF) k.read_error = errno;
    return true;
  }
  for (ssize_t i = 0; i < n; ++i) feed_key_byte(k.decoder, bytes[i], KeyTime{0}, k.keys);
  k.last_byte = bytes[n - 1];
  return true;
}

// The end of the stream: an open sequence as it stands, and a last reply
// without its line end is still a reply (files saved without a final
// newline answer the same as those with one).
void finish(StreamKeyboard& k) {
  finish_keys(k.decoder, k.keys);
  if (k.last_byte >= 0 && k.last_byte != '\n' && k.last_byte != '\r') k.keys.push_back(Key{KeyKind::Char, 0x0D});
  k.finished = true;
}

}  // namespace

StreamKeyboard::StreamKeyboard(int fd_, int output_fd_) : fd(fd_), output_fd(output_fd_) {}

Key StreamKeyboard::read_next_key() {
  for (;;) {
    // The break key wins over keys already read, as on a terminal.
    if (break_pending) return Key{KeyKind::Interrupted, 0};
    if (holds_keys()) return keys[taken++];
    keys.clear();
    taken = 0;
    // A signal may have come while the wait returned for the end: its
    // handler has run, but the wait reported the end alone.
    if (finished) return Key{end_requested() ? KeyKind::Interrupted : KeyKind::EndOfInput, 0};
    if (at_end) {
      finish(*this);
      continue;
    }
    if (!read_chunk(*this)) return Key{KeyKind::Interrupted, 0};
  }
}

void StreamKeyboard::drop_typeahead() {
  keys.clear();
  taken = 0;
  reset_keys(decoder);
  last_byte = -1;
}

}  // namespace vhf
