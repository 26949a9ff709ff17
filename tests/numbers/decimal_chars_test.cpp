// The batch output's two formatters against std::to_chars of the native
// standard library, byte for byte: the shortest text of a Single and three
// decimals of a binary64 value, on the values where a conversion goes
// wrong first (the ends of the ranges, every power of two, the powers of
// ten and their neighbours, the exact ties of three decimals) and on
// random values: 10^6 for each formatter in a full-size build, 10^4 in the
// others (the sanitizers', an emulator's), and VHF_DECIMAL_SAMPLES sets
// the number (10^7 by the command in docs/TESTING.md).
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "numbers/bit_cast.h"
#include "numbers/decimal_chars.h"

#ifndef VHF_DECIMAL_SAMPLES_DEFAULT
#define VHF_DECIMAL_SAMPLES_DEFAULT 10000
#endif

namespace {

std::uint64_t samples() {
  const char* text = std::getenv("VHF_DECIMAL_SAMPLES");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : VHF_DECIMAL_SAMPLES_DEFAULT;
}

struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = state += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
};

std::string ours(float x) {
  char buffer[vhf::shortest_chars_room];
  return {buffer, vhf::shortest_chars(buffer, x)};
}

std::string ours(double x) {
  char buffer[vhf::fixed3_chars_room];
  return {buffer, vhf::fixed3_chars(buffer, x)};
}

std::string standard(float x) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x);
  EXPECT_EQ(r.ec, std::errc{});
  return {buffer, r.ptr};
}

std::string standard(double x) {
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 3);
  EXPECT_EQ(r.ec, std::errc{});
  return {buffer, r.ptr};
}

std::string bits_of(float x) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08x", vhf::bit_cast<std::uint32_t>(x));
  return buffer;
}

std::string bits_of(double x) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(vhf::bit_cast<std::uint64_t>(x)));
  return buffer;
}

// Each value and its negation, against the standard; the first few that
// differ are shown with their bits.  Returns how many differed.
template <typename T>
int differing(const std::vector<T>& values) {
  int count = 0;
  for (const T v : values) {
    for (const T x : {v, -v}) {
      const std::string expected = standard(x);
      const std::string got = ours(x);
      if (got != expected && ++count <= 10) {
        ADD_FAILURE() << bits_of(x) << ": \"" << got << "\", std::to_chars \"" << expected << "\"";
      }
    }
  }
  return count;
}

// The value and the next representable one either side.
template <typename T>
void with_neighbours(std::vector<T>& values, T x) {
  values.push_back(x);
  values.push_back(std::nextafter(x, T{0}));
  values.push_back(std::nextafter(x, std::numeric_limits<T>::infinity()));
}

