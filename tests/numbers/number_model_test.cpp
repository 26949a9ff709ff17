#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "numbers/faults.h"
#include "numbers/number_model.h"
#include "numbers/program_end.h"

using namespace vhf;

namespace {

Single single(const char* text) { return std::strtof(text, nullptr); }

constexpr Extended infinity = std::numeric_limits<Extended>::infinity();

// Every case starts a fresh run: a fault left over from the last case would
// otherwise win over the one under test.
class NumberModel : public ::testing::Test {
 protected:
  void SetUp() override { reset_faults(); }
};

// --- integer_part ---------------------------------------------------------

TEST_F(NumberModel, IntegerPartIsTheFloorAndStaysExtended) {
  const struct {
    Extended x, expected;
  } cases[] = {
      {decimal_literal(2.999), 2}, {7, 7},         {decimal_literal(-0.5), -1}, {decimal_literal(2.9), 2},
      {decimal_literal(-2.5), -3}, {-7, -7},       {0, 0},
      // Beyond 2^53 a double would have lost the fraction already.
      {0x1.0000000000001p60_ext + decimal_literal(0.5), 0x1.0000000000001p60_ext},
  };
  for (const auto& c : cases) EXPECT_EQ(integer_part(c.x), c.expected) << static_cast<double>(c.x);
  EXPECT_EQ(pending_fault(), 0);
}

// --- power ----------------------------------------------------------------

TEST_F(NumberModel, PowerValuesWithoutFaults) {
  const Extended tiny = decimal_literal(5E-7);
  const struct {
    Extended base, exponent, expected;
  } cases[] = {
      {10, 2, 100},
      {10, -1, Extended{1} / 10},    // 0.1 rounded to Extended, not to double
      {-decimal_literal(5E-7), 2, tiny * tiny},
      {0, 2, 0},
      {0, 0, 1},
      {3, 0, 1},
      {-3, 0, 1},
      {-2, 3, -8},
      {4, decimal_literal(0.5), 2},  // 2^(0.5 * log2 4)
      // A whole exponent of 65536 or more goes the logarithmic way; a
      // negative base then keeps the sign of an odd power.
      {-1, 65537, -1},
      {-1, 65536, 1},
      {1, 1000000, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(power(c.base, c.exponent), c.expected)
        << static_cast<double>(c.base) << " ^ " << static_cast<double>(c.exponent);
  EXPECT_EQ(pending_fault(), 0);
}

// Squaring from the highest binary digit down: 1.01953125^13 is
// ((((x^2) x)^2)^2) x.  The correctly rounded power, and the product from
// the lowest digit up, both end in ...316 instead.
TEST_F(NumberModel, PowerSquaresFromTheHighestDigitDown) {
  const Extended x = decimal_literal(1.01953125);
  EXPECT_EQ(power(x, 13), 0xa.4985b4d57a05317p-3_ext);
  EXPECT_EQ(power(x, -13), 1 / 0xa.4985b4d57a05317p-3_ext);
}

TEST_F(NumberModel, PowerFaults) {
  const struct {
    Extended base, exponent;
    int fault;
  } cases[] = {
      {-2, decimal_literal(0.5), IllegalFunctionCall},
      {10, decimal_literal(700.5), IllegalFunctionCall},
      {10, decimal_literal(-700.5), IllegalFunctionCall},
      {10, decimal_literal(5000.5), Overflow},
      {10, decimal_literal(-5000.5), Overflow},
      // The limits on exponent * log2 10 lie at 616.5094 and 4932.0754.
      {10, decimal_literal(616.5), 0},
      {10, decimal_literal(616.51), IllegalFunctionCall},
      {10, decimal_literal(4932.07), IllegalFunctionCall},
      {10, decimal_literal(4932.08), Overflow},
      // A whole exponent below 65536 overflows in the products themselves,
      // even when the exponent is negative.
      {10, 5000, Overflow},
      {10, -5000, Overflow},
      {10, 1300, 0},
      // Zero to a negative power never occurs in the program: 1 / 0 for a
      // whole exponent, an infinite exponent * log2 0 otherwise.
      {0, -2, DivisionByZero},
      {0, decimal_literal(-0.5), Overflow},
  };
  for (const auto& c : cases) {
    reset_faults();
    power(c.base, c.exponent);
    EXPECT_EQ(pending_fault(), c.fault) << static_cast<double>(c.base) << " ^ " << static_cast<double>(c.exponent);
  }
}

// 10^1300 is an ordinary Extended value; only the store cannot hold it.
// 10^-50 stored is below the smallest subnormal Single and becomes 0.
TEST_F(NumberModel, PowerResultsMeetTheSingleRangeOnlyWhenStored) {
  const Extended big = power(10, 1300);
  EXPECT_EQ(pending_fault(), 0);
  EXPECT_GT(big, 0x9.178c4f6c55d5869p+4312_ext);  // 1E1299
  EXPECT_LT(big, 0xe.34cb3c19461da24p+4318_ext);  // 1E1301
  store_single(big);
  EXPECT_EQ(pending_fault(), Overflow);

  reset_faults();
  EXPECT_EQ(store_single(power(10, -50)), 0.0F);
  EXPECT_EQ(pending_fault(), 0);
}

// --- store_single ---------------------------------------------------------

TEST_F(NumberModel, StoreRoundsOnceToNearestSingle) {
  const struct {
    Extended x;
    Single expected;
  } cases[] = {
      {decimal_literal(0.1), single("0.100000001")},
      {decimal_literal(1E-46), 0.0F},
      {0x1.8p-150_ext, 0x1p-149F},  // three quarters of the smallest subnormal
      {0x1p-150_ext, 0.0F},         // a tie goes to the even zero
      {0x1.fffffefffffffffep127_ext, FLT_MAX},
      {-0x1.fffffefffffffffep127_ext, -FLT_MAX},
      // Through double this would round twice and land on 1.
      {1 + 0x1p-24_ext + 0x1p-60_ext, single("1.00000012")},
  };
  for (const auto& c : cases) EXPECT_EQ(store_single(c.x), c.expected) << static_cast<double>(c.x);
  EXPECT_EQ(pending_fault(), 0);
}

TEST_F(NumberModel, StoreFaultsBeyondTheSingleRange) {
  const struct {
    Extended x;
    int fault;
  } cases[] = {
      {decimal_literal(3.5E38), Overflow},
      {decimal_literal(3.4028235677973366E38), Overflow},  // exactly the limit
      {-decimal_literal(3.4028235677973366E38), Overflow},
      {decimal_literal(1E39), Overflow},
      {infinity, Overflow},
      {-infinity, Overflow},
      {std::numeric_limits<Extended>::quiet_NaN(), IllegalFunctionCall},
  };
  for (const auto& c : cases) {
    reset_faults();
    store_single(c.x);
    EXPECT_EQ(pending_fault(), c.fault) << static_cast<double>(c.x);
  }
}

// --- natural_log ----------------------------------------------------------

TEST_F(NumberModel, NaturalLogIsAccurateToExtended) {
  EXPECT_EQ(natural_log(1), 0);
  // The nearest Extended to each logarithm; one unit either way is allowed.
  const struct {
    Extended x, nearest;
  } cases[] = {
      {150, 0xa.0571fd40a74d210p-1_ext},
      {1000, 0xd.d0c54cc7ffd0222p-1_ext},
      {2, 0xb.17217f7d1cf79acp-4_ext},
      {decimal_literal(0.5), -0xb.17217f7d1cf79acp-4_ext},
      {1 + 0x1p-63_ext, 0xf.fffffffffffffffp-67_ext},
      {0x1p-16000_ext, -0xa.d496b6802e49cd2p+10_ext},
  };
  for (const auto& c : cases) {
    const Extended got = natural_log(c.x);
    EXPECT_TRUE(got == c.nearest || got == next_after(c.nearest, infinity) ||
                got == next_after(c.nearest, -infinity))
        << static_cast<double>(c.x);
  }
  EXPECT_EQ(pending_fault(), 0);
}

TEST_F(NumberModel, NaturalLogFaultsAtZeroAndBelow) {
  for (const Extended x : {Extended{0}, Extended{-1}, -0x1p-16000_ext}) {
    reset_faults();
    natural_log(x);
    EXPECT_EQ(pending_fault(), IllegalFunctionCall) << static_cast<double>(x);
  }
}

// --- ten_to_the -----------------------------------------------------------

// The nearest Extended to each power of ten, worked out exactly from the
// rational 10^n and written in hex.
TEST_F(NumberModel, TenToTheIsTheNearestExtended) {
  const struct {
    int n;
    Extended expected;
  } cases[] = {
      {0, 1},
      {1, 10},
      {18, 1000000000000000000},
      {27, 0xc.ecb8f27f4200f3ap+86_ext},  // exact: 5^27 < 2^64
      {28, 0x8.13f3978f8940984p+90_ext},
      {29, 0xa.18f07d736b90be5p+93_ext},
      {38, 0x9.6769950b50d88f4p+123_ext},
      {100, 0x9.24d692ca61be758p+329_ext},
      {306, 0xb.6472e511c81471ep+1013_ext},
      {324, 0x9.e19db92b4e31ba9p+1073_ext},
      {4931, 0xa.c23c22116cbf8a4p+16377_ext},
      {4932, 0xd.72cb2a95c7ef6cdp+16380_ext},
      {4933, infinity},
      {-1, 0xc.ccccccccccccccdp-7_ext},
      {-27, 0x9.e74d1b791e07e48p-93_ext},
  };
  for (const auto& c : cases) EXPECT_EQ(ten_to_the(c.n), c.expected) << c.n;
}

// Up to 10^27 every power is exact, and so is each product by 10 on the way;
// the powers up to 10^19 are 64-bit integers, the rest products.
TEST_F(NumberModel, TenToTheIsExactUpTo27) {
  Extended expected = 1;
  for (int n = 0; n <= 27; ++n) {
    EXPECT_EQ(ten_to_the(n), expected) << n;
    EXPECT_EQ(ten_to_the(-n), 1 / expected) << -n;
    expected *= whole_literal(10);
  }
}

// From 10^28 on a power of ten needs more than 64 bits, and products by 10
// drift from the nearest Extended (first at 10^30).  The test builds it from
// 10^n = 5^n * 2^n: 5^n exactly in 31-bit digits d2 d1 d0, then
// (d2 * 2^31 + d1) * 2^31 + d0 in Extended, where only the last addition
// rounds (d2 * 2^31 + d1 stays below 2^62 up to 5^40), and the doublings
// are exact.
TEST_F(NumberModel, TenToThePastTheExactProductsIsRoundedOnce) {
  constexpr std::uint64_t digit_mask = (std::uint64_t{1} << 31) - 1;
  const Extended digit_base = whole_literal(1 << 16) * whole_literal(1 << 15);
  std::array<std::uint64_t, 3> five_to_the_n = {1, 0, 0};  // lowest digit first
  for (int n = 1; n <= 40; ++n) {
    std::uint64_t carry = 0;
    for (std::uint64_t& digit : five_to_the_n) {
      digit = digit * 5 + carry;
      carry = digit >> 31;
      digit &= digit_mask;
    }
    ASSERT_EQ(carry, 0u) << n;
    if (n < 28) continue;
    const auto [d0, d1, d2] = five_to_the_n;
    Extended expected = (whole_literal(static_cast<std::int32_t>(d2)) * digit_base +
                         whole_literal(static_cast<std::int32_t>(d1))) *
                            digit_base +
                        whole_literal(static_cast<std::int32_t>(d0));
    for (int k = 0; k < n; ++k) expected *= whole_literal(2);
    EXPECT_EQ(ten_to_the(n), expected) << n;
  }
}

// --- faults and the statement check ---------------------------------------

TEST_F(NumberModel, TheFirstFaultWins) {
  power(-2, decimal_literal(0.5));        // 5
  store_single(decimal_literal(3.5E38));  // 6, too late
  EXPECT_EQ(pending_fault(), IllegalFunctionCall);
  raise_fault(DivisionByZero);
  EXPECT_EQ(pending_fault(), IllegalFunctionCall);
}

TEST_F(NumberModel, StatementEndCheckEndsTheProgramWithTheFirstFault) {
  EXPECT_NO_THROW(statement_end_check(FaultSite::EarthTerm));

  store_single(decimal_literal(1E39));
  natural_log(0);
  try {
    statement_end_check(FaultSite::PowerOfTen);
    FAIL() << "no ProgramEnd";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.reason, EndReason::Fault);
    EXPECT_EQ(end.fault_number, Overflow);
    EXPECT_EQ(end.fault_location, static_cast<int>(FaultSite::PowerOfTen));
  }
  // Nothing clears a fault: the next check ends the program again.
  EXPECT_THROW(statement_end_check(FaultSite::Sigma), ProgramEnd);
}

TEST_F(NumberModel, ArrayIndexRoundsToNearest) {
  const struct {
    Single index;
    int element;
  } cases[] = {{1, 1}, {6, 6}, {single("2.4"), 2}, {single("2.6"), 3}, {7, 7}};
  for (const auto& c : cases) EXPECT_EQ(array_index(c.index), c.element) << c.index;
}

}  // namespace
