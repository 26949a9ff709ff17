// Arithmetic, comparison and conversions of the software Extended.  Each
// operation forms its result exactly, or exactly enough to know on which
// side of a rounding boundary it lies, and rounds once (soft_rounding.h).
#include "numbers/soft_extended.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "numbers/bit_cast.h"
#include "numbers/soft_rounding.h"

namespace vhf {

using soft::U128;

namespace {

int exponent_field(SoftExtended x) { return x.sign_exponent & soft_exponent_all_ones; }

// a + b, b's sign flipped first when subtracting (not a NaN's: a NaN
// operand comes through as it is).
SoftExtended add(SoftExtended a, SoftExtended b, bool subtract) {
  if (is_nan(a) || is_nan(b)) return soft::nan_result(a, b);
  if (subtract) b = -b;
  if (is_infinite(a)) return is_infinite(b) && sign_bit(a) != sign_bit(b) ? soft::default_nan() : a;
  if (is_infinite(b)) return b;
  if (soft::is_zero(a)) return soft::is_zero(b) ? soft::signed_zero(sign_bit(a) && sign_bit(b)) : b;
  if (soft::is_zero(b)) return a;
  soft::Unpacked x = soft::unpack(a);
  soft::Unpacked y = soft::unpack(b);
  if (x.exponent < y.exponent) std::swap(x, y);
  // 63 guard bits under the larger operand; what the shift pushes out of
  // the smaller one survives as the sticky flag.  Only an operand more
  // than 63 places below loses bits, and then no cancellation is deep
  // enough to bring them near the result's last place.
  const int distance = x.exponent - y.exponent;
  const U128 big = U128{x.significand} << 63;
  const U128 small_full = U128{y.significand} << 63;
  const U128 small = distance >= 128 ? 0 : small_full >> distance;
  const bool sticky = distance >= 128 ? true : (small << distance) != small_full;
  const int last_place = x.exponent - 63;
  if (x.negative == y.negative) return soft::round_pack(x.negative, big + small, last_place, sticky);
  if (big == small && !sticky) return soft::signed_zero(false);
  if (big > small) {
    // big - (small + a fraction) = (big - small - 1) + (1 - that fraction)
    return soft::round_pack(x.negative, big - small - (sticky ? 1 : 0), last_place, sticky);
  }
  return soft::round_pack(y.negative, small - big, last_place, false);
}

// Orders magnitudes of canonical encodings: exponent field, then
// significand.
U128 magnitude_key(SoftExtended x) { return U128{static_cast<std::uint64_t>(exponent_field(x))} << 64 | x.significand; }

// Rounds a finite Extended to an IEEE interchange format of `precision`
// significant bits; returns its bit pattern.
struct InterchangeFormat {
  int precision;
  int bias;
  int exponent_bits;
};

std::uint64_t to_interchange(SoftExtended x, InterchangeFormat f) {
  const int fraction_bits = f.precision - 1;
  const std::uint64_t sign = std::uint64_t{sign_bit(x)} << (fraction_bits + f.exponent_bits);
  const std::uint64_t all_ones = (std::uint64_t{1} << f.exponent_bits) - 1;
  const std::uint64_t infinity = sign | all_ones << fraction_bits;
  if (is_nan(x)) {
    // The payload's top bits, quiet.
    const std::uint64_t payload = (x.significand << 1) >> (64 - fraction_bits);
    return infinity | payload | std::uint64_t{1} << (fraction_bits - 1);
  }
  if (is_infinite(x)) return infinity;
  if (soft::is_zero(x)) return sign;
  const soft::Unpacked u = soft::unpack_normalized(x);
  const int leading = u.exponent + 63;
  const int smallest_place = 1 - f.bias - fraction_bits;
  const int place = std::max(leading - fraction_bits, smallest_place);
  const int drop = place - u.exponent;  // at least 11 here
  std::uint64_t kept = 0;
  if (drop <= 64) {
    const U128 half = U128{1} << (drop - 1);
    const U128 rest = U128{u.significand} & ((half << 1) - 1);
    kept = drop == 64 ? 0 : u.significand >> drop;
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  }
  // kept may have carried into one more bit: a normal number's next
  // binade, or a subnormal becoming the smallest normal.  Both come out of
  // the bit pattern below as they should.
  const int leading_after = place + fraction_bits + (kept >> f.precision != 0 ? 1 : 0);
  const bool normal = kept >> fraction_bits != 0;
  if (normal && leading_after > f.bias) return infinity;
  if (kept >> f.precision != 0) kept >>= 1;
  const std::uint64_t field = normal ? static_cast<std::uint64_t>(leading_after + f.bias) : 0;
  return sign | field << fraction_bits | (kept & ((std::uint64_t{1} << fraction_bits) - 1));
}

constexpr InterchangeFormat binary32{24, 127, 8};
constexpr InterchangeFormat binary64{53, 1023, 11};

// The whole number nearest x toward zero, and whether anything was cut.
struct Cut {
  SoftExtended whole;
  bool inexact = false;
};

Cut cut_toward_zero(SoftExtended x) {
  const int power = exponent_field(x) - soft_exponent_bias;  // of the integer bit
  if (!is_finite(x) || soft::is_zero(x) || power >= 63) return {x, false};
  if (power < 0) return {soft::signed_zero(sign_bit(x)), true};
  const std::uint64_t fraction_mask = (std::uint64_t{1} << (63 - power)) - 1;
  SoftExtended whole = x;
  whole.significand &= ~fraction_mask;
  return {whole, (x.significand & fraction_mask) != 0};
}

}  // namespace

SoftExtended operator+(SoftExtended a, SoftExtended b) { return add(a, b, false); }
SoftExtended operator-(SoftExtended a, SoftExtended b) { return add(a, b, true); }

SoftExtended operator*(SoftExtended a, SoftExtended b) {
  if (is_nan(a) || is_nan(b)) return soft::nan_result(a, b);
  const bool negative = sign_bit(a) != sign_bit(b);
  if (is_infinite(a) || is_infinite(b)) {
    if (soft::is_zero(a) || soft::is_zero(b)) return soft::default_nan();
    return soft::signed_infinity(negative);
  }
  if (soft::is_zero(a) || soft::is_zero(b)) return soft::signed_zero(negative);
  const soft::Unpacked x = soft::unpack(a);
  const soft::Unpacked y = soft::unpack(b);
  return soft::round_pack(negative, U128{x.significand} * y.significand, x.exponent + y.exponent, false);
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
  if (is_nan(a) || is_nan(b)) return soft::nan_result(a, b);
  const bool negative = sign_bit(a) != sign_bit(b);
  if (is_infinite(a)) return is_infinite(b) ? soft::default_nan() : soft::signed_infinity(negative);
  if (is_infinite(b)) return soft::signed_zero(negative);
  if (soft::is_zero(b)) return soft::is_zero(a) ? soft::default_nan() : soft::signed_infinity(negative);
  if (soft::is_zero(a)) return soft::signed_zero(negative);
  const soft::Unpacked x = soft::unpack_normalized(a);
  const soft::Unpacked y = soft::unpack_normalized(b);
  // Two 64-bit quotient digits, the first one exactly 64 bits long; the
  // last remainder tells whether anything is left below them.
  const int shift = x.significand >= y.significand ? 63 : 64;
  const U128 first = (U128{x.significand} << shift);
  const U128 first_digit = first / y.significand;
  const U128 second = (first % y.significand) << 64;
  const U128 second_digit = second / y.significand;
  const bool sticky = second % y.significand != 0;
  return soft::round_pack(negative, first_digit << 64 | second_digit, x.exponent - y.exponent - shift - 64, sticky);
}

SoftExtended& SoftExtended::operator+=(SoftExtended b) { return *this = *this + b; }
SoftExtended& SoftExtended::operator-=(SoftExtended b) { return *this = *this - b; }
SoftExtended& SoftExtended::operator*=(SoftExtended b) { return *this = *this * b; }
SoftExtended& SoftExtended::operator/=(SoftExtended b) { return *this = *this / b; }

bool operator==(SoftExtended a, SoftExtended b) { return (a <=> b) == 0; }

std::partial_ordering operator<=>(SoftExtended a, SoftExtended b) {
  if (is_nan(a) || is_nan(b)) return std::partial_ordering::unordered;
  const bool a_zero = soft::is_zero(a);
  const bool b_zero = soft::is_zero(b);
  if (a_zero && b_zero) return std::partial_ordering::equivalent;
  const bool a_negative = sign_bit(a) && !a_zero;
  const bool b_negative = sign_bit(b) && !b_zero;
  if (a_negative != b_negative) return a_negative ? std::partial_ordering::less : std::partial_ordering::greater;
  const U128 ka = magnitude_key(a);
  const U128 kb = magnitude_key(b);
  if (ka == kb) return std::partial_ordering::equivalent;
  return (ka < kb) != a_negative ? std::partial_ordering::less : std::partial_ordering::greater;
}

// Every store goes through here: the common case of a result in the normal
// binary32 range takes the short way.
SoftExtended::operator float() const {
  const int power = exponent_field(*this) - soft_exponent_bias;
  if (power >= -126 && power <= 127) {
    std::uint64_t kept = significand >> 40;
    const std::uint64_t rest = significand & ((std::uint64_t{1} << 40) - 1);
    constexpr std::uint64_t half = std::uint64_t{1} << 39;
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    // A carry into bit 24 moves the exponent up through the bit pattern.
    const std::uint64_t bits = (std::uint64_t{sign_bit(*this)} << 31) +
                               (static_cast<std::uint64_t>(power + 126) << 23) + kept;
    if ((bits & 0x7fffffff) >= 0x7f800000) return sign_bit(*this) ? -HUGE_VALF : HUGE_VALF;
    return vhf::bit_cast<float>(static_cast<std::uint32_t>(bits));
  }
  return vhf::bit_cast<float>(static_cast<std::uint32_t>(to_interchange(*this, binary32)));
}

SoftExtended::operator double() const { return vhf::bit_cast<double>(to_interchange(*this, binary64)); }

std::int64_t soft_to_int64(SoftExtended x) {
  constexpr std::int64_t indefinite = INT64_MIN;
  if (!is_finite(x)) return indefinite;
  const int power = exponent_field(x) - soft_exponent_bias;
  if (soft::is_zero(x) || power < 0) return 0;
  if (power >= 63) return sign_bit(x) && power == 63 && x.significand == soft_integer_bit ? INT64_MIN : indefinite;
  const auto magnitude = static_cast<std::int64_t>(x.significand >> (63 - power));
  return sign_bit(x) ? -magnitude : magnitude;
}

std::uint64_t soft_to_uint64(SoftExtended x) {
  if (!is_finite(x) || sign_bit(x)) return static_cast<std::uint64_t>(soft_to_int64(x));
  const int power = exponent_field(x) - soft_exponent_bias;
  if (soft::is_zero(x) || power < 0) return 0;
  if (power > 63) return static_cast<std::uint64_t>(INT64_MIN);
  return x.significand >> (63 - power);
}

SoftExtended floor_of(SoftExtended x) {
  if (is_nan(x)) return soft::nan_result(x, x);
  const Cut cut = cut_toward_zero(x);
  if (!cut.inexact || !sign_bit(x)) return cut.whole;
  return cut.whole - 1;
}

SoftExtended truncated(SoftExtended x) {
  if (is_nan(x)) return soft::nan_result(x, x);
  return cut_toward_zero(x).whole;
}

SoftExtended round_to_whole(SoftExtended x) {
  if (is_nan(x)) return soft::nan_result(x, x);
  const Cut cut = cut_toward_zero(x);
  if (!cut.inexact) return cut.whole;
  // |x - whole| is exact (both lie in one binade or x is below 1).
  const SoftExtended rest = absolute(x - cut.whole);
  const SoftExtended half = 0.5;
  const SoftExtended away = sign_bit(x) ? cut.whole - 1 : cut.whole + 1;
  if (rest > half) return away;
  if (rest < half) return cut.whole;
  return truncated(scaled(cut.whole, -1)) == scaled(cut.whole, -1) ? cut.whole : away;
}

SoftExtended scaled(SoftExtended x, int n) {
  if (is_nan(x)) return soft::nan_result(x, x);
  if (!is_finite(x) || soft::is_zero(x)) return x;
  const soft::Unpacked u = soft::unpack(x);
  // Beyond these limits the result is infinite or zero anyway.
  constexpr int limit = 40000;
  n = n > limit ? limit : n < -limit ? -limit : n;
  return soft::round_pack(u.negative, u.significand, u.exponent + n, false);
}

int exponent_of(SoftExtended x) {
  if (is_nan(x)) return FP_ILOGBNAN;
  if (is_infinite(x)) return INT_MAX;
  if (soft::is_zero(x)) return FP_ILOGB0;
  const soft::Unpacked u = soft::unpack_normalized(x);
  return u.exponent + 63;
}

SoftExtended next_after(SoftExtended x, SoftExtended toward) {
  if (is_nan(x) || is_nan(toward)) return soft::nan_result(x, toward);
  if (x == toward) return toward;
  if (soft::is_zero(x)) {
    SoftExtended r = std::numeric_limits<SoftExtended>::denorm_min();
    return toward < 0 ? -r : r;
  }
  // Away from zero when moving up from a positive value or down from a
  // negative one.  The integer bit stays set for every normal exponent: a
  // carry out of the significand or a borrow below 2^63 moves the
  // exponent instead, and the largest subnormal's neighbour is the
  // smallest normal.
  const bool away = (x < toward) != sign_bit(x);
  int field = exponent_field(x);
  std::uint64_t significand = x.significand;
  if (away) {
    if (significand == ~std::uint64_t{0}) {
      ++field;
      significand = soft_integer_bit;
    } else if (++significand == soft_integer_bit && field == 0) {
      field = 1;
    }
  } else if (field >= 1 && significand == soft_integer_bit) {
    --field;
    significand = field == 0 ? soft_integer_bit - 1 : ~std::uint64_t{0};
  } else {
    --significand;
  }
  SoftExtended r;
  r.significand = significand;
  r.sign_exponent = static_cast<std::uint16_t>((sign_bit(x) ? 0x8000 : 0) | field);
  return r;
}

}  // namespace vhf
