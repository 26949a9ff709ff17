// The x87 80-bit extended format in software, for machines whose long
// double is something else (binary128 on aarch64 and s390x, binary64 on
// Apple arm64 and MSVC).  Every operation gives the bits the x87 unit
// gives at its default 64-bit precision: + - * /, the conversions, floor
// and compare exactly, NaNs included; the logarithms and 2^x are correctly
// rounded (soft_logarithms.h).
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>

#include "numbers/bit_cast.h"

namespace vhf {

struct SoftExtended {
  // Stored as the x87 unit stores it: a 64-bit significand whose top bit is
  // the integer bit (clear only for zero and subnormals), and a sign bit
  // above a 15-bit exponent biased by 16383 (0 for zero and subnormals,
  // 32767 for infinities and NaNs).
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;

  constexpr SoftExtended() = default;
  template <std::integral T>
  constexpr SoftExtended(T n);  // exact: every 64-bit integer fits
  constexpr SoftExtended(double d);  // exact widening
  constexpr SoftExtended(float f) : SoftExtended(static_cast<double>(f)) {}
  // A long double is some other format here, or the x87 one that this type
  // stands in for: either way not a value to take over unseen.
  SoftExtended(long double) = delete;

  // To binary32 and binary64 rounded to nearest, ties to even; to an
  // integer type cut toward zero (defined where the value fits, as for
  // the built-in types).
  explicit operator float() const;
  explicit operator double() const;
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  explicit operator T() const;

  SoftExtended& operator+=(SoftExtended b);
  SoftExtended& operator-=(SoftExtended b);
  SoftExtended& operator*=(SoftExtended b);
  SoftExtended& operator/=(SoftExtended b);
};

inline constexpr int soft_exponent_bias = 16383;
inline constexpr std::uint16_t soft_exponent_all_ones = 0x7fff;
inline constexpr std::uint64_t soft_integer_bit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t soft_quiet_bit = std::uint64_t{1} << 62;

// value = significand * 2^exponent exactly, for a significand whose top
// set bit lands in the normal range.
constexpr SoftExtended soft_from_normalized(bool negative, std::uint64_t significand, int exponent) {
  const int shift = std::countl_zero(significand);
  SoftExtended r;
  r.significand = significand << shift;
  r.sign_exponent = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent - shift + 63 + soft_exponent_bias));
  return r;
}

template <std::integral T>
constexpr SoftExtended::SoftExtended(T n) {
  if (n == 0) return;
  if constexpr (std::is_signed_v<T>) {
    const bool negative = n < 0;
    const auto magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    *this = soft_from_normalized(negative, magnitude, 0);
  } else {
    *this = soft_from_normalized(false, static_cast<std::uint64_t>(n), 0);
  }
}

// A binary64 NaN keeps its payload below the quiet bit, which is set: the
// x87 unit quiets a signalling NaN when it loads it.
constexpr SoftExtended::SoftExtended(double d) {
  const auto bits = vhf::bit_cast<std::uint64_t>(d);
  const bool negative = (bits >> 63) != 0;
  const auto exponent_field = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent_field == 0x7ff) {
    significand = soft_integer_bit | (fraction << 11) | (fraction != 0 ? soft_quiet_bit : 0);
    sign_exponent = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | soft_exponent_all_ones);
  } else if (exponent_field == 0) {
    if (fraction == 0) {
      sign_exponent = negative ? 0x8000 : 0;
    } else {
      *this = soft_from_normalized(negative, fraction, -1074);
    }
  } else {
    *this = soft_from_normalized(negative, fraction | (std::uint64_t{1} << 52), exponent_field - 1075);
  }
}

// Cut toward zero.  A NaN, an infinity or a value outside the type gives
// the x87 unit's "integer indefinite", the most negative 64-bit integer.
std::int64_t soft_to_int64(SoftExtended x);
std::uint64_t soft_to_uint64(SoftExtended x);

template <std::integral T>
  requires(!std::same_as<T, bool>)
SoftExtended::operator T() const {
  if constexpr (std::is_signed_v<T>)
    return static_cast<T>(soft_to_int64(*this));
  else
    return static_cast<T>(soft_to_uint64(*this));
}

