// Raw mode keeps the terminal's signal keys (Ctrl+C is the break key,
// Ctrl+Z stops) but turns off its echo, line editing and CR/LF
// translation: the line editor does all of that itself.  The quit key
// (Ctrl+\) is no signal key here but a control character like the others,
// which the editor ignores.
#include "ports/terminal_keyboard.h"

#include <algorithm>
#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "console/screen.h"
#include "ports/descriptor_wait.h"
#include "ports/signals.h"

namespace vhf {
namespace {

void set_attributes(int fd, const termios& t) {
  // TCSANOW: keys typed ahead stay in the queue, and a hung-up terminal
  // cannot make us wait for output to drain.
  while (tcsetattr(fd, TCSANOW, &t) != 0 && errno == EINTR) {}
}

void enter_raw(TerminalKeyboard& k) {
  termios t = k.found;
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | INPCK | PARMRK);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  // NOFLSH: a Ctrl+C or Ctrl+Z must not throw away screen output already
  // written; check_break discards the typed-ahead keys itself.
  t.c_lflag |= ISIG | NOFLSH;
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  set_attributes(k.fd, t);
  k.raw = true;
}

void leave_raw(TerminalKeyboard& k) {
  if (!k.raw) return;
  set_attributes(k.fd, k.found);
  k.raw = false;
}

KeyTime clock_now() {
  return std::chrono::duration_cast<KeyTime>(std::chrono::steady_clock::now().time_since_epoch());
}

// Reads what the terminal has (the wait said it has something) and decodes
// it.  A paste arrives faster than it is echoed: read it in chunks.  Once
// the terminal hangs up read() gives 0 or EIO: the keyboard is gone.
enum class Fill { Bytes, Interrupted, Gone };
Fill fill(TerminalKeyboard& k) {
  std::array<unsigned char, 4096> bytes;
  const ssize_t n = read(k.fd, bytes.data(), bytes.size());
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return Fill::Interrupted;
  std::vector<Key> decoded;
  if (n <= 0) {
    k.gone = true;
    if (n < 0) k.read_error = errno;  // EIO: a job in the background, and the like
    finish_keys(k.decoder, decoded);
  } else {
    const KeyTime now = clock_now();
    for (ssize_t i = 0; i < n; ++i) {
      std::uint8_t b = bytes[static_cast<std::size_t>(i)];
      if (k.cooked_bytes > 0) {
        --k.cooked_bytes;
        if (b == 0x0A) b = 0x0D;  // an Enter that the terminal's ICRNL turned into LF
      }
      feed_key_byte(k.decoder, b, now, decoded);
    }
  }
  k.keys.insert(k.keys.end(), decoded.begin(), decoded.end());
  return n > 0 ? Fill::Bytes : Fill::Gone;
}

// The rest of an escape sequence: until its deadline for the next byte.  A
// signal in between does not cut the wait short, or a Left arrow could
// split into Escape and stray characters.
void wait_for_sequence(TerminalKeyboard& k) {
  const KeyTime deadline = *escape_deadline(k.decoder);
  const KeyTime now = clock_now();
  pollfd p{k.fd, POLLIN, 0};
  const int r = now >= deadline ? 0 : wait_for(&p, 1, static_cast<int>((deadline - now).count()));
  if (r < 0 && errno == EINTR) return;
  if (r > 0) {
    fill(k);
    return;
  }
  std::vector<Key> decoded;
  expire_keys(k.decoder, clock_now(), decoded);
  if (r < 0) finish_keys(k.decoder, decoded);  // the wait itself failed: do not spin
  k.keys.insert(k.keys.end(), decoded.begin(), decoded.end());
}

// The end of the keyboard, unless a signal that is to end the program came
// with it: its handler has run by now, while the wait may have reported
// the end alone.
Key end_of_input() { return Key{end_requested() ? KeyKind::Interrupted : KeyKind::EndOfInput, 0}; }

}  // namespace

// Keys typed before the take-over went through the terminal's own mode:
// with ICRNL each Enter was turned into LF, which from a terminal in raw
// mode is no Enter.  Counted once raw mode is on, so that nothing typed
// in between is missed; LF typed from then on stays an ignored key.
TerminalKeyboard::TerminalKeyboard(int fd_, const termios& found_, int wake_fd_, int output_fd_)
    : fd(fd_), wake_fd(wake_fd_), output_fd(output_fd_), found(found_) {
  enter_raw(*this);
  int queued = 0;
  if ((found.c_iflag & ICRNL) != 0 && ioctl(fd, FIONREAD, &queued) == 0 && queued > 0)
    cooked_bytes = static_cast<std::size_t>(queued);
}

Key TerminalKeyboard::next_key() {
  for (;;) {
    // The break key wins over every key not yet taken.  With ISIG the
    // signal and the bytes come apart: a Ctrl+C typed in one burst with
    // the keys after it raises SIGINT while poll already reports those
    // keys, so the flag is looked at after every read and before each key.
    if (break_pending) return Key{KeyKind::Interrupted, 0};
    if (!keys.empty()) {
      const Key k = keys.front();
      keys.pop_front();
      return k;
    }
    if (escape_deadline(decoder)) {
      wait_for_sequence(*this);
      continue;
    }
    if (gone) return end_of_input();
    // Negative descriptors are skipped.  The output is watched for errors
    // and hang-ups only, which the wait reports unasked.
    std::array<pollfd, 3> p{{{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}, {output_fd, 0, 0}}};
    const int r = wait_for(p.data(), p.size(), -1);
    if (r < 0 && errno == EINTR) return Key{KeyKind::Interrupted, 0};
    if (r < 0) read_error = errno;
    if (r < 0 || p[2].revents != 0) {
      gone = true;
      return end_of_input();
    }
    if (p[1].revents != 0) {
      // One read empties it: the wait said it holds something, and each
      // signal wrote a single byte.
      char wakes[64];
      if (read(wake_fd, wakes, sizeof wakes) < 0) {}
      return Key{KeyKind::Interrupted, 0};
    }
    if (fill(*this) == Fill::Interrupted) return Key{KeyKind::Interrupted, 0};
  }
}

void TerminalKeyboard::drop_typeahead() {
  tcflush(fd, TCIFLUSH);
  keys.clear();
  reset_keys(decoder);
  cooked_bytes = 0;
}

void TerminalKeyboard::suspend() { leave_raw(*this); }
void TerminalKeyboard::resume() { enter_raw(*this); }
void TerminalKeyboard::hand_back() { leave_raw(*this); }

std::unique_ptr<TerminalKeyboard> open_terminal_keyboard(int fd, int wake_fd, int output_fd) {
  termios found{};
  if (tcgetattr(fd, &found) != 0) return nullptr;
  return std::make_unique<TerminalKeyboard>(fd, found, wake_fd, output_fd);
}

}  // namespace vhf
