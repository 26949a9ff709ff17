// Code page 437: every byte against the published table, and the bulk
// form a transcript uses.
#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
}  // namespace vhf
