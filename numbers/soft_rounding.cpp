/*
 * Takes Extended values apart into sign, 64-bit significand and power of two, and builds results
 * from up to 128 bits with a single rounding. Unpacking is exact; round_pack is where bits are
 * dropped, and it ends in signed_zero or signed_infinity when the magnitude is zero or the
 * exponent too large.
 */
#include "numbers/soft_rounding.h"

#include <algorithm>
#include <bit>

namespace vhf::soft {

Unpacked unpack(SoftExtended x) {
  const int field = x.sign_exponent & soft_exponent_all_ones;
  // A zero exponent field counts as 1, without the integer bit.
  const int exponent = (field == 0 ? 1 : field) - soft_exponent_bias - 63;
  return {sign_bit(x), x.significand, exponent};
}

Unpacked unpack_normalized(SoftExtended x) {
  Unpacked u = unpack(x);
  const int shift = std::countl_zero(u.significand);
  // The significand must not be zero: the count would be 64, and shifting a 64-bit value by 64 is
  // undefined.
  u.significand <<= shift;
  u.exponent -= shift;
  return u;
}

SoftExtended signed_zero(bool negative) {
  SoftExtended r;
  r.sign_exponent = negative ? 0x8000 : 0;
  return r;
}

SoftExtended signed_infinity(bool negative) {
  SoftExtended r;
  r.significand = soft_integer_bit;
  r.sign_exponent = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | soft_exponent_all_ones);
  return r;
}

SoftExtended default_nan() {
  SoftExtended r;
  r.significand = soft_integer_bit | soft_quiet_bit;
  r.sign_exponent = 0x8000 | soft_exponent_all_ones;
  return r;
}

SoftExtended nan_result(SoftExtended a, SoftExtended b) {
  SoftExtended r = a;
  if (!is_nan(a)) {
    r = b;
  } else if (is_nan(b)) {
    if (b.significand > a.significand || (b.significand == a.significand && !sign_bit(b))) r = b;
  }
  r.significand |= soft_quiet_bit;
  return r;
}

SoftExtended round_pack(bool negative, U128 magnitude, int last_place, bool sticky) {
  if (magnitude == 0) return signed_zero(negative);
  const auto high = static_cast<std::uint64_t>(magnitude >> 64);
  const int top = high != 0 ? 127 - std::countl_zero(high)
                            : 63 - std::countl_zero(static_cast<std::uint64_t>(magnitude));
  // The place of the result's last bit: 64 bits below its leading bit,
  // but never below the last place of the subnormals.
  int place = std::max(last_place + top - 63, smallest_last_place);
  // For magnitude 2^64 + 1 at last_place 0, top is 64, so place and drop are 1. The rest equals
  // half and kept, 2^63, is even: it stays without sticky and goes up with it.
  const int drop = place - last_place;
  U128 kept = 0;
  if (drop <= 0) {
    kept = magnitude << -drop;
  } else if (drop <= 128) {
    const U128 half = U128{1} << (drop - 1);
    const U128 rest = drop == 128 ? magnitude : magnitude & ((half << 1) - 1);
    // A 128-bit shift by 128 is undefined, hence the separate case.
    kept = drop == 128 ? 0 : magnitude >> drop;
    if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) ++kept;
  }
  // Beyond 128 dropped bits the value is below half the last place: zero.
  if (kept == (U128{1} << 64)) {
    // Rounding up carried out of 64 bits; kept is a power of two, so halving it is exact.
    kept >>= 1;
    ++place;
  }
  SoftExtended r;
  r.significand = static_cast<std::uint64_t>(kept);
  int field = 0;
  // A subnormal rounded up to 2^63 gets field 1 here, the smallest normal exponent.
  if ((r.significand & soft_integer_bit) != 0) {
    field = place + 63 + soft_exponent_bias;
    if (field >= soft_exponent_all_ones) return signed_infinity(negative);
  }
  r.sign_exponent = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field);
  return r;
}

}  // namespace vhf::soft
