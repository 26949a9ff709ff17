#include "ports/end_of_file_key.h"

#include <termios.h>
#include <unistd.h>

#include "console/utf8_text.h"

namespace vhf {

std::optional<std::string> end_of_file_key(int fd) {
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return std::nullopt;
  const cc_t eof = settings.c_cc[VEOF];
  // Without the line mode the character means nothing; stty can also
  // switch it off (undef).
  if ((settings.c_lflag & ICANON) == 0 || eof == _POSIX_VDISABLE) return "the terminal's end-of-file character";
  if (eof < 0x20) return std::string("Ctrl+") + static_cast<char>(eof + 0x40);
  if (eof == 0x7F) return "Ctrl+?";
  // Any byte may be set (stty eof \xe9), one that an 8-bit terminal
  // takes for CSI too: quoted as every message quotes input.  Appended,
  // not summed: g++ 12 at -O3 takes the sum for an overlapping copy.
  std::string name = "'";
  name += message_text(std::string(1, static_cast<char>(eof)));
  name += '\'';
  return name;
}

}  // namespace vhf
