// The software Extended against the x87 unit (on x86 machines) and against
// MPFR at 64 bits with the x87 exponent range (wherever MPFR is found),
// bit for bit, over random operands of every class.  Each test prints how
// many results differed out of how many.  VHF_SOFT_SAMPLES sets the
// number per operation (default 10^6; 10^8 for the long run described in
// docs/PORTABILITY.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "numbers/bit_cast.h"
#include "numbers/soft_extended.h"
#include "numbers/soft_log_tables.h"
#include "numbers/soft_logarithms.h"
#include "numbers/soft_rounding.h"

#ifdef VHF_HAVE_MPFR
#include <mpfr.h>
#endif

using vhf::SoftExtended;

namespace {

// The callers sit in the x86 and MPFR sections, so a build with neither leaves this unused. Text
// that does not start with a number reads as 0, and the loops then run no samples.
[[maybe_unused]] std::uint64_t samples() {
  const char* text = std::getenv("VHF_SOFT_SAMPLES");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 1000000;
}

// Four hex digits of sign and exponent, then sixteen of the significand: 1 reads
// 3fff:8000000000000000 and -2 reads c000:8000000000000000.
std::string bits_of(SoftExtended x) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04x:%016llx", x.sign_exponent, static_cast<unsigned long long>(x.significand));
  return buffer;
}

// Stricter than == for zeros and usable for NaNs: +0 and -0 differ here, and two NaNs agree when
// their payloads and signs do.
bool same_bits(SoftExtended a, SoftExtended b) {
  return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}

// Puts the raw fields together without checking or normalizing them. The field is the biased
// exponent and must lie in 0 to 0x7fff, or it would run into the sign bit; make(true, 0x3fff,
// soft_integer_bit) is -1. The caller sets the integer bit itself wherever the field is not 0.
SoftExtended make(bool negative, int field, std::uint64_t significand) {
  SoftExtended x;
  x.significand = significand;
  x.sign_exponent = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field);
  return x;
}

// SplitMix64, written out instead of taken from the standard library, whose distributions may give
// different numbers on each platform. The recorded fingerprints depend on this exact sequence, so
// a change to the generator, or to how many draws a helper makes, changes them.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = state += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // The range is 0 to n - 1, and n must not be 0.
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  // Both ends are included: between(-70, 70) picks one of 141 values.
  int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::uint64_t>(hi - lo + 1))); }
  bool percent(int p) { return below(100) < static_cast<std::uint64_t>(p); }
};

// Significands with long runs of zeros or ones below the integer bit are
// where rounding has ties and carries.
std::uint64_t significand_bits(Random& r) {
  // Two of the six outcomes fall to the default, so a third of the patterns are plain random bits.
  // The others give ones followed by zeros, small numbers, ones followed by random bits, and a
  // single bit with up to two low bits set. The integer bit may come out clear; callers set or
  // shift it as they need.
  switch (r.below(6)) {
    case 0: return ~std::uint64_t{0} << r.below(64);
    case 1: return r.next() >> r.below(64);
    case 2: return ~(r.next() >> r.below(64));
    case 3: {
      const std::uint64_t top = std::uint64_t{1} << r.below(64);
      return top | r.below(4);
    }
    default: return r.next();
  }
}

SoftExtended normal(Random& r, int lowest_field, int highest_field) {
  // Sign and exponent are drawn in statements of their own. Arguments of one call may be evaluated
  // in any order, and two draws inside the call to make could then give other operands, and other
  // fingerprints, under another compiler.
  const bool negative = r.percent(50);
  const int field = r.between(lowest_field, highest_field);
  return make(negative, field, significand_bits(r) | vhf::soft_integer_bit);
}

SoftExtended special(Random& r) {
  const bool negative = r.percent(50);
  switch (r.below(9)) {
    case 0: return make(negative, 0, 0);
    case 1: return make(negative, 0x7fff, vhf::soft_integer_bit);
    case 2: return make(negative, 0x7fff, vhf::soft_integer_bit | vhf::soft_quiet_bit | r.below(8));
    // The 1 + keeps the payload from being 0, which would make this an infinity.
    case 3: return make(negative, 0x7fff, vhf::soft_integer_bit | (1 + r.below(8)));  // signalling
    case 4: return make(negative, 0x7ffe, ~std::uint64_t{0});
    case 5: return make(negative, 1, vhf::soft_integer_bit);
    case 6: return make(negative, 0, 1 + r.below(3));
    case 7: return make(negative, 0, vhf::soft_integer_bit - 1);
    default: return make(negative, vhf::soft_exponent_bias, vhf::soft_integer_bit);
  }
}

// Draws again when the exponent field is all ones, which means infinity or NaN; about one pattern
// in 256 is thrown away. Zeros and subnormals pass.
SoftExtended finite_float(Random& r) {
  for (;;) {
    const auto bits = static_cast<std::uint32_t>(r.next());
    if ((bits >> 23 & 0xff) != 0xff) return SoftExtended{vhf::bit_cast<float>(bits)};
  }
}

SoftExtended finite_double(Random& r) {
  for (;;) {
    const std::uint64_t bits = r.next();
    if ((bits >> 52 & 0x7ff) != 0x7ff) return SoftExtended{vhf::bit_cast<double>(bits)};
  }
}

