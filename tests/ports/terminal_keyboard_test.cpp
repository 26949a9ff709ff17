// The terminal keyboard on a pseudo-terminal: raw mode in and out, keys as
// a terminal sends them, a long paste, typeahead thrown away, the wake pipe
// and the terminal going away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "console/screen.h"
#include "ports/descriptor_wait.h"
#include "ports/terminal_keyboard.h"

namespace vhf {
namespace {

struct Pty {
  int master = -1;
  int slave = -1;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  void type(std::string_view bytes) const {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  // Waits until the slave side has something to read.
  void settle() const {
    pollfd p{slave, POLLIN, 0};
    vhf::wait_for(&p, 1, 2000);
  }
};

std::vector<Key> read_keys(TerminalKeyboard& p, std::size_t n) {
  std::vector<Key> keys;
  while (keys.size() < n) keys.push_back(p.next_key());
  return keys;
}

constexpr Key ch(int code) { return Key{KeyKind::Char, static_cast<std::uint8_t>(code)}; }

TEST(TerminalKeyboard, RawModeWhileRunningAndTheSettingsGivenBack) {
  Pty t;
  ASSERT_GE(t.slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(t.slave, &before), 0);
  const auto keyboard = open_terminal_keyboard(t.slave, -1);
  ASSERT_TRUE(keyboard);
  TerminalKeyboard& p = *keyboard;
  termios raw{};
  tcgetattr(t.slave, &raw);
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_NE(raw.c_lflag & ISIG, 0u);  // Ctrl+C still raises SIGINT: the break key
  EXPECT_EQ(raw.c_iflag & (ICRNL | INLCR | IGNCR), 0u);

  for (int round = 0; round < 2; ++round) {  // a stop and a continue in between
    if (round == 1) {
      p.suspend();
      termios stopped{};
      tcgetattr(t.slave, &stopped);
      EXPECT_EQ(std::memcmp(&stopped, &before, sizeof before), 0);
      p.resume();
    }
    t.type("a\r");
    EXPECT_EQ(read_keys(p, 2), (std::vector<Key>{ch('a'), ch(0x0D)}));
  }
  p.hand_back();
  termios after{};
  tcgetattr(t.slave, &after);
  EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
}

TEST(TerminalKeyboard, KeysAsTheTerminalSendsThem) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"Enter is CR, untranslated", "\r", {ch(0x0D)}},
      {"LF is a key of its own", "\n", {ch(0x0A)}},
      {"Backspace as DEL", "\x7f", {ch(0x08)}},
      {"Ctrl+H", "\x08", {ch(0x08)}},
      {"Left arrow, both forms", "\x1b[D\x1bOD", {Key{KeyKind::Left, 0}, Key{KeyKind::Left, 0}}},
      {"F5 is swallowed whole", "\x1b[15~x", {Key{KeyKind::Other, 0}, ch('x')}},
      {"a colour report is swallowed whole", "\x1b]11;rgb:0000/0000/0000\x1b\\x", {Key{KeyKind::Other, 0}, ch('x')}},
      {"a device-attributes report of 35 bytes", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28cx", {Key{KeyKind::Other, 0}, ch('x')}},
      {"a lone Escape, told by the wait", "\x1b", {ch(0x1B)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Pty t;
    ASSERT_GE(t.slave, 0);
    const auto keyboard = open_terminal_keyboard(t.slave, -1);
    TerminalKeyboard& p = *keyboard;
    t.type(k.bytes);
    t.settle();
    EXPECT_EQ(read_keys(p, k.keys.size()), k.keys);
    p.hand_back();
  }
}

// Ctrl+C raises SIGINT as the terminal receives it, and the keys typed
// after it in the same burst are there to read by the time the handler has
// run: poll reports them rather than the signal.  Here the flag is set by
// hand where the handler would have set it.  Before, the keys were taken:
// Ctrl+C Enter answered the question with 0, and 1 Ctrl+C A showed "1A".
TEST(TerminalKeyboard, BreakWinsOverKeysAlreadyThere) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t taken_before;  // keys taken before the signal lands
  } cases[] = {
      {"Enter waiting when the flag is set", "\r", 0},
      {"150 Enter Y Enter waiting", "150\rY\r", 0},
      {"A decoded in the same read as the 1 before the break", "1A", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Pty t;
    ASSERT_GE(t.slave, 0);
    const auto keyboard = open_terminal_keyboard(t.slave, -1);
    TerminalKeyboard& p = *keyboard;
    t.type(k.bytes);
    t.settle();
    for (std::size_t i = 0; i < k.taken_before; ++i) EXPECT_EQ(p.next_key(), ch(k.bytes[i]));
    break_pending = true;
    EXPECT_EQ(p.next_key().kind, KeyKind::Interrupted);
    EXPECT_TRUE(break_pending.exchange(false)) << "the flag is the break check's to clear";
    p.drop_typeahead();
    t.type("z");
    EXPECT_EQ(p.next_key(), ch('z'));
    p.hand_back();
  }
}

// The quit character would raise SIGQUIT and kill the program with a core;
// in raw mode it is off, and Ctrl+\ arrives as the control character it
// is, which the editor ignores.  Before, the byte never arrived.
TEST(TerminalKeyboard, QuitKeyIsAnOrdinaryControlCharacter) {
  Pty t;
  ASSERT_GE(t.slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(t.slave, &before), 0);
  ASSERT_NE(before.c_cc[VQUIT], _POSIX_VDISABLE);
  const auto keyboard = open_terminal_keyboard(t.slave, -1);
  TerminalKeyboard& p = *keyboard;
  termios raw{};
  tcgetattr(t.slave, &raw);
  EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
  EXPECT_NE(raw.c_cc[VINTR], _POSIX_VDISABLE);  // Ctrl+C stays the break key
  EXPECT_NE(raw.c_cc[VSUSP], _POSIX_VDISABLE);  // Ctrl+Z stays job control
  t.type("\x1cz");
  ASSERT_EQ(p.next_key(), ch(0x1C));
  EXPECT_EQ(p.next_key(), ch('z'));
  p.hand_back();
  termios after{};
  tcgetattr(t.slave, &after);
  EXPECT_EQ(after.c_cc[VQUIT], before.c_cc[VQUIT]);
}

// Keys typed before the program took the terminal went through its cooked
// mode, where ICRNL turned each Enter into LF.  Those LFs are Enter; an LF
// typed later is the ignored key it always is.  Before, "150" Enter "YES"
// Enter typed ahead showed as the one reply "150YES".
TEST(TerminalKeyboard, EntersTypedBeforeTheTakeOverStayEnters) {
  struct Case {
    const char* name;
    bool icrnl;
    std::vector<Key> keys;
  } cases[] = {
      {"ICRNL on: the LFs were Enters", true, {ch('1'), ch('5'), ch('0'), ch(0x0D), ch('Y'), ch(0x0D)}},
      {"ICRNL off: an LF typed is an LF", false, {ch('1'), ch('5'), ch('0'), ch(0x0D), ch('Y'), ch(0x0A)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Pty t;
    ASSERT_GE(t.slave, 0);
    termios cooked{};
    ASSERT_EQ(tcgetattr(t.slave, &cooked), 0);
    ASSERT_NE(cooked.c_lflag & ICANON, 0u);
    cooked.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (!k.icrnl) cooked.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    ASSERT_EQ(tcsetattr(t.slave, TCSANOW, &cooked), 0);
    t.type(k.icrnl ? "150\rY\r" : "150\rY\n");
    t.settle();
    const auto keyboard = open_terminal_keyboard(t.slave, -1);
    TerminalKeyboard& p = *keyboard;
    EXPECT_EQ(read_keys(p, k.keys.size()), k.keys);
    t.type("\n");
    EXPECT_EQ(p.next_key(), ch(0x0A)) << "an LF typed after the take-over";
    p.hand_back();
  }
}

TEST(TerminalKeyboard, EscapeSequenceSplitAcrossReadsIsOneKey) {
  Pty t;
  ASSERT_GE(t.slave, 0);
  const auto keyboard = open_terminal_keyboard(t.slave, -1);
  TerminalKeyboard& p = *keyboard;
  std::thread typist([&] {
    t.type("\x1b");
    usleep(10'000);  // well inside the wait for the rest
    t.type("[D");
  });
  const Key k = p.next_key();
  typist.join();
  EXPECT_EQ(k, (Key{KeyKind::Left, 0}));
  p.hand_back();
}

TEST(TerminalKeyboard, LongPasteArrivesWholeAndInOrder) {
  Pty t;
  ASSERT_GE(t.slave, 0);
  const auto keyboard = open_terminal_keyboard(t.slave, -1);
  TerminalKeyboard& p = *keyboard;
  std::string paste;
  for (int i = 0; i < 10'000; ++i) paste += static_cast<char>('0' + i % 10);
  std::thread typist([&] { t.type(paste); });  // more than the terminal buffers at once
  std::string got;
  for (const Key& k : read_keys(p, paste.size())) got += static_cast<char>(k.code);
  typist.join();
  EXPECT_EQ(got, paste);
  p.hand_back();
}

TEST(TerminalKeyboard, DiscardDropsTypeaheadOnly) {
  Pty t;
  ASSERT_GE(t.slave, 0);
  const auto keyboard = open_terminal_keyboard(t.slave, -1);
  TerminalKeyboard& p = *keyboard;
  t.type("abc\x1b[");
  t.settle();
  EXPECT_EQ(p.next_key(), ch('a'));  // the rest now sits in the keyboard's own buffer
  p.drop_typeahead();
  t.type("q");
  EXPECT_EQ(p.next_key(), ch('q'));
  p.hand_back();
}

TEST(TerminalKeyboard, WakePipeCutsTheWaitShort) {
  Pty t;
  ASSERT_GE(t.slave, 0);
  int wake[2];
  ASSERT_EQ(pipe(wake), 0);
  const auto keyboard = open_terminal_keyboard(t.slave, wake[0]);
  TerminalKeyboard& p = *keyboard;
  ASSERT_EQ(write(wake[1], "", 1), 1);
  EXPECT_EQ(p.next_key().kind, KeyKind::Interrupted);
  t.type("z");
  EXPECT_EQ(p.next_key(), ch('z'));
  p.hand_back();
  close(wake[0]);
  close(wake[1]);
}

TEST(TerminalKeyboard, TerminalGoneIsEndOfInput) {
  Pty t;
  ASSERT_GE(t.slave, 0);
  const auto keyboard = open_terminal_keyboard(t.slave, -1);
  TerminalKeyboard& p = *keyboard;
  close(t.master);
  t.master = -1;
  EXPECT_EQ(p.next_key().kind, KeyKind::EndOfInput);
  EXPECT_EQ(p.next_key().kind, KeyKind::EndOfInput);
  p.hand_back();  // fails quietly on a terminal that is gone
}

TEST(TerminalKeyboard, NotATerminalGivesNoKeyboard) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(open_terminal_keyboard(fds[0], -1));
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace vhf
