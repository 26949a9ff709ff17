#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_decoder.h"

using namespace vhf;

namespace {

TEST(KeyDecoder, StreamsTakeLfAndCrLfAsOneEnter) {
  const auto keys = decode_keys("a\r\nb\nc\r", KeySource::Stream);
  int enters = 0;
  for (const Key& k : keys) enters += k == Key{KeyKind::Char, 0x0D};
  EXPECT_EQ(enters, 3);
  int terminal_enters = 0;
  for (const Key& k : decode_keys("a\r\nb\nc\r", KeySource::Terminal)) terminal_enters += k == Key{KeyKind::Char, 0x0D};
  EXPECT_EQ(terminal_enters, 2);
}

TEST(KeyDecoder, SequenceCutShortKeepsTheNextKey) {
  // ESC [ 1 followed by Enter: the Enter is not swallowed by the sequence.
  const auto keys = decode_keys("\x1b[1\rx", KeySource::Terminal);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].kind, KeyKind::Other);
  EXPECT_EQ(keys[1], (Key{KeyKind::Char, 0x0D}));
  EXPECT_EQ(keys[2], (Key{KeyKind::Char, 'x'}));
  // A lone ESC at the end is the Escape key.
  EXPECT_EQ(decode_keys("\x1b", KeySource::Terminal).back(), (Key{KeyKind::Char, 0x1B}));
}

// xterm in a locale that is not its own read UTF-8 box lines as C1
// controls, one of which asked for its device attributes; its reply
// arrives on the keyboard unasked, and none of it may reach the reply.
TEST(KeyDecoder, DeviceAttributesReplyIsDroppedWhole) {
  const std::string reply = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  ASSERT_EQ(reply.size(), 35u);
  for (KeySource source : {KeySource::Terminal, KeySource::Stream}) {
    const auto keys = decode_keys(reply + "150\r", source);
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].kind, KeyKind::Other);
    EXPECT_EQ(keys[1], (Key{KeyKind::Char, '1'}));
    EXPECT_EQ(keys[4], (Key{KeyKind::Char, 0x0D}));
  }
}

const Key other{KeyKind::Other, 0};
constexpr Key ch(int code) { return Key{KeyKind::Char, static_cast<std::uint8_t>(code)}; }

std::vector<Key> keys_of(std::string_view typed) {
  std::vector<Key> keys;
  for (char b : typed) keys.push_back(ch(b == '\r' ? 0x0D : b));
  return keys;
}

// What a terminal sends is read whole, however long, and nothing of it is
// typed: the keys and the reports a terminal answers queries with.  Before,
// a sequence of more than 32 bytes typed its tail, and a control string
// (OSC, DCS, ...) was taken as Alt+] and typed its contents.
TEST(KeyDecoder, TerminalSequencesAreReadWhole) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> first;  // then "150" Enter
  };
  const Key left{KeyKind::Left, 0};
  const Case cases[] = {
      {"CSI with 40 parameter bytes", "\x1b[" + std::string(40, '1') + "D", {left}},
      {"CSI with intermediate bytes (DECRPM reply)", "\x1b[?1;2$y", {other}},
      {"CSI with a blank intermediate", "\x1b[2 q", {other}},
      {"OSC colour reply to ST", "\x1b]11;rgb:0000/0000/0000\x1b\\", {other}},
      {"OSC title to BEL", "\x1b]0;a title\x07", {other}},
      {"DCS reply with controls inside", "\x1bP1$r0;37;40m\r\n\x1b\\", {other}},
      {"SOS", "\x1bXstart of string\x1b\\", {other}},
      {"PM", "\x1b^privacy\x1b\\", {other}},
      {"APC", "\x1b_application\x07", {other}},
      {"SS2 takes one byte", "\x1bNa", {other}},
      {"SS3 takes one byte (F1)", "\x1bOP", {other}},
      {"SS3 Left, with a modifier", "\x1bO5D", {left}},
      {"the Linux console's F1", "\x1b[[A", {other}},
      {"Alt with a key", "\x1bx", {other}},
      {"a control string broken off by a new sequence", "\x1b]0;t\x1b[D", {other, left}},
      {"a control string of 4,000 bytes", "\x1b]" + std::string(4000, 'x') + "\x07", {other}},
      {"a control string past the cap is dropped whole", "\x1b]" + std::string(10000, 'x') + "\x07", {other}},
      {"a CSI past the cap is dropped whole", "\x1b[" + std::string(5000, '1') + "D", {other}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    std::vector<Key> want = t.first;
    for (const Key& k : keys_of("150\r")) want.push_back(k);
    EXPECT_EQ(decode_keys(t.bytes + "150\r", KeySource::Terminal), want);
  }
}