// One operand of any class: normal near 1 and anywhere, subnormal, near
// the top and the bottom of the normal range, widened binary32 and
// binary64, whole numbers, and the special values.
SoftExtended operand(Random& r) {
  const int bias = vhf::soft_exponent_bias;
  const int pick = static_cast<int>(r.below(100));
  if (pick < 30) return normal(r, bias - 70, bias + 70);
  if (pick < 45) return normal(r, 1, 0x7ffe);
  if (pick < 55) {
    const bool negative = r.percent(50);
    // The shift clears the integer bit, as a subnormal with field 0 needs. Small patterns can
    // shift down to 0, which gives a signed zero.
    return make(negative, 0, significand_bits(r) >> 1);
  }
  if (pick < 62) return normal(r, 0x7ffe - 70, 0x7ffe);
  if (pick < 70) return normal(r, 1, 70);
  if (pick < 78) return finite_float(r);
  if (pick < 86) return finite_double(r);
  // The shift carries the sign along, so whole numbers of every size up to 63 bits turn up with
  // both signs; a shift by 63 leaves 0 or -1.
  if (pick < 95) return SoftExtended{static_cast<std::int64_t>(r.next()) >> r.below(64)};
  return special(r);
}

// A second operand: unrelated, or close in exponent (cancellation, ties
// of addition), or about 64 places below (where the bits shifted out of
// the sum decide a tie), or the first one nudged or negated.
SoftExtended second_operand(Random& r, SoftExtended a) {
  // The mask drops the sign and leaves the biased exponent: 0 for zero and subnormals, 0x7fff for
  // infinities and NaNs. The cases below clamp or test it, so that a second operand built from it
  // is well formed.
  const int field = a.sign_exponent & 0x7fff;
  switch (r.below(5)) {
    case 0: {
      const int near = std::clamp(field + r.between(-70, 70), 1, 0x7ffe);
      return normal(r, near, near);
    }
    case 1: {
      const int below = std::clamp(field - r.between(60, 68), 1, 0x7ffe);
      SoftExtended b = normal(r, below, below);
      // With exponents 64 apart, the top bit of b is worth half of the last bit of a. A bare
      // integer bit is then an exact tie, and adding 1 to 3 in the lowest places lies just above
      // it, which the sum can tell only if it remembers the bits shifted out.
      if (r.percent(50)) b.significand = vhf::soft_integer_bit | r.below(4);
      return b;
    }
    case 2: {
      SoftExtended b = a;
      // Infinities and NaNs keep their significand, since flipping low bits would turn an infinity
      // into a NaN. For other values the two operands differ in the last four bits at most, so a
      // sum with opposite signs cancels nearly everything.
      if (field != 0x7fff) b.significand ^= r.below(16);
      if (field != 0) b.significand |= vhf::soft_integer_bit;
      if (r.percent(50)) b.sign_exponent ^= 0x8000;
      return b;
    }
    default: return operand(r);
  }
}

// Counts and shows the first few cases where the two sides differ.
struct Tally {
  const char* name;
  std::uint64_t count = 0;
  std::uint64_t differing = 0;

  // The description comes as a callable, so that its strings are built for the reported cases
  // alone and not for each of the millions of samples. After five reports further differences are
  // counted but no longer shown.
  void check(bool same, const std::function<std::string()>& what) {
    ++count;
    if (same) return;
    if (++differing <= 5) ADD_FAILURE() << name << ": " << what();
  }
  // The summary is printed when the tally goes out of scope, so a tally must be declared inside
  // the loop or block whose results it counts.
  ~Tally() { std::printf("[ soft ] %-14s %llu differing out of %llu\n", name, static_cast<unsigned long long>(differing), static_cast<unsigned long long>(count)); }
};

SoftExtended positive_argument(Random& r) {
  const int bias = vhf::soft_exponent_bias;
  switch (r.below(8)) {
    case 0: return vhf::absolute(normal(r, 1, 0x7ffe));
    // The shift makes the value subnormal, and the | 1 keeps it from being zero, where the
    // logarithm is infinite.
    case 1: return make(false, 0, (significand_bits(r) >> 1) | 1);
    case 2: return make(false, bias, vhf::soft_integer_bit | r.below(1 << 12));  // 1 + k 2^-63
    case 3: return make(false, bias - 1, ~r.below(1 << 12));                   // 1 - k 2^-64
    // Here and in the next case the distance from 1 is spread over many sizes. A shift of 9 leaves
    // up to 55 bits, so x stays below 1 + 2^-8, while a shift of 62 leaves 0 to 3 units in the
    // last place. Close to 1 the logarithm is close to 0, where absolute errors weigh most.
    case 4: return make(false, bias, vhf::soft_integer_bit | (r.next() >> r.between(9, 62)));
    case 5: return make(false, bias - 1, ~(r.next() >> r.between(10, 63)));
    case 6: return vhf::absolute(normal(r, bias - 1, bias));
    default: return SoftExtended{static_cast<std::uint64_t>(r.next() >> r.below(64)) | 1};
  }
}

