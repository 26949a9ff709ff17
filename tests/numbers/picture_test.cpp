// Number text and pictures: the digits a person reads on the results
// screen and in the fault report.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "numbers/faults.h"
#include "numbers/number_model.h"
#include "numbers/number_text.h"
#include "numbers/picture.h"

namespace vhf {
namespace {

// 1E300 and 1E-300 rounded to Extended.
constexpr Extended ten_to_300 = 0xb.f21e44003acdd2dp+993_ext;
constexpr Extended ten_to_minus_300 = 0xa.b70fe17c79ac6cap-1000_ext;

// The value a Single variable holding this decimal passes to a picture.
Extended single(const char* decimal) { return widen(std::strtof(decimal, nullptr)); }

// The value stays decimal text so that strtof rounds it to a Single just once: "12.35" reaches the
// code as 12.35000038146973, and the expected texts follow from that stored value, not from the
// decimal.
struct SingleCase {
  const char* value;
  const char* text;
};

struct PictureCase {
  const char* picture;
  const char* value;
  const char* text;
};

// A number text opens with a space or "-" and closes with a space. It carries up to 16 digits
// without trailing zeros: 0.45 is stored as 0.44999998807907104, whose 16th digit is 0, so 15
// remain. A minus zero loses its sign.
TEST(NumberText, SingleValues) {
  const SingleCase cases[] = {
      {"12.35", " 12.35000038146973 "},
      {"1234.5", " 1234.5 "},
      {"0", " 0 "},
      {"-0", " 0 "},
      {"5", " 5 "},
      {"0.5", " .5 "},
      {"0.05", " 5.000000074505806E-002 "},
      {"-3.2", "-3.200000047683716 "},
      {"0.45", " .449999988079071 "},
      {"0.25", " .25 "},
      {"99.95", " 99.94999694824219 "},
      {"-123.4", "-123.4000015258789 "},
      {"16777216", " 16777216 "},
      {"1E20", " 1.000000020040877E+020 "},
      {"3.4028235E38", " 3.402823466385289E+038 "},
      {"1E-40", " 9.99994610111476E-041 "},
      {"1.4E-45", " 1.401298464324817E-045 "},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(single(c.value)), c.text) << c.value;
}

// Sixteen digits are the limit here too: 9999999999999999 has just 16 and prints as it is, while
// 99999999999999999 has 17, rounds up to a power of ten and goes to the exponent form.
TEST(NumberText, WholeNumbersAndExtendedValues) {
  struct Case {
    Extended value;
    const char* text;
  };
  const Case cases[] = {
      {whole_literal(6), " 6 "},
      {whole_literal(13), " 13 "},
      {whole_literal(-40), "-40 "},
      {4503599627370495, " 4503599627370495 "},
      // Not whole, so the scaled path: 16 digits, the tie goes to even.
      {4503599627370495 + decimal_literal(0.5), " 4503599627370496 "},
      {9999999999999999, " 9999999999999999 "},
      {99999999999999999, " 1E+017 "},
      {decimal_literal(0.1), " .1 "},
      {ten_to_300, " 1E+300 "},
      {-ten_to_minus_300, "-1E-300 "},
      // Beyond three exponent digits the exponent keeps all four.
      {std::numeric_limits<Extended>::max(), " 1.189731495357232E+4932 "},
      {std::numeric_limits<Extended>::denorm_min(), " 3.645199531882475E-4951 "},
  };
  // The double in the failure message is a mere label: the largest Extended shows there as inf and
  // the smallest as 0.
  for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << static_cast<double>(c.value);
}

TEST(NumberText, NonFiniteValuesAreWords) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  EXPECT_EQ(number_text(inf), " INF ");
  EXPECT_EQ(number_text(-inf), "-INF ");
  EXPECT_EQ(number_text(std::numeric_limits<Extended>::quiet_NaN()), " NAN ");
}

// The digit after the last place shown decides alone, and 5 goes up: 0.25 is exact in a Single and
// gives 0.3, while 99.95 is stored as 99.94999694824219, has a 4 there and gives 99.9. Decimals
// that look like ties therefore go either way, by the stored value. A value that rounds to zero
// keeps its "-", as -0.04 does.
TEST(Picture, RangeFieldRoundsOnTheFirstCutDigit) {
  const SingleCase cases[] = {
      {"0", "  0.0"},
      {"5", "  5.0"},
      {"12.34", " 12.3"},
      {"12.35", " 12.4"},
      {"12.36", " 12.4"},
      {"99.95", " 99.9"},
      {"99.96", "100.0"},
      {"999.94", "999.9"},
      {"999.9", "999.9"},
      {"0.95", "  0.9"},
      {"0.45", "  0.4"},
      {"0.25", "  0.3"},
      {"12.25", " 12.3"},
      {"0.04", "  0.0"},
      {"0.05", "  0.1"},
      {"-3.2", " -3.2"},
      {"-12.3", "-12.3"},
      {"-0.04", " -0.0"},
      // Exponents below -36 read as zero, and zero has no sign.
      {"1E-40", "  0.0"},
      {"-1E-40", "  0.0"},
      {"-1E-30", " -0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_picture("###.#", single(c.value)), c.text) << c.value;
}

// A minus sign takes one of the three places before the point, so -100 does not fit. The size is
// judged after rounding: 999.95 is stored as 999.9500122070312, rounds to 1000.0 and needs four
// places. The "%" replaces the leading space of the number text, but a "-" and the closing space
// stay.
TEST(Picture, RangeFieldOverflowShowsTheNumberText) {
  const SingleCase cases[] = {
      {"999.95", "%999.9500122070312 "},
      {"1234.5", "%1234.5 "},
      {"-123.4", "%-123.4000015258789 "},
      {"-100", "%-100 "},
      {"1E20", "%1.000000020040877E+020 "},
      {"3.4028235E38", "%3.402823466385289E+038 "},
  };
  for (const auto& c : cases) EXPECT_EQ(format_picture("###.#", single(c.value)), c.text) << c.value;
}

TEST(Picture, ResultsScreenLines) {
  const PictureCase cases[] = {
      {"RANGE WITH 50% RELIABILITY IS ###.# MILES ", "12.34", "RANGE WITH 50% RELIABILITY IS  12.3 MILES "},
      {"RANGE WITH 75% RELIABILITY IS ###.# MILES ", "7.05", "RANGE WITH 75% RELIABILITY IS   7.1 MILES "},
      {"RANGE WITH 90% RELIABILITY IS ###.# MILES ", "5", "RANGE WITH 90% RELIABILITY IS   5.0 MILES "},
      {"RANGE WITH 95% RELIABILITY IS ###.# MILES ", "99.96", "RANGE WITH 95% RELIABILITY IS 100.0 MILES "},
      {"RANGE WITH 99% RELIABILITY IS ###.# MILES ", "0.05", "RANGE WITH 99% RELIABILITY IS   0.1 MILES "},
      {"RANGE WITH 99_.9% RELIABILITY IS ###.# MILES ", "0", "RANGE WITH 99.9% RELIABILITY IS   0.0 MILES "},
      {"RANGE WITH 99_.9% RELIABILITY IS ###.# MILES ", "12.35", "RANGE WITH 99.9% RELIABILITY IS  12.4 MILES "},
      {"RANGE WITH 50% RELIABILITY IS ###.# MILES ", "999.9", "RANGE WITH 50% RELIABILITY IS 999.9 MILES "},
      {"RANGE WITH 50% RELIABILITY IS ###.# MILES ", "1234.5", "RANGE WITH 50% RELIABILITY IS %1234.5  MILES "},
      {"RANGE WITH 50% RELIABILITY IS ###.# MILES ", "999.95",
       "RANGE WITH 50% RELIABILITY IS %999.9500122070312  MILES "},
      {"RANGE WITH 50% RELIABILITY IS ###.# MILES ", "-123.4",
       "RANGE WITH 50% RELIABILITY IS %-123.4000015258789  MILES "},
      {"RANGE WITH 99_.9% RELIABILITY IS ###.# MILES ", "1234.5",
       "RANGE WITH 99.9% RELIABILITY IS %1234.5  MILES "},
  };
  for (const auto& c : cases) {
    // No fixture clears the faults here, and the first fault raised stays until reset_faults, so
    // the loop clears it before each case. An overflow shown with "%" raises none.
    reset_faults();
    EXPECT_EQ(format_picture(c.picture, single(c.value)), c.text) << c.picture << " " << c.value;
    EXPECT_EQ(pending_fault(), 0);
  }
  // A value that fits keeps the length of the picture, less one for each "_": 42 characters stay
  // 42, and the 45 of the 99_.9% line become 44.
  EXPECT_EQ(format_picture("RANGE WITH 50% RELIABILITY IS ###.# MILES ", single("12.34")).size(), 42u);
  EXPECT_EQ(format_picture("RANGE WITH 99_.9% RELIABILITY IS ###.# MILES ", single("0")).size(), 44u);
}

// Leading "$", "*" and sign characters count as places of the field, which keeps its width when
// the value fits: $###.## gives seven characters for 12.5, the "$" moved up to the first digit.
// Without a sign character in the picture a minus takes a digit place before the point. The
// picture .## has none, so -0.004 overflows there although 0.004 fits.
TEST(Picture, SignDollarFillAndSeparators) {
  const PictureCase cases[] = {
      {"$###.##", "12.5", " $12.50"},
      {"$###.##", "-12.5", "$-12.50"},
      {"**##.##", "12.5", "**12.50"},
      {"**##.##", "-1.5", "**-1.50"},
      {"*$##.##", "1.5", "**$1.50"},
      {"+##.#", "12.3", "+12.3"},
      {"+##.#", "-12.3", "-12.3"},
      {"+##.#", "-123", "%-123 "},
      {"##.#+", "12.3", "12.3+"},
      {"##.#+", "-12.3", "12.3-"},
      {"##.#-", "12.3", "12.3 "},
      {"##.#-", "-12.3", "12.3-"},
      {"-##", "5", "  5"},
      {"-##", "-5", " -5"},
      {"#,###,###", "1234567", "1,234,567"},
      {"##,###", "1234", " 1,234"},
      {"#,###", "1234", "1,234"},
      // A whole group of three at the front takes no comma before it.
      {"#,###", "123", "  123"},
      {"#,###", "-123", " -123"},
      {"#,###,###", "123456", "  123,456"},
      {"##.##", "1.5", " 1.50"},
      {".##", "0.5", ".50"},
      {".##", "0.004", ".00"},
      {".##", "0", ".00"},  // zero needs no integer position
      {".##", "-0.004", "%-4.000000189989805E-003 "},
      {".##", "5", "%5 "},
      {"##", "0.5", " 1"},
      {"##", "0.4", " 0"},
      {"##", "99.5", "%99.5 "},
  };
  for (const auto& c : cases) EXPECT_EQ(format_picture(c.picture, single(c.value)), c.text) << c.picture << " " << c.value;
}

// A "_" is dropped and the character after it copied, so "__" gives "_"; at the end of the picture
// it has nothing to copy and vanishes. A picture without "#" has no digit places: 0.4 rounds to
// nothing and adds no text, 5 does not fit and adds "%5 ".
TEST(Picture, TextAroundTheField) {
  const PictureCase cases[] = {
      {"A__B ##", "5", "A_B  5"},
      {"_# ##", "5", "#  5"},
      {"_!_\\_& ##", "5", "!\\&  5"},
      // The text after the field stops at the next field character or
      // string-field character: there is only one value to show.
      {"## AND ##", "5", " 5 AND "},
      {"X ## Y, Z", "5", "X  5 Y"},
      {"##!", "5", " 5"},
      {"## MILES_", "5", " 5 MILES"},
      // Without a field the empty field still shows any digit in overflow.
      {"NO FIELD", "0.4", "NO FIELD"},
      {"NO FIELD", "5", "NO FIELD%5 "},
      {"DROPPED_", "5", "DROPPED%5 "},
      // Any field character starts the field, "-" included.
      {"A-B", "5", "A%5 B"},
  };
  for (const auto& c : cases) {
    reset_faults();
    EXPECT_EQ(format_picture(c.picture, single(c.value)), c.text) << c.picture;
    EXPECT_EQ(pending_fault(), 0) << c.picture;
  }
}

// A "." with no "#" after it writes no point; its position is free.
TEST(Picture, PointWithoutDecimalsIsNotShown) {
  // The unused point turns into a blank in front, not a digit place: 12 in "###." fills four
  // characters, yet 1234 overflows. In "##.##.#" each "#" after the first point counts as a
  // decimal, which makes three.
  const PictureCase cases[] = {
      {"###.", "12", "  12"},
      {"###.", "12.5", "  13"},
      {"###.", "1234", "%1234 "},
      {"##.##.#", "1.5", "  1.500"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_picture(c.picture, single(c.value)), c.text) << c.picture;
}

// Each "^" holds one character of the exponent: four make E+01, five E+020, three E+0, and two
// leave no room for a digit, so the field overflows. The places before the point set the mantissa:
// 123.45 is 12.34E+01 with two places and .12E+03 with none.
TEST(Picture, ExponentForm) {
  const PictureCase cases[] = {
      {"##.##^^^^", "123.45", "12.34E+01"},
      {"#.##^^^^", "123.45", "1.23E+02"},
      {"+#.##^^^^", "-123.45", "-1.23E+02"},
      {"#.##^^^^-", "-0.001", "1.00E-03-"},
      {".##^^^^", "123.45", ".12E+03"},
      // The carry into a new digit shifts the mantissa back.
      {"#.##^^^^", "9.996", "1.00E+01"},
      {"#.##^^^^", "0", "0.00E+00"},
      {"#.##^^^^^", "1E20", "1.00E+020"},
      {"#.##^^^", "5", "5.00E+0"},
      // The sign needs a position beyond the P mantissa digits.
      {"##.##^^^^", "-123.45", "%-123.4499969482422 "},
      {"#.##^^^^", "1E20", "1.00E+20"},
      {"#.##^^", "5", "%5 "},
  };
  for (const auto& c : cases) EXPECT_EQ(format_picture(c.picture, single(c.value)), c.text) << c.picture << " " << c.value;
}

TEST(Picture, ExtremeAndNonFiniteValues) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  EXPECT_EQ(format_picture("###.#", inf), "%INF ");
  EXPECT_EQ(format_picture("###.#", -inf), "%-INF ");
  EXPECT_EQ(format_picture("#.##^^^^ X", std::numeric_limits<Extended>::quiet_NaN()), "%NAN  X");
  EXPECT_EQ(format_picture("###.#", std::numeric_limits<Extended>::max()), "%1.189731495357232E+4932 ");
  EXPECT_EQ(format_picture("###.#", -std::numeric_limits<Extended>::denorm_min()), "  0.0");
  // The cut that reads tiny values as zero holds in exponent form too, so 1E-300 comes out as zero
  // instead of overflowing its two exponent digits.
  EXPECT_EQ(format_picture("#.##^^^^", ten_to_minus_300), "0.00E+00");
  // An exponent with more digits than the "^" leave room for overflows.
  EXPECT_EQ(format_picture("#.##^^^^", ten_to_300), "%1E+300 ");
  EXPECT_EQ(format_picture("#.##^^^^^", ten_to_300), "1.00E+300");
  // 1E300 spreads to 301 integer digits before the field refuses it.
  EXPECT_EQ(format_picture("###.#", ten_to_300), "%1E+300 ");
}

// The limit counts the characters of the picture: 250 plus the five of ###.# are 255 and pass, one
// more blank raises the fault. What the call then returns is left unchecked.
TEST(Picture, PictureOver255CharactersIsFault5) {
  reset_faults();
  const std::string longest = std::string(250, 'A') + "###.#";
  EXPECT_EQ(format_picture(longest, single("5")), std::string(250, 'A') + "  5.0");
  EXPECT_EQ(pending_fault(), 0);
  reset_faults();
  format_picture(longest + " ", single("5"));
  EXPECT_EQ(pending_fault(), IllegalFunctionCall);
}

// These characters ask for a string where the value is a number. They fault even when no number
// field follows, as in "NO FIELD !".
TEST(Picture, StringFieldCharacterBeforeTheFieldIsFault13) {
  for (const char* picture : {"!##", "A\\B ##", "TOTAL & ##", "NO FIELD !"}) {
    reset_faults();
    format_picture(picture, single("5"));
    EXPECT_EQ(pending_fault(), TypeMismatch) << picture;
  }
}

}  // namespace
}  // namespace vhf
