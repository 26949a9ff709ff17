// The key named in the note of a batch run that reads rows typed at a
// terminal.  The note goes to standard error, where the terminal shows it:
// the name must not carry a byte that the terminal acts on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "ports/end_of_file_key.h"

namespace vhf {
namespace {

// A fresh pseudo-terminal's side that a program reads.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() { openpty(&master, &slave, nullptr, nullptr, nullptr); }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
};

TEST(EndOfFileKey, NamedAsTypedWithNoByteATerminalActsOn) {
  struct Case {
    int eof;  // -1: switched off (stty eof undef)
    bool line_mode;
    const char* name;
  };
  const Case cases[] = {
      {0x04, true, "Ctrl+D"},
      {0x18, true, "Ctrl+X"},
      {0x1B, true, "Ctrl+["},
      {0x7F, true, "Ctrl+?"},
      {'q', true, "'q'"},
      {'\\', true, "'\\\\'"},
      // stty takes any byte; a Latin-1 keyboard's letter, or one that an
      // 8-bit terminal reads as CSI (0x9B) or as the start of a string.
      {0xE9, true, "'\\xe9'"},
      {0x9B, true, "'\\x9b'"},
      {0x9D, true, "'\\x9d'"},
      {-1, true, "the terminal's end-of-file character"},  // NUL on Linux
      {0x04, false, "the terminal's end-of-file character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pty pty;
    ASSERT_GE(pty.slave, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
    t.c_cc[VEOF] = c.eof < 0 ? _POSIX_VDISABLE : static_cast<cc_t>(c.eof);
    if (c.line_mode)
      t.c_lflag |= ICANON;
    else
      t.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &t), 0);
    EXPECT_EQ(end_of_file_key(pty.slave), std::optional<std::string>(c.name));
  }
  // Not a terminal: no note at all.
  const int null = open("/dev/null", O_RDONLY);
  EXPECT_EQ(end_of_file_key(null), std::nullopt);
  close(null);
}

}  // namespace
}  // namespace vhf