// The cases whose texts are known without the standard library, so that a
// fault shared by both formatters, or a harness that compares nothing,
// shows.
TEST(DecimalChars, KnownTexts) {
  struct SingleCase {
    float value;
    const char* text;
  };
  const SingleCase singles[] = {
      {0.0F, "0"},
      {-0.0F, "-0"},
      {1.0F, "1"},
      {0.1F, "0.1"},
      {115.3F, "115.3"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::min(), "1.1754944e-38"},
      {-std::numeric_limits<float>::min(), "-1.1754944e-38"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {1e10F, "1e+10"},
      {123456789.0F, "123456792"},  // as long as "123456790", and nearer: exact
      {16777216.0F, "16777216"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {-std::numeric_limits<float>::quiet_NaN(), "-nan"},
  };
  for (const SingleCase& c : singles) {
    EXPECT_EQ(ours(c.value), c.text) << bits_of(c.value);
    EXPECT_EQ(standard(c.value), c.text) << bits_of(c.value);
  }

  struct DoubleCase {
    double value;
    const char* text;
  };
  const DoubleCase doubles[] = {
      {0.0, "0.000"},
      {-0.0, "-0.000"},
      {0.0005, "0.001"},    // just above half a thousandth: 0.0005 is not exact
      {0.0625, "0.062"},    // an exact tie, to the even digit
      {0.1875, "0.188"},    // an exact tie, to the even digit
      {-2.6875, "-2.688"},  // an exact tie, to the even digit
      {185.5556640625, "185.556"},
      {1e23, "99999999999999991611392.000"},
      {std::numeric_limits<double>::denorm_min(), "0.000"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
  };
  for (const DoubleCase& c : doubles) {
    EXPECT_EQ(ours(c.value), c.text) << bits_of(c.value);
    EXPECT_EQ(standard(c.value), c.text) << bits_of(c.value);
  }
}

TEST(DecimalChars, ShortestAtTheBoundaries) {
  std::vector<float> values{0.0F, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  with_neighbours(values, std::numeric_limits<float>::denorm_min());
  with_neighbours(values, std::numeric_limits<float>::min());
  with_neighbours(values, std::numeric_limits<float>::max());
  // The largest subnormal, where the gap below a power of two changes.
  values.push_back(std::nextafter(std::numeric_limits<float>::min(), 0.0F));
  for (int e = -149; e <= 127; ++e) with_neighbours(values, std::ldexp(1.0F, e));
  // The Singles nearest each power of ten, as the program reads "1E-45"
  // to "1E38", and the whole numbers where the fixed form gives way.
  for (int e = -45; e <= 38; ++e) {
    with_neighbours(values, std::strtof(("1e" + std::to_string(e)).c_str(), nullptr));
  }
  for (int e = 1; e <= 16; ++e) {
    const float p = std::strtof(("1e" + std::to_string(e)).c_str(), nullptr);
    for (const float m : {2.0F, 9.0F, 12.0F, 99.0F, 123.0F}) with_neighbours(values, p * m);
  }
  EXPECT_EQ(differing(values), 0) << "of " << 2 * values.size();
}

TEST(DecimalChars, ThreeDecimalsAtTheBoundaries) {
  std::vector<double> values{0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  with_neighbours(values, std::numeric_limits<double>::denorm_min());
  with_neighbours(values, std::numeric_limits<double>::min());
  with_neighbours(values, std::numeric_limits<double>::max());
  for (int e = -1074; e <= 1023; ++e) with_neighbours(values, std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e) {
    with_neighbours(values, std::strtod(("1e" + std::to_string(e)).c_str(), nullptr));
  }
  // Every Single the batch writes in kilometres is a Single's miles times
  // 1.609344 in binary64: its ends, and the largest ranges.
  with_neighbours(values, static_cast<double>(std::numeric_limits<float>::max()) * 1.609344);
  with_neighbours(values, static_cast<double>(std::numeric_limits<float>::denorm_min()) * 1.609344);
  // Half a thousandth from a three-decimal value is exact in binary only at
  // an odd number of sixteenths: the ties, which go to the even last
  // digit, from the smallest up to where the sixteenths run out (2^49).
  for (int w = 0; w < 49; ++w) {
    const double whole = std::ldexp(1.0, w) - 1.0;
    for (int k = 1; k < 16; k += 2) with_neighbours(values, whole + k / 16.0);
  }
  for (int t = 0; t < 2000; ++t) {
    with_neighbours(values, t / 16.0);
    with_neighbours(values, t / 1000.0);
    with_neighbours(values, t / 1000.0 + 0.0005);
  }
  EXPECT_EQ(differing(values), 0) << "of " << 2 * values.size();
}

// Random bit patterns reach every exponent and every class alike; the
// values in the range the batch writes (10^-4 to 10^39) in addition for
// three decimals, where most random patterns have hundreds of digits or
// none to the left of the point.
TEST(DecimalChars, RandomValues) {
  const std::uint64_t n = samples();
  Random r{0x5eed0f1e1dULL};
  std::uint64_t singles_differing = 0, doubles_differing = 0, ranged_differing = 0;
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t bits = r.next();
    const float s = vhf::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (ours(s) != standard(s) && ++singles_differing <= 10) {
      ADD_FAILURE() << bits_of(s) << ": \"" << ours(s) << "\", std::to_chars \"" << standard(s) << "\"";
    }
    const double d = vhf::bit_cast<double>(r.next());
    if (ours(d) != standard(d) && ++doubles_differing <= 10) {
      ADD_FAILURE() << bits_of(d) << ": \"" << ours(d) << "\", std::to_chars \"" << standard(d) << "\"";
    }
    // Exponents of two from -14 to 130, a random significand and sign.
    const std::uint64_t field = 1023 - 14 + (bits >> 32) % 145;
    const double ranged = vhf::bit_cast<double>((bits & 0x800fffffffffffffULL) | field << 52);
    if (ours(ranged) != standard(ranged) && ++ranged_differing <= 10) {
      ADD_FAILURE() << bits_of(ranged) << ": \"" << ours(ranged) << "\", std::to_chars \"" << standard(ranged)
                    << "\"";
    }
  }
  EXPECT_EQ(singles_differing, 0u) << "Singles of " << n;
  EXPECT_EQ(doubles_differing, 0u) << "binary64 values of " << n;
  EXPECT_EQ(ranged_differing, 0u) << "binary64 values in the batch's range of " << n;
}

}  // namespace