// Covers exponents from far below 1 to past both ends of the range: 2^16384 overflows and 2^-16446
// rounds to 0. Many cases lie close to whole numbers, where 2^x comes close to a power of two.
SoftExtended power_argument(Random& r) {
  const int bias = vhf::soft_exponent_bias;
  switch (r.below(7)) {
    case 0: return normal(r, bias - 66, bias - 1);
    case 1: return normal(r, bias, bias + 14);
    case 2: {  // a whole number and a little
      const SoftExtended whole{r.between(-16446, 16384)};
      // The halved draw is at most 2^62 in size, so after scaling by 2^-63 it is at most 1/2, and
      // after scaling by 2^-120 at most 2^-58. The sum is rounded and may end up whole again.
      const SoftExtended little{static_cast<std::int64_t>(r.next()) >> 1};
      return whole + vhf::scaled(little, -r.between(63, 120));
    }
    case 3: {
      const SoftExtended whole{r.between(-16500, 16500)};
      return whole + vhf::scaled(SoftExtended{static_cast<std::int64_t>(r.next()) >> 1}, -63);
    }
    case 4: {  // subnormal results and below
      const SoftExtended whole{r.between(16382, 16450)};
      // The fraction lies between 0 and 1 and is added before the negation, so the exponents run
      // from -16382 down to about -16451. The results go from the lowest normal numbers through
      // the subnormals to 0.
      return -(whole + vhf::scaled(SoftExtended{r.next() >> 1}, -63));
    }
    case 5: {  // near overflow
      const SoftExtended whole{r.between(16380, 16383)};
      return whole + vhf::scaled(SoftExtended{r.next() >> 1}, -63);
    }
    default: {
      const SoftExtended whole{r.between(-20000, 20000)};
      return whole + vhf::scaled(SoftExtended{1}, -r.between(1, 8));
    }
  }
}

// FNV-1a over the bits of results.
struct Fingerprint {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // Bytes are taken by shifting, lowest first, and not from memory. A big-endian machine therefore
  // feeds them in the same order and reaches the same hash.
  void add(std::uint64_t bits, int bytes) {
    for (int b = 0; b < bytes; ++b) {
      hash ^= (bits >> (8 * b)) & 0xff;
      hash *= 0x100000001b3ULL;
    }
  }
  // Ten bytes for each value, significand first. Hashing the fields one by one keeps any padding
  // of the struct out of the hash.
  void add(SoftExtended x) {
    add(x.significand, 8);
    add(x.sign_exponent, 2);
  }
};

}  // namespace

