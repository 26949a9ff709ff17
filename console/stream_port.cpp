// First cut; its owner writes the transcript.
#include "stream_port.h"

#include <cerrno>
#include <unistd.h>

#include "cp437.h"
#include "key_decoder.h"

namespace vhf {

ConsolePort stream_keyboard(int fd) {
  ConsolePort p;
  p.read_key = [fd]() -> Key {
    unsigned char b;
    const ssize_t n = read(fd, &b, 1);
    if (n < 0 && errno == EINTR) return Key{KeyKind::Interrupted, 0};
    if (n != 1) return Key{KeyKind::EndOfInput, 0};
    if (b == '\n') b = '\r';
    return Key{KeyKind::Char, b};
  };
  p.discard_typeahead = [] {};
  return p;
}

ConsolePort transcript_screen(int fd) {
  ConsolePort p;
  p.show = [fd](const Screen&, std::span<const Change> changes) {
    std::string out;
    for (const Change& ch : changes) {
      if (ch.kind == ChangeKind::Char) append_cp437_utf8(out, ch.byte);
      if (ch.kind == ChangeKind::NewLine) out += '\n';
    }
    if (!out.empty() && write(fd, out.data(), out.size()) < 0) return;
  };
  p.hand_back = [](const Screen&) {};
  return p;
}

}  // namespace vhf
