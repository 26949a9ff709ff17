// The shortest digits of a Single come from Ryu (Ulf Adams, "Ryū: fast
// float-to-string conversion", PLDI 2018): the interval of decimals that
// read back as the value, scaled by a power of ten through a 64-bit
// approximation of the power of five precise enough for every Single,
// then digits taken off while the interval still holds a shorter decimal.
// Three decimals of a binary64 value are exact integer arithmetic.
#include "numbers/decimal_chars.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "numbers/bit_cast.h"

namespace vhf {

namespace {

__extension__ typedef unsigned __int128 U128;

// ceil(log2(5^e)), 1 for e = 0; exact for 0 <= e <= 3528.
constexpr int pow5_bits(int e) { return static_cast<int>((static_cast<std::uint32_t>(e) * 1217359u) >> 19) + 1; }
// floor(log10(2^e)) for 0 <= e <= 1650, and floor(log10(5^e)) for 0 <= e <= 2620.
constexpr int log10_pow2(int e) { return static_cast<int>((static_cast<std::uint32_t>(e) * 78913u) >> 18); }
constexpr int log10_pow5(int e) { return static_cast<int>((static_cast<std::uint32_t>(e) * 732923u) >> 20); }

constexpr int pow5_inv_bitcount = 59;
constexpr int pow5_bitcount = 61;

constexpr U128 pow5(int e) {
  U128 p = 1;
  for (int k = 0; k < e; ++k) p *= 5;
  return p;
}

constexpr std::uint32_t pow10(int e) {
  std::uint32_t p = 1;
  for (int k = 0; k < e; ++k) p *= 10;
  return p;
}

// 2^(pow5_bits(q) - 1 + 59) / 5^q, rounded up, for the values at or above
// 1 (a Single's binary exponent 0 and up).
constexpr auto pow5_inv_split = [] {
  std::array<std::uint64_t, 31> table{};
  for (int q = 0; q < static_cast<int>(table.size()); ++q) {
    const int shift = pow5_bits(q) - 1 + pow5_inv_bitcount;
    // 2^128 itself does not fit; 5^q never divides it, so the quotient of
    // 2^128 - 1 is the same.
    const U128 numerator = shift == 128 ? ~U128{0} : U128{1} << shift;
    table[q] = static_cast<std::uint64_t>(numerator / pow5(q)) + 1;
  }
  return table;
}();

// 5^i scaled to its top 61 bits, rounded down, for the values below 1.
constexpr auto pow5_split = [] {
  std::array<std::uint64_t, 48> table{};
  for (int i = 0; i < static_cast<int>(table.size()); ++i) {
    const int shift = pow5_bits(i) - pow5_bitcount;
    table[i] = static_cast<std::uint64_t>(shift >= 0 ? pow5(i) >> shift : pow5(i) << -shift);
  }
  return table;
}();

// (m * factor) >> shift for shift > 32, in 64-bit products.
std::uint32_t mul_shift(std::uint32_t m, std::uint64_t factor, int shift) {
  const std::uint64_t low = static_cast<std::uint64_t>(m) * static_cast<std::uint32_t>(factor);
  const std::uint64_t high = static_cast<std::uint64_t>(m) * static_cast<std::uint32_t>(factor >> 32);
  return static_cast<std::uint32_t>(((low >> 32) + high) >> (shift - 32));
}

bool multiple_of_pow5(std::uint32_t value, int p) {
  int count = 0;
  while (value % 5 == 0) {
    value /= 5;
    ++count;
  }
  return count >= p;
}

bool multiple_of_pow2(std::uint32_t value, int p) { return (value & ((std::uint32_t{1} << p) - 1)) == 0; }

struct Decimal {
  std::uint32_t digits;
  int exponent;  // the value is digits * 10^exponent
};

// The shortest decimal in the interval of a positive finite Single, the
// nearest to it among those.
Decimal shortest_decimal(std::uint32_t fraction, int exponent_field) {
  // The value is m2 * 2^e2, shifted two places to make room for the
  // interval's ends at half a unit either side.
  const int e2 = (exponent_field == 0 ? 1 : exponent_field) - 127 - 23 - 2;
  const std::uint32_t m2 = exponent_field == 0 ? fraction : fraction | (std::uint32_t{1} << 23);
  const bool accept_bounds = (m2 & 1) == 0;  // an end that is a tie reads back as the even value

  const std::uint32_t mv = 4 * m2;
  const std::uint32_t mp = 4 * m2 + 2;
  // Below a power of two the next Single down is half as far away.
  const std::uint32_t mm_shift = fraction != 0 || exponent_field <= 1;
  const std::uint32_t mm = 4 * m2 - 1 - mm_shift;

  std::uint32_t vr, vp, vm;
  int e10;
  bool vm_trailing_zeros = false, vr_trailing_zeros = false;
  std::uint32_t last_removed = 0;
  if (e2 >= 0) {
    const int q = log10_pow2(e2);
    e10 = q;
    const int k = pow5_inv_bitcount + pow5_bits(q) - 1;
    const int i = -e2 + q + k;
    vr = mul_shift(mv, pow5_inv_split[q], i);
    vp = mul_shift(mp, pow5_inv_split[q], i);
    vm = mul_shift(mm, pow5_inv_split[q], i);
    if (q != 0 && (vp - 1) / 10 <= vm / 10) {
      // The digit below vr is needed for rounding even when no digit is
      // removed below.
      const int l = pow5_inv_bitcount + pow5_bits(q - 1) - 1;
      last_removed = mul_shift(mv, pow5_inv_split[q - 1], -e2 + q - 1 + l) % 10;
    }
    if (q <= 9) {
      // At most one of mp, mv and mm is a multiple of 5.
      if (mv % 5 == 0) {
        vr_trailing_zeros = multiple_of_pow5(mv, q);
      } else if (accept_bounds) {
        vm_trailing_zeros = multiple_of_pow5(mm, q);
      } else {
        vp -= multiple_of_pow5(mp, q);
      }
    }
  } else {
    const int q = log10_pow5(-e2);
    e10 = q + e2;
    const int i = -e2 - q;
    const int k = pow5_bits(i) - pow5_bitcount;
    int j = q - k;
    vr = mul_shift(mv, pow5_split[i], j);
    vp = mul_shift(mp, pow5_split[i], j);
    vm = mul_shift(mm, pow5_split[i], j);
    if (q != 0 && (vp - 1) / 10 <= vm / 10) {
      j = q - 1 - (pow5_bits(i + 1) - pow5_bitcount);
      last_removed = mul_shift(mv, pow5_split[i + 1], j) % 10;
    }
    if (q <= 1) {
      // mv = 4 m2 has two trailing zero bits, mp one; mm one exactly when
      // mm_shift is 1.
      vr_trailing_zeros = true;
      if (accept_bounds) {
        vm_trailing_zeros = mm_shift == 1;
      } else {
        --vp;
      }
    } else if (q < 31) {
      vr_trailing_zeros = multiple_of_pow2(mv, q - 1);
    }
  }

  int removed = 0;
  std::uint32_t output;
  if (vm_trailing_zeros || vr_trailing_zeros) {
    // An end of the interval, or the value itself, is exactly a short
    // decimal: track whether the digits removed were all zeros.
    while (vp / 10 > vm / 10) {
      vm_trailing_zeros &= vm % 10 == 0;
      vr_trailing_zeros &= last_removed == 0;
      last_removed = vr % 10;
      vr /= 10;
      vp /= 10;
      vm /= 10;
      ++removed;
    }
    if (vm_trailing_zeros) {
      while (vm % 10 == 0) {
        vr_trailing_zeros &= last_removed == 0;
        last_removed = vr % 10;
        vr /= 10;
        vp /= 10;
        vm /= 10;
        ++removed;
      }
    }
    // Exactly half way between two decimals: to the even one.
    if (vr_trailing_zeros && last_removed == 5 && vr % 2 == 0) last_removed = 4;
    output = vr + ((vr == vm && (!accept_bounds || !vm_trailing_zeros)) || last_removed >= 5);
  } else {
    while (vp / 10 > vm / 10) {
      last_removed = vr % 10;
      vr /= 10;
      vp /= 10;
      vm /= 10;
      ++removed;
    }
    output = vr + (vr == vm || last_removed >= 5);
  }
  int exponent = e10 + removed;
  while (output % 10 == 0) {
    output /= 10;
    ++exponent;
  }
  return {output, exponent};
}

int digit_count(std::uint64_t n) {
  int count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

// n's decimal digits, exactly `count` of them (leading zeros if n is
// shorter), ending at `end`.
void put_digits(char* end, std::uint64_t n, int count) {
  for (int k = 0; k < count; ++k) {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  }
}

char* put_whole(char* out, std::uint64_t n) {
  const int count = digit_count(n);
  put_digits(out + count, n, count);
  return out + count;
}

char* put_text(char* out, const char* text) {
  const std::size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

// A number of up to 128 bits: 19 digits at a time from the top.
char* put_whole(char* out, U128 n) {
  constexpr std::uint64_t nineteen = 10000000000000000000u;
  if (n <= UINT64_MAX) return put_whole(out, static_cast<std::uint64_t>(n));
  const U128 top = n / nineteen;
  out = put_whole(out, top);
  put_digits(out + 19, static_cast<std::uint64_t>(n - top * nineteen), 19);
  return out + 19;
}

// m * 2^shift for any binary64 exponent: 32-bit limbs, divided by 10^9 for
// nine digits at a time from the bottom.
char* put_whole_shifted(char* out, std::uint64_t m, int shift) {
  std::array<std::uint32_t, 34> limbs{};  // 53 + 971 bits
  int used = 0;
  const int limb_shift = shift / 32, bit_shift = shift % 32;
  const U128 shifted = static_cast<U128>(m) << bit_shift;
  for (int k = 0; k < 3; ++k) {
    limbs[limb_shift + k] = static_cast<std::uint32_t>(shifted >> (32 * k));
    if (limbs[limb_shift + k] != 0) used = limb_shift + k + 1;
  }
  std::array<std::uint32_t, 36> groups{};  // nine digits each, lowest first
  int group_count = 0;
  while (used > 0) {
    std::uint64_t remainder = 0;
    for (int k = used - 1; k >= 0; --k) {
      const std::uint64_t part = remainder << 32 | limbs[k];
      limbs[k] = static_cast<std::uint32_t>(part / 1000000000u);
      remainder = part % 1000000000u;
    }
    groups[group_count++] = static_cast<std::uint32_t>(remainder);
    while (used > 0 && limbs[used - 1] == 0) --used;
  }
  out = put_whole(out, std::uint64_t{groups[group_count - 1]});
  for (int g = group_count - 2; g >= 0; --g) {
    put_digits(out + 9, groups[g], 9);
    out += 9;
  }
  return out;
}

}  // namespace

char* shortest_chars(char* out, float value) {
  const auto bits = bit_cast<std::uint32_t>(value);
  const std::uint32_t fraction = bits & 0x7fffff;
  const int exponent_field = static_cast<int>(bits >> 23 & 0xff);
  if (bits >> 31 != 0) *out++ = '-';
  if (exponent_field == 0xff) return put_text(out, fraction != 0 ? "nan" : "inf");
  if (exponent_field == 0 && fraction == 0) return put_text(out, "0");

  const Decimal d = shortest_decimal(fraction, exponent_field);
  const int count = digit_count(d.digits);
  const int scientific_exponent = d.exponent + count - 1;
  const int scientific_length = count + (count > 1) + 4;  // a Single's exponent has two digits
  const int fixed_length = d.exponent >= 0 ? count + d.exponent : -d.exponent < count ? count + 1 : 2 - d.exponent;

  if (fixed_length <= scientific_length) {
    if (d.exponent > 0) {
      // A whole number: every digit of the exact value, as "%.0f" writes
      // it, not the shortest digits padded with zeros.  (The fixed form
      // wins only up to 10^14.)
      const int shift = exponent_field - 127 - 23;
      const std::uint64_t m = exponent_field == 0 ? fraction : fraction | (std::uint32_t{1} << 23);
      return put_whole(out, shift >= 0 ? m << shift : m >> -shift);
    }
    if (d.exponent == 0) return put_whole(out, std::uint64_t{d.digits});
    const int fraction_digits = -d.exponent;
    if (fraction_digits < count) {
      const int whole_digits = count - fraction_digits;
      char* end = out + count + 1;
      put_digits(end, d.digits, fraction_digits);
      put_digits(out + whole_digits, d.digits / pow10(fraction_digits), whole_digits);
      out[whole_digits] = '.';
      return end;
    }
    *out++ = '0';
    *out++ = '.';
    for (int k = 0; k < fraction_digits - count; ++k) *out++ = '0';
    put_digits(out + count, d.digits, count);
    return out + count;
  }

  char* first = out;
  put_digits(out + count + (count > 1), d.digits, count);
  if (count > 1) {
    first[0] = first[1];
    first[1] = '.';
  }
  out += count + (count > 1);
  *out++ = 'e';
  *out++ = scientific_exponent < 0 ? '-' : '+';
  const int magnitude = scientific_exponent < 0 ? -scientific_exponent : scientific_exponent;
  *out++ = static_cast<char>('0' + magnitude / 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

char* fixed3_chars(char* out, double value) {
  const auto bits = bit_cast<std::uint64_t>(value);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const int exponent_field = static_cast<int>(bits >> 52 & 0x7ff);
  if (bits >> 63 != 0) *out++ = '-';
  if (exponent_field == 0x7ff) return put_text(out, fraction != 0 ? "nan" : "inf");

  // value = m * 2^e exactly.
  const std::uint64_t m = exponent_field == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int e = (exponent_field == 0 ? 1 : exponent_field) - 1075;
  if (e >= 0) {
    if (e <= 74) {
      out = put_whole(out, static_cast<U128>(m) << e);
    } else {
      out = put_whole_shifted(out, m, e);
    }
    return put_text(out, ".000");
  }
  // Thousandths: m * 1000 / 2^-e, rounded to nearest, a tie to even.  At
  // 2^-64 and below the value is under 2^-11, less than half a thousandth.
  std::uint64_t thousandths = 0;
  const int shift = -e;
  if (shift < 64) {
    const std::uint64_t scaled = m * 1000;  // below 2^63
    thousandths = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (thousandths & 1) != 0)) ++thousandths;
  }
  out = put_whole(out, thousandths / 1000);
  *out++ = '.';
  put_digits(out + 3, thousandths % 1000, 3);
  return out + 3;
}

}  // namespace vhf