// The same operations on the same operands give the same bits on every
// machine: the fingerprints of their results were taken on x86_64, where
// the tests below prove every one of them equal to the x87 unit's (or to
// MPFR's).  On aarch64 and s390x (big-endian) this is what proves the
// software type there.
TEST(SoftExtendedEverywhere, ResultsHaveTheFingerprintsTakenOnX86) {
  // A fixed count, independent of VHF_SOFT_SAMPLES: the hash runs over the whole sequence, so one
  // result more or less would change it.
  constexpr int n = 100000;
  const struct {
    const char* name;
    std::uint64_t expected;
    void (*run)(Random&, Fingerprint&);
  } cases[] = {
      {"+ - * /", 16588457030071051407ULL, [](Random& r, Fingerprint& f) {
         const SoftExtended a = operand(r);
         const SoftExtended b = second_operand(r, a);
         f.add(a + b);
         f.add(a - b);
         f.add(a * b);
         f.add(a / b);
         // Packs the three comparisons into one byte: 1 for less, 2 for equal, 4 for greater, and
         // 0 when a NaN makes the two unordered.
         f.add((a < b) | (a == b) << 1 | (a > b) << 2, 1);
       }},
      {"conversions", 5180688684024357916ULL, [](Random& r, Fingerprint& f) {
         const SoftExtended a = operand(r);
         f.add(vhf::bit_cast<std::uint32_t>(static_cast<float>(a)), 4);
         f.add(vhf::bit_cast<std::uint64_t>(static_cast<double>(a)), 8);
         f.add(vhf::floor_of(a));
         f.add(vhf::round_to_whole(a));
         // These draws take any bit pattern, infinities and NaNs included, which finite_float and
         // finite_double leave out.
         f.add(SoftExtended{vhf::bit_cast<float>(static_cast<std::uint32_t>(r.next()))});
         f.add(SoftExtended{vhf::bit_cast<double>(r.next())});
       }},
      {"ln log2", 12878353856816470252ULL, [](Random& r, Fingerprint& f) {
         const SoftExtended x = positive_argument(r);
         f.add(vhf::log_e(x));
         f.add(vhf::log_2(x));
       }},
      {"2^x", 14033086664466958474ULL, [](Random& r, Fingerprint& f) { f.add(vhf::exp_2(power_argument(r))); }},
  };
  for (const auto& c : cases) {
    // Each case starts from the same seed, so its fingerprint does not depend on the cases before
    // it, and one can be added or taken out without touching the others.
    Random r{0x5eed0009};
    Fingerprint f;
    for (int i = 0; i < n; ++i) c.run(r, f);
    EXPECT_EQ(f.hash, c.expected) << c.name;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// hardware and software below copy ten bytes in the x87 layout. If long double were set to another
// format by a build option, those copies and the comparison would mean nothing.
static_assert(LDBL_MANT_DIG == 64, "the hardware reference is the x87 format");

namespace {

// The x87 format keeps the significand in the first eight bytes and the sign with the exponent in
// the next two; the rest of a long double is padding. Copying the fields instead of converting the
// value carries NaN payloads and signed zeros over unchanged.
long double hardware(SoftExtended x) {
  long double h = 0;
  std::memcpy(&h, &x.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&h) + 8, &x.sign_exponent, 2);
  return h;
}

SoftExtended software(long double h) {
  SoftExtended x;
  std::memcpy(&x.significand, &h, 8);
  std::memcpy(&x.sign_exponent, reinterpret_cast<const char*>(&h) + 8, 2);
  return x;
}

// The reference computations go through function pointers, so that the
// compiler cannot fold them into anything but one x87 instruction each.
using Binary = long double (*)(long double, long double);
long double hw_add(long double a, long double b) { return a + b; }
long double hw_subtract(long double a, long double b) { return a - b; }
long double hw_multiply(long double a, long double b) { return a * b; }
long double hw_divide(long double a, long double b) { return a / b; }

struct BinaryCase {
  const char* name;
  Binary hw;
  SoftExtended (*sw)(SoftExtended, SoftExtended);
};

}  // namespace

TEST(SoftExtendedAgainstX87, ArithmeticGivesTheSameBits) {
  const BinaryCase cases[] = {
      {"add", hw_add, [](SoftExtended a, SoftExtended b) { return a + b; }},
      {"subtract", hw_subtract, [](SoftExtended a, SoftExtended b) { return a - b; }},
      {"multiply", hw_multiply, [](SoftExtended a, SoftExtended b) { return a * b; }},
      {"divide", hw_divide, [](SoftExtended a, SoftExtended b) { return a / b; }},
  };
  const std::uint64_t n = samples();
  for (const BinaryCase& c : cases) {
    // Reseeding gives the four operations the same operands. Bits are compared, not values, so the
    // sign of a zero and the payload of a NaN must match the hardware too.
    Random r{0x5eed0001};
    Tally tally{c.name};
    for (std::uint64_t i = 0; i < n; ++i) {
      const SoftExtended a = operand(r);
      const SoftExtended b = second_operand(r, a);
      const SoftExtended want = software(c.hw(hardware(a), hardware(b)));
      const SoftExtended got = c.sw(a, b);
      tally.check(same_bits(got, want), [&] { return bits_of(a) + " " + bits_of(b) + " gave " + bits_of(got) + ", x87 " + bits_of(want); });
    }
  }
}

TEST(SoftExtendedAgainstX87, ComparisonsAgree) {
  Random r{0x5eed0002};
  Tally tally{"compare"};
  for (std::uint64_t i = 0, n = samples(); i < n; ++i) {
    const SoftExtended a = operand(r);
    const SoftExtended b = second_operand(r, a);
    const long double x = hardware(a);
    // Random pairs are seldom equal, so one in ten compares a value with itself. If that value is
    // a NaN, the answer must still be unordered.
    const long double y = r.percent(10) ? x : hardware(b);
    const SoftExtended bb = software(y);
    // One bit for each operator, so that a single number shows which one disagrees: less gives 2 +
    // 4 + 8 = 14, equal 1 + 8 + 32 = 41, greater 2 + 16 + 32 = 50, and unordered just 2, from !=.
    const int want = (x == y) | (x != y) << 1 | (x < y) << 2 | (x <= y) << 3 | (x > y) << 4 | (x >= y) << 5;
    const int got = (a == bb) | (a != bb) << 1 | (a < bb) << 2 | (a <= bb) << 3 | (a > bb) << 4 | (a >= bb) << 5;
    tally.check(got == want, [&] { return bits_of(a) + " " + bits_of(bb) + " gave " + std::to_string(got) + ", x87 " + std::to_string(want); });
  }
}

TEST(SoftExtendedAgainstX87, ConversionsGiveTheSameBits) {
  const std::uint64_t n = samples();
  {
    Random r{0x5eed0003};
    Tally from_float{"from binary32"}, from_double{"from binary64"}, from_int{"from int64"}, from_unsigned{"from uint64"};
    for (std::uint64_t i = 0; i < n; ++i) {
      const auto f = vhf::bit_cast<float>(static_cast<std::uint32_t>(r.next()));
      // The argument of software is a long double, so passing f makes the hardware widen it; that
      // conversion is the reference.
      from_float.check(same_bits(SoftExtended{f}, software(f)), [&] { return std::to_string(vhf::bit_cast<std::uint32_t>(f)); });
      const auto d = vhf::bit_cast<double>(r.next());
      from_double.check(same_bits(SoftExtended{d}, software(d)), [&] { return std::to_string(vhf::bit_cast<std::uint64_t>(d)); });
      const auto k = static_cast<std::int64_t>(r.next()) >> r.below(64);
      from_int.check(same_bits(SoftExtended{k}, software(static_cast<long double>(k))), [&] { return std::to_string(k); });
      const std::uint64_t u = r.next() >> r.below(64);
      from_unsigned.check(same_bits(SoftExtended{u}, software(static_cast<long double>(u))), [&] { return std::to_string(u); });
    }
  }
  Random r{0x5eed0004};
  Tally to_float{"to binary32"}, to_double{"to binary64"}, to_int{"to int64"}, to_unsigned{"to uint64"};
  for (std::uint64_t i = 0; i < n; ++i) {
    // Around the binary32 and binary64 ranges as well as anywhere.
    SoftExtended x = operand(r);
    // Binary32 reaches from 2^-149 to just under 2^128. These exponents run past both ends, so the
    // samples meet rounding into subnormals, underflow to 0 and overflow.
    if (r.percent(30)) x = normal(r, vhf::soft_exponent_bias - 160, vhf::soft_exponent_bias + 130);
    // The same for the low end of binary64, whose normal numbers stop at 2^-1022 and whose
    // smallest subnormal is 2^-1074. It may replace the value chosen on the line above.
    if (r.percent(15)) x = normal(r, vhf::soft_exponent_bias - 1080, vhf::soft_exponent_bias - 1010);
    const long double h = hardware(x);
    const auto f = static_cast<float>(x);
    const auto hf = static_cast<float>(h);
    to_float.check(vhf::bit_cast<std::uint32_t>(f) == vhf::bit_cast<std::uint32_t>(hf), [&] { return bits_of(x); });
    const auto d = static_cast<double>(x);
    const auto hd = static_cast<double>(h);
    to_double.check(vhf::bit_cast<std::uint64_t>(d) == vhf::bit_cast<std::uint64_t>(hd), [&] { return bits_of(x); });
    // Converting a value that does not fit the integer type is undefined in C++, so the hardware
    // gives no reference there. NaNs and infinities are left out for the same reason.
    if (std::isfinite(h) && std::fabs(h) < 0x1p63L)
      to_int.check(static_cast<std::int64_t>(x) == static_cast<std::int64_t>(h), [&] { return bits_of(x); });
    // Conversion cuts the fraction off, so values above -1 are still defined for an unsigned type:
    // -0.5 becomes 0.
    if (std::isfinite(h) && h > -1 && h < 0x1p64L)
      to_unsigned.check(static_cast<std::uint64_t>(x) == static_cast<std::uint64_t>(h), [&] { return bits_of(x); });
  }
}

TEST(SoftExtendedAgainstX87, WholeNumbersAndScalingGiveTheSameBits) {
  Random r{0x5eed0005};
  Tally floor{"floor"}, trunc{"trunc"}, nearest{"nearbyint"}, scale{"ldexp"}, exponent{"ilogb"}, next{"nextafter"};
  for (std::uint64_t i = 0, n = samples(); i < n; ++i) {
    SoftExtended x = operand(r);
    // Values with a fraction: around 1 to 2^64, and halves for the ties.
    if (r.percent(40)) x = normal(r, vhf::soft_exponent_bias - 2, vhf::soft_exponent_bias + 65);
    // Halving a whole number gives an exact tie whenever it is odd: 5 becomes 2.5, which rounds to
    // the even 2, and 7 becomes 3.5, which rounds to 4.
    if (r.percent(10)) x = vhf::scaled(SoftExtended{static_cast<std::int64_t>(r.next()) >> r.below(64)}, -1);
    const long double h = hardware(x);
    floor.check(same_bits(vhf::floor_of(x), software(std::floor(h))), [&] { return bits_of(x); });
    trunc.check(same_bits(vhf::truncated(x), software(std::trunc(h))), [&] { return bits_of(x); });
    nearest.check(same_bits(vhf::round_to_whole(x), software(std::nearbyint(h))), [&] { return bits_of(x); });
    // The second draw shrinks the first by up to 14 places, which mixes shifts that leave the
    // range altogether with small ones of a few places.
    const int k = r.between(-17000, 17000) >> r.below(15);
    scale.check(same_bits(vhf::scaled(x, k), software(std::ldexp(h, k))), [&] { return bits_of(x) + " " + std::to_string(k); });
    // The operands include zeros, infinities and NaNs, so exponent_of must also return what the
    // platform's ilogb returns for those.
    exponent.check(vhf::exponent_of(x) == std::ilogb(h), [&] { return bits_of(x); });
    const SoftExtended y = second_operand(r, x);
    next.check(same_bits(vhf::next_after(x, y), software(std::nextafter(h, hardware(y)))), [&] { return bits_of(x) + " " + bits_of(y); });
  }
}

#endif  // x86

// ------------------------------------------------------------------ MPFR

#ifdef VHF_HAVE_MPFR
namespace {

// MPFR numbers of 64 bits with the x87 exponent range: results are then
// rounded exactly as an x87 result would be, subnormals included.
struct Mpfr {
  // An mpfr_t owns its digits, so copying is deleted below; two copies would free the same memory
  // twice.
  mpfr_t v;
  explicit Mpfr(mpfr_prec_t precision = 64) { mpfr_init2(v, precision); }
  ~Mpfr() { mpfr_clear(v); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
};

// MPFR counts exponents for a significand between 1/2 and 1, so an emin of -16444 makes 2^-16445
// the smallest number, as on the x87, and an emax of 16384 keeps results below 2^16384. The range
// is a setting of the library, not of a number, so an object of this type must live as long as
// reference is in use. Its end sets the widest range, not the one found before.
struct X87Range {
  X87Range() {
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
  }
  ~X87Range() {
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
  }
};

// The value is the significand times 2^exponent. A target of 64 bits or more takes it exactly, so
// the rounding mode has no effect. The argument must be finite, as the results of both argument
// generators are.
void set(Mpfr& m, SoftExtended x) {
  const vhf::soft::Unpacked u = vhf::soft::unpack(x);
  mpfr_set_ui_2exp(m.v, u.significand, u.exponent, MPFR_RNDN);
  if (u.negative) mpfr_neg(m.v, m.v, MPFR_RNDN);
}

SoftExtended get(const Mpfr& m) {
  if (mpfr_nan_p(m.v)) return std::numeric_limits<SoftExtended>::quiet_NaN();
  if (mpfr_inf_p(m.v)) return mpfr_signbit(m.v) ? -std::numeric_limits<SoftExtended>::infinity() : std::numeric_limits<SoftExtended>::infinity();
  if (mpfr_zero_p(m.v)) return mpfr_signbit(m.v) ? -SoftExtended{} : SoftExtended{};
  mpz_t z;
  mpz_init(z);
  // Splits the number into a whole z and a power of two. At 64 bits of precision z fits the 64-bit
  // significand: 1 comes out as 2^63 with exponent -63. A subnormal result has zeros in its low
  // places by then, so scaling it back loses nothing.
  const long exponent = mpfr_get_z_2exp(z, m.v);
  const bool negative = mpz_sgn(z) < 0;
  mpz_abs(z, z);
  const auto significand = static_cast<std::uint64_t>(mpz_get_ui(z));
  mpz_clear(z);
  const SoftExtended magnitude = vhf::scaled(SoftExtended{significand}, static_cast<int>(exponent));
  return negative ? -magnitude : magnitude;
}

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

SoftExtended reference(MpfrFunction f, SoftExtended x) {
  Mpfr a, r;
  set(a, x);
  // The return value t tells whether rounding to 64 bits went up, down or not at all.
  // mpfr_subnormalize needs it to round a subnormal to its fewer bits as if straight from the
  // exact value; without it such results would be rounded twice.
  int t = f(r.v, a.v, MPFR_RNDN);
  t = mpfr_check_range(r.v, t, MPFR_RNDN);
  mpfr_subnormalize(r.v, t, MPFR_RNDN);
  return get(r);
}

// The arguments both paths take: results that are not exact and not
// settled by the special cases in front of them.
bool regular_argument(SoftExtended x, bool power) {
  if (power) {
    // Leaves out whole exponents, whose powers are exact, exponents below 2^-65 in size, whose
    // power rounds to 1, and exponents from which the result is infinite or 0 whatever the
    // fraction.
    return !(vhf::floor_of(x) == x) && !(vhf::absolute(x) < vhf::scaled(SoftExtended{1}, -65)) && x < 16384 &&
           !(x < -16446);
  }
  // A significand with just the integer bit set is a power of two, whose log2 is a whole number.
  // Those arguments are left out for ln as well.
  return x > 0 && vhf::is_finite(x) && !(x == 1) && vhf::soft::unpack_normalized(x).significand != vhf::soft_integer_bit;
}


// The value is magnitude times 2^place. The 128 bits go in as two halves, high times 2^64 plus
// low, because the mpz calls take an unsigned long. The target needs at least 128 bits of
// precision to hold them unrounded.
void set_wide(Mpfr& m, vhf::soft::U128 magnitude, int place, bool negative) {
  mpz_t z;
  mpz_init(z);
  mpz_set_ui(z, static_cast<unsigned long>(magnitude >> 64));
  mpz_mul_2exp(z, z, 64);
  mpz_add_ui(z, z, static_cast<unsigned long>(static_cast<std::uint64_t>(magnitude)));
  mpfr_set_z_2exp(m.v, z, place, MPFR_RNDN);
  mpz_clear(z);
  if (negative) mpfr_neg(m.v, m.v, MPFR_RNDN);
}

struct UnaryCase {
  const char* name;
  // Test names may hold letters, digits and underscores, so "2^x" needs this second name.
  const char* test_name;
  MpfrFunction mpfr;
  SoftExtended (*soft)(SoftExtended);
  // Empty when the quick path cannot decide the rounding; the careful path then has to.
  std::optional<SoftExtended> (*quick)(SoftExtended);
  SoftExtended (*argument)(Random&);
};

// How a case is named in the test list.
[[maybe_unused]] void PrintTo(const UnaryCase& c, std::ostream* out) { *out << c.name; }

const UnaryCase transcendental_cases[] = {
    {"ln", "ln", mpfr_log, vhf::log_e, vhf::soft::quick_log_e, positive_argument},
    {"log2", "log2", mpfr_log2, vhf::log_2, vhf::soft::quick_log_2, positive_argument},
    {"2^x", "exp2", mpfr_exp2, vhf::exp_2, vhf::soft::quick_exp_2, power_argument},
};

}  // namespace

// One test for each function, so that each stays well within the time a
// test may take.
class SoftExtendedCorrectRounding : public ::testing::TestWithParam<UnaryCase> {};

TEST_P(SoftExtendedCorrectRounding, AgainstMpfr) {
  const X87Range range;
  {
    const UnaryCase& c = GetParam();
    Random r{0x5eed0006};
    Tally tally{c.name};
    std::uint64_t regular = 0;
    std::uint64_t undecided = 0;
    for (std::uint64_t i = 0, n = samples(); i < n; ++i) {
      const SoftExtended x = c.argument(r);
      const SoftExtended want = reference(c.mpfr, x);
      const SoftExtended got = c.soft(x);
      tally.check(same_bits(got, want), [&] { return bits_of(x) + " gave " + bits_of(got) + ", MPFR " + bits_of(want); });
      // The generator tells which function is under test: power_argument belongs to 2^x, the other
      // one to both logarithms.
      if (regular_argument(x, c.argument == power_argument)) {
        ++regular;
        // The quick path runs once more just to be counted. Its answer needs no comparison here,
        // since the result of the complete function was already checked above.
        if (!c.quick(x)) ++undecided;
      }
    }
    std::printf("[ soft ] %-14s the quick path left %llu of %llu open to the careful one\n", c.name,
                static_cast<unsigned long long>(undecided), static_cast<unsigned long long>(regular));
  }
}

INSTANTIATE_TEST_SUITE_P(LogarithmsAndPowersOfTwo, SoftExtendedCorrectRounding, ::testing::ValuesIn(transcendental_cases),
                         [](const ::testing::TestParamInfo<UnaryCase>& info) {
                           return std::string(info.param.test_name);
                         });

// The careful path decides what the quick one leaves open: for random
// arguments too rarely for the test above to see it, for ln(1 + k 2^-63)
// with a small k always.  Here it is checked on its own, on arguments where
// its result is not exact.
TEST(SoftExtendedAgainstMpfr, CarefulPathIsCorrectlyRoundedOnItsOwn) {
  const X87Range range;
  const struct {
    const char* name;
    MpfrFunction mpfr;
    SoftExtended (*careful)(SoftExtended);
    SoftExtended (*argument)(Random&);
  } cases[] = {
      {"careful ln", mpfr_log, vhf::soft::careful_log_e, positive_argument},
      {"careful log2", mpfr_log2, vhf::soft::careful_log_2, positive_argument},
      {"careful 2^x", mpfr_exp2, vhf::soft::careful_exp_2, power_argument},
  };
  for (const auto& c : cases) {
    Random r{0x5eed0007};
    Tally tally{c.name};
    // The default of 10^6 samples gives 5000 draws for each function. Draws that are not regular
    // are skipped without a replacement, so fewer are checked.
    for (std::uint64_t i = 0, n = samples() / 200; i < n; ++i) {
      const SoftExtended x = c.argument(r);
      if (!regular_argument(x, c.argument == power_argument)) continue;
      const SoftExtended want = reference(c.mpfr, x);
      tally.check(same_bits(c.careful(x), want), [&] { return bits_of(x) + " MPFR " + bits_of(want); });
    }
  }
}

// What makes the quick path's results right is its error bound: every
// approximation must lie within its stated error of the exact value.  A
// bound that were too small would misround only now and then, out of
// sight of the test above; here the distance itself is measured.
TEST(SoftExtendedAgainstMpfr, QuickPathStaysWithinItsErrorBound) {
  const struct {
    const char* name;
    int (*mpfr)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
    vhf::soft::Approximation (*quick)(SoftExtended);
    SoftExtended (*argument)(Random&);
  } cases[] = {
      {"ln", mpfr_log, vhf::soft::quick_log_e_approximation, positive_argument},
      {"log2", mpfr_log2, vhf::soft::quick_log_2_approximation, positive_argument},
      {"2^x", mpfr_exp2, vhf::soft::quick_exp_2_approximation, power_argument},
  };
  for (const auto& c : cases) {
    Random r{0x5eed0008};
    // The argument needs 64 bits to be held exactly. The other numbers have 400, so that MPFR's
    // own rounding is far too small to matter beside a 128-bit approximation.
    Mpfr x(64), exact(400), approximation(400), distance(400);
    double worst = 0;
    std::uint64_t outside = 0;
    std::uint64_t n = 0;
    for (std::uint64_t i = 0, total = samples() / 4; i < total; ++i) {
      const SoftExtended a = c.argument(r);
      if (!regular_argument(a, c.argument == power_argument)) continue;
      ++n;
      set(x, a);
      c.mpfr(exact.v, x.v, MPFR_RNDN);
      const vhf::soft::Approximation q = c.quick(a);
      set_wide(approximation, q.magnitude, q.place, q.negative);
      mpfr_sub(distance.v, approximation.v, exact.v, MPFR_RNDN);
      mpfr_abs(distance.v, distance.v, MPFR_RNDN);
      // Dividing by 2^place turns the distance into units of the last place of the magnitude, the
      // unit in which the error is stated. A distance of 3 units under a bound of 8 counts as
      // 0.375 of the bound.
      mpfr_mul_2si(distance.v, distance.v, -q.place, MPFR_RNDN);  // in units of the approximation
      // Rounded up, so that the conversion to double never makes the distance look smaller than it
      // is. A distance equal to the bound already counts as outside.
      const double units = mpfr_get_d(distance.v, MPFR_RNDU);
      worst = std::max(worst, units / static_cast<double>(q.error));
      if (units >= static_cast<double>(q.error) && ++outside <= 5) ADD_FAILURE() << c.name << " " << bits_of(a) << ": " << units << " units";
    }
    std::printf("[ soft ] %-14s error within %.3f of its bound, %llu outside, over %llu arguments\n", c.name, worst,
                static_cast<unsigned long long>(outside), static_cast<unsigned long long>(n));
  }
}

TEST(SoftExtendedAgainstMpfr, QuickPathTablesAreTheNearestFixedPointValues) {
  // An entry is a 128-bit two's complement number with 112 fraction bits, split into two halves: 1
  // has the high half 2^48, and -1 has the high half 0xffff000000000000, both with a low half of
  // 0. For negative entries 2^128 is subtracted from the unsigned reading.
  const auto as_mpfr = [](const vhf::soft::Fixed112& e, Mpfr& m) {
    mpz_t z;
    mpz_init(z);
    mpz_set_ui(z, e.high);
    mpz_mul_2exp(z, z, 64);
    mpz_add_ui(z, z, e.low);
    if ((e.high >> 63) != 0) {  // two's complement
      mpz_t wrap;
      mpz_init(wrap);
      mpz_ui_pow_ui(wrap, 2, 128);
      mpz_sub(z, z, wrap);
      mpz_clear(wrap);
    }
    mpfr_set_z_2exp(m.v, z, -112, MPFR_RNDN);
    mpz_clear(z);
  };
  // The nearest multiple of 2^-112 to v: v * 2^112 rounded to a whole.
  const auto nearest = [](Mpfr& v) {
    mpfr_mul_2si(v.v, v.v, 112, MPFR_RNDN);
    mpfr_rint(v.v, v.v, MPFR_RNDN);
    mpfr_mul_2si(v.v, v.v, -112, MPFR_RNDN);
  };
  Mpfr table(300), exact(300);
  for (int j = vhf::soft::first_reciprocal_index; j <= vhf::soft::last_reciprocal_index; ++j) {
    // Entry j must hold -ln(reciprocal_of(j) / 4096). The table starts at first_reciprocal_index,
    // which is why that is subtracted from j in the lookup.
    mpfr_set_ui(exact.v, vhf::soft::reciprocal_of(j), MPFR_RNDN);
    mpfr_div_ui(exact.v, exact.v, 4096, MPFR_RNDN);
    mpfr_log(exact.v, exact.v, MPFR_RNDN);
    mpfr_neg(exact.v, exact.v, MPFR_RNDN);
    nearest(exact);
    as_mpfr(vhf::soft::log_of_reciprocal[j - vhf::soft::first_reciprocal_index], table);
    EXPECT_TRUE(mpfr_equal_p(table.v, exact.v)) << "log_of_reciprocal j = " << j;
  }
  // The 257 entries hold 2^(k/256) for k from -128 to 128, that is from 2^(-1/2) to 2^(1/2); k = 0
  // sits at index 128.
  for (int k = -128; k <= 128; ++k) {
    mpfr_set_si(exact.v, k, MPFR_RNDN);
    mpfr_div_ui(exact.v, exact.v, 256, MPFR_RNDN);
    mpfr_exp2(exact.v, exact.v, MPFR_RNDN);
    nearest(exact);
    as_mpfr(vhf::soft::two_to_the_step[k + 128], table);
    EXPECT_TRUE(mpfr_equal_p(table.v, exact.v)) << "two_to_the_step k = " << k;
  }
  // Despite its name, mpfr_const_log2 gives the natural logarithm of 2, so its inverse is the
  // factor that turns ln into log2.
  mpfr_const_log2(exact.v, MPFR_RNDN);
  mpfr_ui_div(exact.v, 1, exact.v, MPFR_RNDN);
  nearest(exact);
  as_mpfr(vhf::soft::inverse_ln2, table);
  EXPECT_TRUE(mpfr_equal_p(table.v, exact.v)) << "inverse_ln2";
  // ln 2 is cut after 176 fraction bits, the first 112 in one constant.
  mpfr_const_log2(exact.v, MPFR_RNDN);
  as_mpfr(vhf::soft::ln2, table);
  Mpfr below(300);
  // The second constant continues the first with 64 more bits, hence 112 + 64 = 176 places. The
  // sum fits into 300 bits without rounding.
  mpfr_set_ui_2exp(below.v, vhf::soft::ln2_below, -176, MPFR_RNDN);
  mpfr_add(table.v, table.v, below.v, MPFR_RNDN);
  mpfr_sub(exact.v, exact.v, table.v, MPFR_RNDN);
  mpfr_abs(exact.v, exact.v, MPFR_RNDN);
  // From here on below holds the bound, one unit in the last of the 176 places. A value that was
  // cut, not rounded, may be off by up to that much, so equality with a nearest value cannot be
  // asked for as it is for the tables above.
  mpfr_set_ui_2exp(below.v, 1, -176, MPFR_RNDN);
  EXPECT_LT(mpfr_cmp(exact.v, below.v), 0) << "ln2";
}
#endif  // VHF_HAVE_MPFR

// Exact results, the ends of the ranges and the special values.
TEST(SoftExtendedLogarithms, SpecialArgumentsAndExactResults) {
  using L = std::numeric_limits<SoftExtended>;
  const SoftExtended inf = L::infinity();
  // Comparing bits also fixes the sign of zero: ln 1 and 2^-infinity must give +0. For exponents
  // of 2^-66 in size the power differs from 1 by about 0.69 * 2^-66, less than half a unit in the
  // last place on either side, so it rounds to 1.
  const struct {
    SoftExtended got, want;
  } cases[] = {
      {vhf::log_e(1), SoftExtended{}},
      {vhf::log_e(0), -inf},
      {vhf::log_e(-SoftExtended{}), -inf},
      {vhf::log_e(inf), inf},
      {vhf::log_2(1), SoftExtended{}},
      {vhf::log_2(vhf::scaled(SoftExtended{1}, -16445)), SoftExtended{-16445}},
      {vhf::log_2(vhf::scaled(SoftExtended{1}, 16383)), SoftExtended{16383}},
      {vhf::log_2(SoftExtended{1024}), SoftExtended{10}},
      {vhf::exp_2(0), SoftExtended{1}},
      {vhf::exp_2(-SoftExtended{}), SoftExtended{1}},
      {vhf::exp_2(10), SoftExtended{1024}},
      {vhf::exp_2(-16445), L::denorm_min()},
      {vhf::exp_2(-16446), SoftExtended{}},  // half the smallest subnormal: the tie goes to 0
      {vhf::exp_2(16384), inf},
      {vhf::exp_2(-inf), SoftExtended{}},
      {vhf::exp_2(inf), inf},
      {vhf::exp_2(vhf::scaled(SoftExtended{1}, -66)), SoftExtended{1}},
      {vhf::exp_2(-vhf::scaled(SoftExtended{1}, -66)), SoftExtended{1}},
  };
  for (const auto& c : cases) EXPECT_TRUE(same_bits(c.got, c.want)) << bits_of(c.got) << " != " << bits_of(c.want);
  // For arguments outside the domain, being a NaN is enough; its sign and payload are left open.
  EXPECT_TRUE(vhf::is_nan(vhf::log_e(-1)));
  EXPECT_TRUE(vhf::is_nan(vhf::log_2(-inf)));
  EXPECT_TRUE(vhf::is_nan(vhf::exp_2(L::quiet_NaN())));
}
