// Text as UTF-8: the mending a JSON reader sees, and messages that cannot
// steer the terminal they reach.
#include <gtest/gtest.h>

#include <string>

#include "console/utf8_text.h"

using namespace vhf;
using namespace std::string_literals;

TEST(Utf8Text, AMessageShowsWhatATerminalWouldActOnEscaped) {
  const struct {
    std::string given, shown;
  } cases[] = {
      {"unknown column 'site'", "unknown column 'site'"},
      {"x\x1b]2;pwned\x07", "x\\e]2;pwned\\a"},  // sets a window title, as given
      {"\x1b[2J\x1b[H", "\\e[2J\\e[H"},
      {"a\\b", "a\\\\b"},
      {"\x7f", "\\x7f"},
      {"\x01\x1f", "\\x01\\x1f"},
      {"a\0b"s, "a\\x00b"},  // would end the C string of the message
      {"\t\n\r\b\v\f", "\\t\\n\\r\\b\\v\\f"},
      {"_H\xf6he", "_H\\xf6he"},  // Latin-1
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa1", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa1"},
      {"\xc2\xa0", "\xc2\xa0"},        // a no-break space is text
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},  // U+009B, CSI to a terminal that takes C1
      {"\xc2\x80", "\\xc2\\x80"},
      {"\xe2\x82", "\\xe2\\x82"},          // cut
      {"\xc0\xaf", "\\xc0\\xaf"},          // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\x80", "\\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_text(c.given), c.shown) << c.shown;
}

TEST(Utf8Text, BytesThatAreNotUtf8MendToTheReplacementCharacter) {
  EXPECT_EQ(mended_utf8("_H\xf6he"), "_H\xef\xbf\xbdhe");
  EXPECT_EQ(mended_utf8("_H\xe4he"), "_H\xef\xbf\xbdhe");
  EXPECT_EQ(mended_utf8("\xe2\x82"), "\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(mended_utf8("caf\xc3\xa9\x1b"), "caf\xc3\xa9\x1b");  // control bytes are JSON's to escape
  EXPECT_EQ(mended_utf8("a\0b"s), "a\0b"s);
}

namespace {

// The bytes a message's escapes stand for.
std::string unescaped(const std::string& shown) {
  std::string bytes;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '\\') {
      bytes += shown[i];
      continue;
    }
    const char e = shown[++i];
    const std::string_view letters = "abtnvfre\\";
    const char values[] = {'\a', '\b', '\t', '\n', '\v', '\f', '\r', '\x1b', '\\'};
    if (e == 'x') {
      bytes += static_cast<char>(std::stoi(shown.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += values[letters.find(e)];
    }
  }
  return bytes;
}

// Nothing a terminal acts on: no byte below 0x20, no DEL, well-formed
// UTF-8 without the C1 controls.
bool inert(const std::string& shown) {
  for (std::size_t i = 0; i < shown.size();) {
    const auto byte = static_cast<unsigned char>(shown[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (byte < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = utf8_sequence(shown, i);
    if (length == 0 || (byte == 0xC2 && static_cast<unsigned char>(shown[i + 1]) < 0xA0)) return false;
    i += length;
  }
  return true;
}

}  // namespace

// Every string of one or two bytes, and random longer ones drawn mostly
// from the bytes that matter: the message is inert and says exactly which
// bytes it quotes.
TEST(Utf8Text, AMessageIsInertAndTellsItsBytesExactly) {
  const auto check = [](const std::string& given) {
    const std::string shown = message_text(given);
    ASSERT_TRUE(inert(shown)) << shown;
    ASSERT_EQ(unescaped(shown), given) << shown;
  };
  for (int a = 0; a < 256; ++a) {
    check(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) check({static_cast<char>(a), static_cast<char>(b)});
  }
  const unsigned char pool[] = {0x00, 0x1B, 0x07, '\\', 'x', '[', 0x7F, 0x80, 0x9B, 0xBF, 0xC2, 0xC3, 0xE0,
                                0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xA0, 0x82, 0x90, 0xFF};
  unsigned seed = 12345;
  for (int n = 0; n < 100000; ++n) {
    std::string given;
    for (int k = 0, length = n % 9; k < length; ++k) {
      seed = seed * 1103515245 + 12345;
      given += static_cast<char>(pool[(seed >> 16) % sizeof pool]);
    }
    check(given);
  }
}
