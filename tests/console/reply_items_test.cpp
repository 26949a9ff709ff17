#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "console/line_editor.h"
#include "console/reply_items.h"
#include "console_fixture.h"

using namespace vhf;

namespace {

// Types `reply` and Enter, then takes one number item.
Extended number_of(const std::string& reply) {
  MemoryConsole m;
  type_bytes(m.world, reply + "\r");
  input_line(m.console, "");
  return next_number_item(m.console.reply);
}

std::string string_of(const std::string& reply) {
  MemoryConsole m;
  type_bytes(m.world, reply + "\r");
  input_line(m.console, "");
  return next_string_item(m.console.reply);
}

struct NumberCase {
  std::string typed;
  Extended value;
};

// Values are exact: integers, or the Extended quotient the parser forms
// (mantissa and power of ten both exact up to 10^27).
const NumberCase number_cases[] = {
    {"", 0},
    {"  12.5", decimal_literal(12.5)},
    {"1E3", 1000},
    {"1e-2", Extended{1} / 100},
    {"1.5D2", 150},
    {".5", decimal_literal(0.5)},
    {"5.", 5},
    {"-3", -3},
    {"+7", 7},
    {"abc", 0},
    {"12abc", 12},
    {"3DB", 0},
    {"3db", 0},
    {"3 DB", 3},
    {"1,000", 1},
    {"1 000", 1},
    {"--5", 0},
    {"+-5", 0},
    {"-", 0},
    {"+", 0},
    {"1E", 0},
    {"1E+", 0},
    {"12east", 0},
    {"1E307", 0},
    {"1E-307", 0},
    {"123456789012345678", 123456789012345678},
    {"1234567890123456789", 0},
    {"0.0000000000000000001", 0},
    {"0.35", Extended{35} / 100},
    {"&H10", 16},
    {"&h10", 16},
    {"&HFF", 255},
    {"&HFFFF", -1},
    {"&H8000", -32768},
    {"&H10000", 0},
    {"&O17", 15},
    {"&Q17", 15},
    {"&17", 15},
    {"&B101", 5},
    {"&B102", 2},
    {"&H1G", 1},
    {"&H", 0},
    {"&X5", 0},
    {"&8", 0},
    {"-&H10", 0},
    {"\t7", 7},
};

TEST(NumberItem, TypedRepliesAndTheirValues) {
  for (const NumberCase& t : number_cases) {
    SCOPED_TRACE("typed: " + t.typed);
    const Extended got = number_of(t.typed);
    EXPECT_EQ(got, t.value);
  }
}

// The values that reach a Single must be the nearest Single to the text.
TEST(NumberItem, StoredRepliesAreTheNearestSingle) {
  for (const char* typed : {"0.35", "0.5", "150", "450", "1.00000001", "0.99999999", "1.0000001", "12.34", "1e-2"}) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(store_single(number_of(typed)), std::strtof(typed, nullptr));
  }
}

TEST(NumberItem, BigPowersOfTenKeepA64BitSignificand) {
  // Powers beyond 10^27 are not exact in Extended; the parser's value must
  // stay within a few units of the last of its 64 bits, and out-of-range
  // values are not clamped (the caller's store decides).
  // The nearest Extended to each value, worked out exactly and written in hex.
  const std::pair<const char*, Extended> cases[] = {
      {"1E39", 0xb.c143fa4e250eb31p+126_ext},
      {"1E306", 0xb.6472e511c81471ep+1013_ext},
      {"1E-300", 0xa.b70fe17c79ac6cap-1000_ext},
      {"123456789012345678E-306", 0x9.a00017973897517p-963_ext},
  };
  for (const auto& [typed, exact] : cases) {
    SCOPED_TRACE(typed);
    EXPECT_LT(absolute(number_of(typed) / exact - 1), 8 * std::numeric_limits<Extended>::epsilon());
  }
}

TEST(NumberItem, SeparatorRuleConsumesOneCommaOnly) {
  MemoryConsole m;
  type_bytes(m.world, " 1 ,  2,,3\r");
  input_line(m.console, "");
  EXPECT_EQ(next_number_item(m.console.reply), 1);
  EXPECT_EQ(next_number_item(m.console.reply), 2);
  EXPECT_EQ(next_number_item(m.console.reply), 0);  // the second comma is not a number
  EXPECT_EQ(m.console.reply.remaining, 1);    // a comma is consumed with each item
  EXPECT_EQ(next_number_item(m.console.reply), 3);
  EXPECT_EQ(m.console.reply.remaining, 0);
  EXPECT_EQ(next_number_item(m.console.reply), 0);  // nothing left
}

TEST(StringItem, TypedRepliesAndTheirTexts) {
  const std::pair<std::string, std::string> cases[] = {
      {"YES", "YES"},
      {"  yes", "yes"},
      {"Y ,N", "Y "},
      {"", ""},
      {",YES", ""},
      {"\"YES\"", "YES"},
      {"\"A,B\"", "A,B"},
      {"\"YES", "YES"},
      {"\"\"", ""},
      {"AB\"C", "AB\"C"},
  };
  for (const auto& [typed, text] : cases) {
    SCOPED_TRACE("typed: " + typed);
    EXPECT_EQ(string_of(typed), text);
  }
}

TEST(StringItem, TextAfterAClosingQuoteStaysUnread) {
  MemoryConsole m;
  type_bytes(m.world, "\"A\"junk,B\r");
  input_line(m.console, "");
  EXPECT_EQ(next_string_item(m.console.reply), "A");
  EXPECT_EQ(next_string_item(m.console.reply), "junk");
  EXPECT_EQ(next_string_item(m.console.reply), "B");
}

TEST(FirstCharIs, CaseSensitiveAndEmptyNeverMatches) {
  EXPECT_TRUE(first_char_is("yup", 'y'));
  EXPECT_FALSE(first_char_is("yup", 'Y'));
  EXPECT_FALSE(first_char_is("", 'Y'));
  EXPECT_FALSE(first_char_is(" Y", 'Y'));
}

// The editor, driven by keys as a terminal sends them.
}  // namespace
