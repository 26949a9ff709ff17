// Raw mode keeps the terminal's signal keys (Ctrl+C is the break key,
// Ctrl+Z stops) but turns off its echo, line editing and CR/LF
// translation: the line editor does all of that itself.
#include "terminal_keyboard.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "key_decoder.h"

namespace vhf {
namespace {

struct TerminalKeyboard {
  int fd = -1;
  int wake_fd = -1;
  int output_fd = -1;
  termios found{};  // the settings given back at every end
  bool raw = false;
  bool gone = false;  // end of input seen
  KeyDecoder decoder{KeySource::Terminal};
  // A paste arrives faster than it is echoed: read it in chunks.
  std::array<unsigned char, 4096> bytes{};
  std::size_t begin = 0;
  std::size_t end = 0;
};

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

// Reads what the terminal has (poll said it has something).  Once the
// terminal hangs up read() gives 0 or EIO: the keyboard is gone.
enum class Fill { Bytes, Interrupted, Gone };
Fill fill(TerminalKeyboard& k) {
  const ssize_t n = read(k.fd, k.bytes.data(), k.bytes.size());
  if (n > 0) {
    k.begin = 0;
    k.end = static_cast<std::size_t>(n);
    return Fill::Bytes;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return Fill::Interrupted;
  k.gone = true;
  return Fill::Gone;
}

// The rest of an escape sequence: at most `wait_ms` for the next byte.  A
// signal in between does not cut the wait short, or a Left arrow could
// split into Escape and stray characters.
int next_byte(TerminalKeyboard& k, int wait_ms) {
  using Clock = std::chrono::steady_clock;
  if (k.begin < k.end) return k.bytes[k.begin++];
  if (k.gone) return -1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{k.fd, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return -1;
    const Fill f = fill(k);
    if (f == Fill::Bytes) return k.bytes[k.begin++];
    if (f == Fill::Gone) return -1;
  }
}

Key read_terminal_key(TerminalKeyboard& k) {
  int first = k.decoder.pushed_back;
  k.decoder.pushed_back = -1;
  if (first < 0) {
    if (k.begin == k.end) {
      if (k.gone) return Key{KeyKind::EndOfInput, 0};
      // Negative descriptors are skipped by poll.  The output is watched for
      // errors and hang-ups only, which poll reports unasked.
      std::array<pollfd, 3> p{{{k.fd, POLLIN, 0}, {k.wake_fd, POLLIN, 0}, {k.output_fd, 0, 0}}};
      const int r = poll(p.data(), p.size(), -1);
      if (r < 0) return Key{errno == EINTR ? KeyKind::Interrupted : KeyKind::EndOfInput, 0};
      if (p[2].revents != 0) {
        k.gone = true;
        return Key{KeyKind::EndOfInput, 0};
      }
      if (p[1].revents != 0) {
        // One read empties it: poll said it holds something, and each
        // signal wrote a single byte.
        char wakes[64];
        if (read(k.wake_fd, wakes, sizeof wakes) < 0) {}
        return Key{KeyKind::Interrupted, 0};
      }
      switch (fill(k)) {
        case Fill::Bytes: break;
        case Fill::Interrupted: return Key{KeyKind::Interrupted, 0};
        case Fill::Gone: return Key{KeyKind::EndOfInput, 0};
      }
    }
    first = k.bytes[k.begin++];
  }
  return decode_key(k.decoder, first, [&k](int wait_ms) { return next_byte(k, wait_ms); });
}

}  // namespace

ConsolePort terminal_keyboard(int fd, int wake_fd, int output_fd) {
  auto k = std::make_shared<TerminalKeyboard>();
  k->fd = fd;
  k->wake_fd = wake_fd;
  k->output_fd = output_fd;
  ConsolePort p;
  if (tcgetattr(fd, &k->found) != 0) return p;
  enter_raw(*k);
  p.read_key = [k] { return read_terminal_key(*k); };
  p.discard_typeahead = [k] {
    tcflush(k->fd, TCIFLUSH);
    k->begin = k->end = 0;
    k->decoder = KeyDecoder{KeySource::Terminal};
  };
  p.hand_back = [k](const Screen&) { leave_raw(*k); };
  p.suspend = [k] { leave_raw(*k); };
  p.resume = [k](const Screen&) { enter_raw(*k); };
  return p;
}

}  // namespace vhf
