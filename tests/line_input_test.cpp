#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console_fixture.h"
#include "line_input.h"
#include "program_end.h"

using namespace vhf;

namespace {

// Types `reply` and Enter, then takes one number item.
Extended number_of(const std::string& reply) {
  MemoryConsole m;
  type_bytes(m.world, reply + "\r");
  input_line(m.console, "");
  return next_number_item(m.console);
}

std::string string_of(const std::string& reply) {
  MemoryConsole m;
  type_bytes(m.world, reply + "\r");
  input_line(m.console, "");
  return next_string_item(m.console);
}

struct NumberCase {
  std::string typed;
  Extended value;
};

// Values are exact: integers, or the Extended quotient the parser forms
// (mantissa and power of ten both exact up to 10^27).
const NumberCase number_cases[] = {
    {"", 0},
    {"  12.5", 12.5L},
    {"1E3", 1000},
    {"1e-2", 1.0L / 100},
    {"1.5D2", 150},
    {".5", 0.5L},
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
    {"123456789012345678", 123456789012345678.0L},
    {"1234567890123456789", 0},
    {"0.0000000000000000001", 0},
    {"0.35", 35.0L / 100},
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
  for (const auto& [typed, exact] : {std::pair{"1E39", 1e39L}, {"1E306", 1e306L}, {"1E-300", 1e-300L},
                                     {"123456789012345678E-306", 123456789012345678e-306L}}) {
    SCOPED_TRACE(typed);
    EXPECT_LT(std::fabs(number_of(typed) / exact - 1), 8 * LDBL_EPSILON);
  }
}

TEST(NumberItem, SeparatorRuleConsumesOneCommaOnly) {
  MemoryConsole m;
  type_bytes(m.world, " 1 ,  2,,3\r");
  input_line(m.console, "");
  EXPECT_EQ(next_number_item(m.console), 1);
  EXPECT_EQ(next_number_item(m.console), 2);
  EXPECT_EQ(next_number_item(m.console), 0);  // the second comma is not a number
  EXPECT_EQ(m.console.reply.remaining, 1);    // a comma is consumed with each item
  EXPECT_EQ(next_number_item(m.console), 3);
  EXPECT_EQ(m.console.reply.remaining, 0);
  EXPECT_EQ(next_number_item(m.console), 0);  // nothing left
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
  EXPECT_EQ(next_string_item(m.console), "A");
  EXPECT_EQ(next_string_item(m.console), "junk");
  EXPECT_EQ(next_string_item(m.console), "B");
}

TEST(FirstCharIs, CaseSensitiveAndEmptyNeverMatches) {
  EXPECT_TRUE(first_char_is("yup", 'y'));
  EXPECT_FALSE(first_char_is("yup", 'Y'));
  EXPECT_FALSE(first_char_is("", 'Y'));
  EXPECT_FALSE(first_char_is(" Y", 'Y'));
}

// The editor, driven by keys as a terminal sends them.
struct EditCase {
  const char* name;
  std::string keys;   // Enter is appended
  std::string reply;  // what the line holds
  std::string row;    // row 1 after it, trailing blanks removed
};

const EditCase edit_cases[] = {
    {"plain typing", "150", "150", "? 150"},
    {"Backspace as 0x7F", "1500\x7f", "150", "? 150"},
    {"Backspace as 0x08", "1500\b", "150", "? 150"},
    {"Left arrow erases", "1500\x1b[D", "150", "? 150"},
    {"Left arrow from SS3 and with a modifier", "15\x1bOD\x1b[1;5D", "", "?"},
    {"Escape clears the whole line", "abcdefghij\x1b", "", "?"},
    {"Escape, Backspace straight after it, typing", "abc\x1b\x7f" "xy", "xy", "? xy"},
    {"Backspace and Escape on an empty line", "\x7f\x1b\x1b[D", "", "?"},
    {"other keys are ignored", "1\t\x03\n\x01\x1b[C\x1b[A\x1bOP\x1b[15~\x1bx2", "12", "? 12"},
    {"bytes above 0x7E are ignored", "1\xc3\xa9\xff" "2", "12", "? 12"},
};

TEST(LineEditor, Keys) {
  for (const EditCase& t : edit_cases) {
    SCOPED_TRACE(t.name);
    MemoryConsole m;
    type_bytes(m.world, t.keys + "\r");
    input_line(m.console, "");
    EXPECT_EQ(m.console.reply.text, t.reply);
    EXPECT_EQ(m.trimmed_row(1), t.row);
    EXPECT_EQ(m.cursor(), std::make_pair(2, 1));
    EXPECT_EQ(m.console.reply.remaining, static_cast<int>(t.reply.size()));
  }
}

TEST(LineEditor, TwoHundredFiftyFiveCharactersAtMost) {
  MemoryConsole m;
  type_bytes(m.world, std::string(300, '7') + "\r");
  input_line(m.console, "");
  EXPECT_EQ(m.console.reply.text, std::string(255, '7'));
  // "? " plus 255 echoed characters: three full rows and 17 cells.
  EXPECT_EQ(m.trimmed_row(4), std::string(17, '7'));
  EXPECT_EQ(m.cursor(), std::make_pair(5, 1));
  // A full line still takes Backspace and Enter.
  MemoryConsole n;
  type_bytes(n.world, std::string(256, 'a') + "\x7f" + "b\r");
  input_line(n.console, "");
  EXPECT_EQ(n.console.reply.text, std::string(254, 'a') + "b");
}

TEST(LineEditor, EscapeClearsAReplyThatWrapped) {
  MemoryConsole m;
  m.move_to(24, 70);  // the echo wraps and scrolls the screen
  type_bytes(m.world, "0123456789ABCDEF\x1b");
  EXPECT_THROW(input_line(m.console, ""), ProgramEnd);  // keys run out before Enter
  EXPECT_EQ(m.trimmed_row(23), std::string(69, ' ') + "?");
  EXPECT_EQ(m.trimmed_row(24), "");
  EXPECT_EQ(m.cursor(), std::make_pair(23, 72));
}

TEST(LineEditor, CursorShownOnlyWhileEditing) {
  MemoryConsole m;
  type_bytes(m.world, "5\r");
  input_line(m.console, "PROMPT ");
  ASSERT_EQ(m.world.screens_at_key.size(), 2u);
  EXPECT_FALSE(m.console.screen.cursor_visible);
  int shown = 0;
  for (const Change& ch : m.world.all_changes) shown += ch.kind == ChangeKind::Visibility;
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(m.trimmed_row(1), "PROMPT ? 5");
}

TEST(LineEditor, KeysTypedAheadAreTakenInOrder) {
  MemoryConsole m;
  type_bytes(m.world, "12\r34\r");
  input_line(m.console, "A");
  EXPECT_EQ(next_number_item(m.console), 12);
  input_line(m.console, "B");
  EXPECT_EQ(next_number_item(m.console), 34);
  EXPECT_EQ(m.trimmed_row(1), "A? 12");
  EXPECT_EQ(m.trimmed_row(2), "B? 34");
}

TEST(LineEditor, BreakEndsAtOnceAndDropsTypedAheadKeys) {
  MemoryConsole m;
  type_bytes(m.world, "12");
  m.world.keys.push_back(break_key);
  type_bytes(m.world, "34\r");
  try {
    input_line(m.console, "");
    ADD_FAILURE() << "no end";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.reason, EndReason::Break);
  }
  EXPECT_TRUE(m.world.keys.empty());
  EXPECT_EQ(m.trimmed_row(1), "? 12");
}

