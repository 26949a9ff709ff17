#include "console/cp437.h"

#include <array>
#include <cstring>

namespace vhf {
namespace {

// The published table: the graphic forms of 0x00 to 0x1F, then 0x7F and
// the upper half.  0x00 shows as a blank, 0xFF as a no-break space.
constexpr char16_t low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr char16_t high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Every byte's UTF-8 form, ready to copy: a transcript and a terminal
// translate each character they write.
struct Utf8 {
  char bytes[3];
  std::uint8_t size;
};

constexpr Utf8 encode(char32_t u) {
  if (u < 0x80) return {{static_cast<char>(u), 0, 0}, 1};
  if (u < 0x800)
    return {{static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F)), 0}, 2};
  return {{static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
           static_cast<char>(0x80 | (u & 0x3F))},
          3};
}

constexpr char32_t code_point(std::uint8_t byte) {
  if (byte < 0x20) return low[byte];
  if (byte == 0x7F) return 0x2302;
  if (byte < 0x80) return byte;
  return high[byte - 0x80];
}

constexpr std::array<Utf8, 256> make_table() {
  std::array<Utf8, 256> t{};
  for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = encode(code_point(static_cast<std::uint8_t>(b)));
  return t;
}

constexpr std::array<Utf8, 256> utf8_table = make_table();

}  // namespace

char32_t cp437_to_unicode(std::uint8_t byte) { return code_point(byte); }

std::string_view cp437_utf8(std::uint8_t byte) {
  const Utf8& u = utf8_table[byte];
  return {u.bytes, u.size};
}

namespace {

// True when none of the eight bytes of `w` lies outside 0x20 to 0x7E, the
// bytes that are their own UTF-8.  May say false for some that are all
// inside (a borrow between bytes), never true for one that is not.
bool all_plain(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t high = 0x8080808080808080;
  // Below 0x20 borrows into the top bit; 0x7F carries into it; 0x80 and
  // above have it.
  return ((w - 0x20 * ones) | w | (w + ones)) & high ? false : true;
}

}  // namespace

void append_cp437_utf8(std::string& out, std::string_view bytes) {
  // Room for the longest form first.  Plain ASCII, nearly all a transcript
  // holds, is copied eight bytes at a time; any other character's three
  // bytes are copied whatever its length, and the end moved on by that.
  const std::size_t start = out.size();
  out.resize(start + 3 * bytes.size());
  char* at = out.data() + start;
  const char* from = bytes.data();
  const char* const end = from + bytes.size();
  while (from < end) {
    std::uint64_t w;
    if (end - from >= 8 && (std::memcpy(&w, from, 8), all_plain(w))) {
      std::memcpy(at, from, 8);
      at += 8;
      from += 8;
      continue;
    }
    const Utf8& u = utf8_table[static_cast<std::uint8_t>(*from++)];
    std::memcpy(at, u.bytes, 3);
    at += u.size;
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

}  // namespace vhf
