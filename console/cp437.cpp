#include "console/cp437.h"

#include <array>
#include <bit>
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
static_assert(sizeof(Utf8) == 4);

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

constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t top_bits = 0x8080808080808080;

// The bytes of `w` outside 0x20 to 0x7E, those that are not their own
// UTF-8, each marked by its top bit: below 0x20 borrows into it, 0x7F
// carries into it, 0x80 and above have it.  A byte that is not plain is
// always marked; a borrow or carry can mark a plain byte falsely, but only
// one more significant than a byte that is not plain.
std::uint64_t not_plain(std::uint64_t w) { return ((w - 0x20 * ones) | w | (w + ones)) & top_bits; }

// How many bytes of a word loaded from memory surely come before the
// first that is not plain: on a little-endian machine exactly, the first
// mark in memory order being the least significant; on a big-endian one
// no more than that.
int plain_lead(std::uint64_t marks) {
  const int bits = std::endian::native == std::endian::little ? std::countr_zero(marks) : std::countl_zero(marks);
  return bits / 8;
}

bool is_plain(char c) { return static_cast<unsigned char>(c) - 0x20U < 0x5FU; }

// The whole table entry is copied in one piece whatever the form's length
// (its size byte too, which the next character or the end leaves behind),
// and the end moved on by that length.
char* copy_one(char byte, char* at) {
  const Utf8& u = utf8_table[static_cast<std::uint8_t>(byte)];
  std::memcpy(at, &u, sizeof u);
  return at + u.size;
}

std::uint64_t load(const char* from) {
  std::uint64_t w;
  std::memcpy(&w, from, 8);
  return w;
}

void store(char* at, std::uint64_t w) { std::memcpy(at, &w, 8); }

// Eight bytes whose forms all take three bytes, as the box-drawing
// characters' do, are copied to places known in advance, none waiting for
// the length of the one before; false, and nothing copied, otherwise.  The
// lengths are 1, 2 and 3, so they are all 3 exactly when their bits all
// are.
bool copied_eight_of_three(const char* from, char* at) {
  const Utf8* u[8];
  unsigned lengths = 3;
  for (int k = 0; k < 8; ++k) {
    u[k] = &utf8_table[static_cast<std::uint8_t>(from[k])];
    lengths &= u[k]->size;
  }
  if (lengths != 3) return false;
  for (int k = 0; k < 8; ++k) std::memcpy(at + 3 * k, u[k], sizeof(Utf8));
  return true;
}

// A run of eight bytes or more, copied as words, the last one overlapping
// the one before; true when every byte was plain, and the copy is done.
bool copied_plain(std::string_view bytes, char* at) {
  const char* const from = bytes.data();
  const std::size_t n = bytes.size();
  std::uint64_t marks = 0;
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const std::uint64_t w = load(from + k);
    store(at + k, w);
    marks |= not_plain(w);
  }
  if (k < n) {
    const std::uint64_t w = load(from + n - 8);
    store(at + n - 8, w);
    marks |= not_plain(w);
  }
  return marks == 0;
}

// Any run: eight bytes at a time while they are plain; where a word holds
// a byte that is not, the end moves on only past the plain bytes before
// it, and that byte and any that are not plain after it go through the
// table, eight at a time while their forms all take three bytes.
char* copy_mixed(std::string_view bytes, char* at) {
  const char* from = bytes.data();
  const char* const end = from + bytes.size();
  while (end - from >= 8) {
    const std::uint64_t w = load(from);
    store(at, w);
    const std::uint64_t marks = not_plain(w);
    if (marks == 0) {
      at += 8;
      from += 8;
      continue;
    }
    const int lead = plain_lead(marks);
    at += lead;
    from += lead;
    for (; end - from >= 8 && copied_eight_of_three(from, at); from += 8) at += 24;
    if (from == end) break;
    // One byte at least goes through the table, so that the loop moves on
    // even where a big-endian machine's first mark named a plain byte.
    do at = copy_one(*from++, at);
    while (from < end && !is_plain(*from));
  }
  if (from == end) return at;
  // Fewer than eight left: the last eight bytes of a longer run, if all
  // plain, are stored over the plain ones already copied.
  if (bytes.size() >= 8) {
    const std::uint64_t w = load(end - 8);
    if (not_plain(w) == 0) {
      store(at - (from - (end - 8)), w);
      return at + (end - from);
    }
  }
  while (from < end) at = copy_one(*from++, at);
  return at;
}

}  // namespace

// Nearly every run a transcript is given is plain throughout: it is copied
// with one test at its end rather than one per word, and copied again the
// careful way only when that test fails.
char* copy_cp437_utf8(std::string_view bytes, char* at) {
  if (bytes.size() >= 8 && copied_plain(bytes, at)) return at + bytes.size();
  return copy_mixed(bytes, at);
}

void append_cp437_utf8(std::string& out, std::string_view bytes) {
  // Room for the longest form first, then cut back to what was written.
  const std::size_t start = out.size();
  out.resize(start + 3 * bytes.size() + 1);
  char* const end = copy_cp437_utf8(bytes, out.data() + start);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace vhf