SoftExtended operator+(SoftExtended a, SoftExtended b);
SoftExtended operator-(SoftExtended a, SoftExtended b);
SoftExtended operator*(SoftExtended a, SoftExtended b);
SoftExtended operator/(SoftExtended a, SoftExtended b);
constexpr SoftExtended operator-(SoftExtended a) {
  a.sign_exponent ^= 0x8000;
  return a;
}
constexpr SoftExtended operator+(SoftExtended a) { return a; }

// Exact comparison: -0 equals +0, a NaN is unordered with everything.
bool operator==(SoftExtended a, SoftExtended b);
std::partial_ordering operator<=>(SoftExtended a, SoftExtended b);

constexpr bool is_nan(SoftExtended x) {
  return (x.sign_exponent & soft_exponent_all_ones) == soft_exponent_all_ones && x.significand != soft_integer_bit;
}
constexpr bool is_infinite(SoftExtended x) {
  return (x.sign_exponent & soft_exponent_all_ones) == soft_exponent_all_ones && x.significand == soft_integer_bit;
}
constexpr bool is_finite(SoftExtended x) {
  return (x.sign_exponent & soft_exponent_all_ones) != soft_exponent_all_ones;
}
constexpr bool sign_bit(SoftExtended x) { return (x.sign_exponent & 0x8000) != 0; }
constexpr SoftExtended absolute(SoftExtended x) {
  x.sign_exponent &= soft_exponent_all_ones;
  return x;
}

// Largest whole number not above x.
SoftExtended floor_of(SoftExtended x);
// x cut toward zero to a whole number.
SoftExtended truncated(SoftExtended x);
// The nearest whole number, ties to even.
SoftExtended round_to_whole(SoftExtended x);
// x * 2^n, rounded as any result is (only a subnormal result rounds).
SoftExtended scaled(SoftExtended x, int n);
// The power of two of x's leading bit, as ilogb counts it.
int exponent_of(SoftExtended x);
// The neighbour of x in the direction of toward (toward itself if equal).
SoftExtended next_after(SoftExtended x, SoftExtended toward);

}  // namespace vhf

template <>
class std::numeric_limits<vhf::SoftExtended> {
 public:
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static constexpr bool has_signaling_NaN = true;
  static constexpr std::float_round_style round_style = std::round_to_nearest;
  static constexpr int radix = 2;
  static constexpr int digits = 64;
  static constexpr int digits10 = 18;
  static constexpr int max_digits10 = 21;
  static constexpr int min_exponent = -16381;
  static constexpr int min_exponent10 = -4931;
  static constexpr int max_exponent = 16384;
  static constexpr int max_exponent10 = 4932;

  static constexpr vhf::SoftExtended make(std::uint16_t sign_exponent, std::uint64_t significand) {
    vhf::SoftExtended r;
    r.significand = significand;
    r.sign_exponent = sign_exponent;
    return r;
  }
  static constexpr vhf::SoftExtended min() { return make(1, vhf::soft_integer_bit); }
  static constexpr vhf::SoftExtended max() { return make(0x7ffe, ~std::uint64_t{0}); }
  static constexpr vhf::SoftExtended lowest() { return make(0xfffe, ~std::uint64_t{0}); }
  static constexpr vhf::SoftExtended epsilon() { return make(vhf::soft_exponent_bias - 63, vhf::soft_integer_bit); }
  static constexpr vhf::SoftExtended round_error() { return make(vhf::soft_exponent_bias - 1, vhf::soft_integer_bit); }
  static constexpr vhf::SoftExtended denorm_min() { return make(0, 1); }
  static constexpr vhf::SoftExtended infinity() { return make(vhf::soft_exponent_all_ones, vhf::soft_integer_bit); }
  static constexpr vhf::SoftExtended quiet_NaN() {
    return make(vhf::soft_exponent_all_ones, vhf::soft_integer_bit | vhf::soft_quiet_bit);
  }
  static constexpr vhf::SoftExtended signaling_NaN() {
    return make(vhf::soft_exponent_all_ones, vhf::soft_integer_bit | (vhf::soft_quiet_bit >> 1));
  }
};
