// Code page 437: every byte against the published table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/cp437.h"
#include "cp437_table.h"

namespace vhf {
namespace {

// The shortest UTF-8 form of a code point below 0x10000.
std::string utf8_of(char32_t u) {
  if (u < 0x80) return std::string(1, static_cast<char>(u));
  if (u < 0x800) return {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))};
  return {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
          static_cast<char>(0x80 | (u & 0x3F))};
}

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

}  // namespace
}  // namespace vhf