TEST(LineEditor, EndOfInputEndsLikeTheBreakKey) {
  MemoryConsole m;
  type_bytes(m.world, "12");
  try {
    input_line(m.console, "");
    ADD_FAILURE() << "no end";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.reason, EndReason::EndOfInput);
  }
}

TEST(KeyDecoder, StreamsTakeLfAndCrLfAsOneEnter) {
  const auto keys = decode_keys("a\r\nb\nc\r", KeySource::Stream);
  int enters = 0;
  for (const Key& k : keys) enters += k == Key{KeyKind::Char, 0x0D};
  EXPECT_EQ(enters, 3);
  int terminal_enters = 0;
  for (const Key& k : decode_keys("a\r\nb\nc\r", KeySource::Terminal)) terminal_enters += k == Key{KeyKind::Char, 0x0D};
  EXPECT_EQ(terminal_enters, 2);
}

TEST(KeyDecoder, SequenceCutShortKeepsTheNextKey) {
  // ESC [ 1 followed by Enter: the Enter is not swallowed by the sequence.
  const auto keys = decode_keys("\x1b[1\rx", KeySource::Terminal);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].kind, KeyKind::Other);
  EXPECT_EQ(keys[1], (Key{KeyKind::Char, 0x0D}));
  EXPECT_EQ(keys[2], (Key{KeyKind::Char, 'x'}));
  // A lone ESC at the end is the Escape key.
  EXPECT_EQ(decode_keys("\x1b", KeySource::Terminal).back(), (Key{KeyKind::Char, 0x1B}));
}

}  // namespace