// A stream has no Alt key: ESC and a printable byte are the Escape key and
// then that byte, so "99 ESC 150" answers 150.  Before, the pair was
// dropped as Alt+1 and the reply read 9950.  ESC [ and ESC O still start a
// sequence.
TEST(KeyDecoder, StreamsHaveNoAltKey) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"ESC and a digit", "99\x1b" "150", {ch('9'), ch('9'), ch(0x1B), ch('1'), ch('5'), ch('0')}},
      {"ESC and a letter", "\x1bx", {ch(0x1B), ch('x')}},
      {"ESC ] is no control string", "\x1b]0;t\x07", {ch(0x1B), ch(']'), ch('0'), ch(';'), ch('t'), ch(0x07)}},
      {"ESC [ D is still the Left arrow", "\x1b[D", {Key{KeyKind::Left, 0}}},
      {"ESC O D is still the Left arrow", "\x1bOD", {Key{KeyKind::Left, 0}}},
      {"a long CSI is still read whole", "\x1b[" + std::string(40, '1') + "A", {other}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(decode_keys(t.bytes, KeySource::Stream), t.keys);
  }
}

// The escape wait runs on the caller's clock: these need no sleeping.
struct Fed {
  KeyDecoder decoder{KeySource::Terminal};
  std::vector<Key> keys;
  void feed(std::string_view bytes, int at_ms) {
    for (char b : bytes) feed_key_byte(decoder, static_cast<std::uint8_t>(b), KeyTime{at_ms}, keys);
  }
  void tick(int at_ms) { expire_keys(decoder, KeyTime{at_ms}, keys); }
};

const Key escape{KeyKind::Char, 0x1B};
const Key left{KeyKind::Left, 0};

TEST(KeyDecoder, LoneEscapeIsTakenWithinFiftyMilliseconds) {
  Fed f;
  f.feed("", 1000);
  ASSERT_TRUE(escape_deadline(f.decoder).has_value());
  EXPECT_LE(escape_deadline(f.decoder)->count(), 1050);  // the promised upper bound
  f.tick(1049);
  EXPECT_TRUE(f.keys.empty()) << "an arrow key's sequence could still be on its way";
  f.tick(1050);
  EXPECT_EQ(f.keys, (std::vector<Key>{escape}));
  EXPECT_FALSE(escape_deadline(f.decoder).has_value());
}

TEST(KeyDecoder, SequenceTornAcrossReadsIsStillOneKey) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> reads;  // bytes and the time they came
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"ESC, then [D 30 ms later", {{"", 0}, {"[D", 30}}, {left}},
      {"ESC [, then D 49 ms later", {{"[", 0}, {"D", 49}}, {left}},
      {"each byte 40 ms after the last", {{"", 0}, {"[", 40}, {"1", 80}, {";5", 120}, {"D", 160}}, {left}},
      {"SS3 torn", {{"O", 0}, {"D", 20}}, {left}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Fed f;
    for (const auto& [bytes, at] : t.reads) {
      f.tick(at);  // the reader looks at the clock before each read
      f.feed(bytes, at);
    }
    f.tick(t.reads.back().second + 1000);
    EXPECT_EQ(f.keys, t.keys);
  }
}

TEST(KeyDecoder, SequenceLeftUnfinishedPastTheWaitIsDroppedWhole) {
  struct Case {
    const char* name;
    std::string head;
  };
  const Case cases[] = {
      {"CSI", "\x1b[1;"},
      {"OSC", "\x1b]11;rgb:00"},
      {"OSC torn inside its ST", "\x1b]11;rgb:0000/0000/0000\x1b"},
      {"DCS", "\x1bP1$r"},
      {"CSI past the cap", "\x1b[" + std::string(5000, '1')},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Fed f;
    f.feed(t.head, 0);
    f.tick(49);
    EXPECT_TRUE(f.keys.empty() || t.head.size() > longest_sequence);
    f.tick(50);
    EXPECT_EQ(f.keys, (std::vector<Key>{other}));
    f.feed("5D", 200);  // its tail, too late: typed keys now
    EXPECT_EQ(f.keys, (std::vector<Key>{other, ch('5'), ch('D')}));
  }
}

TEST(KeyDecoder, ResetForgetsAnOpenSequence) {
  Fed f;
  f.feed("[", 0);
  reset_keys(f.decoder);
  EXPECT_FALSE(escape_deadline(f.decoder).has_value());
  f.feed("D", 1);
  EXPECT_EQ(f.keys, (std::vector<Key>{Key{KeyKind::Char, 'D'}}));
}

}  // namespace
