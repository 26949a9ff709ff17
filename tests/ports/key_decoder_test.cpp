#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ports/key_decoder.h"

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
  Fed f;
  f.feed("[1;", 0);
  f.tick(50);
  ASSERT_EQ(f.keys.size(), 1u);
  EXPECT_EQ(f.keys[0].kind, KeyKind::Other);
  f.feed("5D", 200);  // its tail, too late: typed keys now
  EXPECT_EQ(f.keys.size(), 3u);
  EXPECT_EQ(f.keys[1], (Key{KeyKind::Char, '5'}));
  EXPECT_EQ(f.keys[2], (Key{KeyKind::Char, 'D'}));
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
