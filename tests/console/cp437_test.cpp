// Code page 437: every byte against the published table, and the bulk
// form a transcript uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "console/cp437.h"
#include "cp437_table.h"

namespace vhf {
namespace {

TEST(Cp437, EveryByteShowsThePublishedCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    EXPECT_EQ(static_cast<std::uint32_t>(cp437_to_unicode(b)), static_cast<std::uint32_t>(published_cp437[b]))
        << "byte " << byte;
    std::string out = "x";  // appended after what is there
    append_cp437_utf8(out, b);
    std::string want = "x";
    want += utf8_of(published_cp437[b]);
    EXPECT_EQ(out, want) << "byte " << byte;
  }
}

// The bulk form copies eight plain bytes at a time: every byte at every
// place of a run around it must still come out as the byte-by-byte form.
TEST(Cp437, TextAsWholeEqualsByteByByte) {
  const std::string plain = "RANGE WITH 50% RELIABILITY IS";
  for (int b = 0; b < 256; ++b) {
    for (std::size_t at = 0; at <= 17; ++at) {
      std::string text = plain.substr(0, 17);
      text.insert(at, 1, static_cast<char>(b));
      std::string one_by_one = "x";
      for (char ch : text) append_cp437_utf8(one_by_one, static_cast<std::uint8_t>(ch));
      std::string whole = "x";
      append_cp437_utf8(whole, std::string_view(text));
      ASSERT_EQ(whole, one_by_one) << "byte " << b << " at " << at;
    }
  }
}

// The copy into a buffer stores whole words and whole table entries, and
// moves back over plain bytes: for runs of every length up to three words,
// with two bytes from each class (below 0x20, 0x20, 0x7E, 0x7F, the upper
// half) at every pair of places, it must give the byte-by-byte form and
// write nothing beyond the room it is promised, three bytes a byte and one
// more (the buffer is exactly that long, so that the address sanitizer
// sees any store past it).
TEST(Cp437, CopyIntoABufferEqualsByteByByte) {
  const std::string plain = "ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: ";
  const unsigned char others[] = {0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xCD, 0xFF};
  for (std::size_t length = 1; length <= 24; ++length) {
    for (std::size_t i = 0; i < length; ++i) {
      for (std::size_t j = i; j < length; ++j) {
        for (unsigned char a : others) {
          for (unsigned char b : others) {
            std::string text = plain.substr(0, length);
            text[i] = static_cast<char>(a);
            text[j] = static_cast<char>(b);
            std::string one_by_one;
            for (char ch : text) append_cp437_utf8(one_by_one, static_cast<std::uint8_t>(ch));
            const auto buffer = std::make_unique<char[]>(3 * length + 1);
            const char* const start = buffer.get();
            const char* const end = copy_cp437_utf8(text, buffer.get());
            ASSERT_EQ(std::string(start, end), one_by_one)
                << "length " << length << ", " << int{a} << " at " << i << ", " << int{b} << " at " << j;
          }
        }
      }
    }
  }
}

// Runs of characters that are not plain go through the table, eight at a
// time while all eight take three bytes: runs of box drawing of every
// length up to three words and more, with a two-byte form, a one-byte
// plain byte or another three-byte form at every place in them, between
// plain text, must give the byte-by-byte form within the promised room.
TEST(Cp437, RunsThatAreNotPlainEqualByteByByte) {
  const unsigned char others[] = {0x41, 0x80, 0xB6, 0x01, 0x7F, 0xC9};
  for (std::size_t length = 1; length <= 26; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (unsigned char other : others) {
        for (const std::string& around : {std::string(), std::string("AB"), std::string("RANGE WITH ")}) {
          std::string text = around + std::string(length, '\xCD') + around;
          text[around.size() + at] = static_cast<char>(other);
          std::string one_by_one;
          for (char ch : text) append_cp437_utf8(one_by_one, static_cast<std::uint8_t>(ch));
          const auto buffer = std::make_unique<char[]>(3 * text.size() + 1);
          const char* const start = buffer.get();
          const char* const end = copy_cp437_utf8(text, buffer.get());
          ASSERT_EQ(std::string(start, end), one_by_one)
              << "length " << length << ", " << int{other} << " at " << at << " after " << around.size();
        }
      }
    }
  }
}

}  // namespace
}  // namespace vhf
