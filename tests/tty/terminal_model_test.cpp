// The terminal model checked on byte strings whose screens are known, before
// any figure of it is believed.
#include <gtest/gtest.h>

#include "terminal_model.h"

using namespace vhf_test;

namespace {

TEST(TerminalModel, ShowsWhatKnownSequencesDraw) {
  struct Case {
    const char* name;
    const char* bytes;
    std::vector<std::string> rows;  // rows 1, 2, ... as shown
    int row, column;                // the cursor after
    std::size_t faults = 0;
  };
  const Case cases[] = {
      {"text, CR LF", "AB\r\nC", {"AB", "C"}, 2, 2},
      {"a cursor address", "AB\x1b[2;3HC", {"AB", "  C"}, 2, 4},
      {"moves along row and column", "\x1b[3;5HX\x1b[2AY\x1b[3DZ\x1b[10GW\x1b[2dV", {"   Z Y   W", "          V", "    X"}, 2, 12},
      {"backspace, tab", "ABC\b\bx\ty", {"AxC     y"}, 1, 10},
      {"the line-drawing set", "\x1b(0lqk\r\nx x\r\nmqj\x1b(B q", {"┌─┐", "│ │", "└─┘ q"}, 3, 6},
      {"UTF-8 characters", "\xe2\x95\x94\xe2\x95\x90\xe2\x89\xa1", {"╔═≡"}, 1, 4},
      // Terminals disagree on a write after the last column with autowrap
      // off: the model writes the last column again, and says so.
      {"autowrap off: the last column is written again", "\x1b[?7l\x1b[1;79HABC", {std::string(78, ' ') + "AC"}, 1, 80, 1},
      {"autowrap on: the wrap waits for the next character", "\x1b[1;80HAB", {std::string(79, ' ') + "A", "B"}, 2, 2},
      {"erase line to the end, erase characters", "ABCDEF\x1b[1;3H\x1b[K\x1b[1;1H\x1b[1X", {" B"}, 1, 1},
      {"clear", "AB\r\nCD\x1b[2J", {"", ""}, 2, 3},
      {"a scroll region: index at its bottom scrolls it alone",
       "1\r\n2\r\n3\r\n4\x1b[1;3r\x1b[3;1H\x1b" "D", {"2", "3", "", "4"}, 3, 1},
      {"reverse index at the top", "1\r\n2\x1b[1;1H\x1bM", {"", "1", "2"}, 1, 1},
      {"next line", "AB\x1b" "EC", {"AB", "C"}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalModel t(25, 80);
    feed(t, c.bytes);
    for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(row_text(t, static_cast<int>(r) + 1), c.rows[r]) << r + 1;
    EXPECT_EQ(t.row, c.row);
    EXPECT_EQ(t.column, c.column);
    EXPECT_EQ(t.faults.size(), c.faults) << (t.faults.empty() ? "" : t.faults.front());
  }
}

TEST(TerminalModel, LineDrawingCellsAreMarked) {
  TerminalModel t(25, 80, {.utf8 = false});
  feed(t, "a\x1b(0q\x1b(Bq");
  EXPECT_FALSE(t.at(1, 1).line_drawing);
  EXPECT_TRUE(t.at(1, 2).line_drawing);
  EXPECT_FALSE(t.at(1, 3).line_drawing);
  EXPECT_EQ(row_text(t, 1), "a─q");
}

// What distinguishes GNU screen's default from xterm: the colour a blank
// gets from a clear, an erase or a scroll.
TEST(TerminalModel, ErasesInTheCurrentColourOnlyWithBce) {
  for (bool bce : {true, false}) {
    SCOPED_TRACE(bce ? "bce" : "no bce");
    TerminalModel t(25, 80, {.bce = bce});
    feed(t, "\x1b[0;37;40m\x1b[2JA\x1b[1;24r\x1b[24;1H\x1b" "D\x1b[5;1H\x1b[K");
    const int erased = bce ? 0 : default_colour;
    EXPECT_EQ(t.at(1, 2).background, erased);    // cleared
    EXPECT_EQ(t.at(24, 1).background, erased);   // scrolled in
    EXPECT_EQ(t.at(5, 1).background, erased);    // erased to the end of the line
    EXPECT_EQ(t.at(1, 1).background, erased);    // "A" scrolled away, a cleared row came up
    EXPECT_EQ(t.at(25, 1).background, erased);   // below the region: cleared, never scrolled
  }
}

TEST(TerminalModel, ByteAboveSevenBitsIsNotUnderstoodWithoutUtf8) {
  TerminalModel t(25, 80, {.utf8 = false});
  feed(t, "A\xe2\x95\x94" "B");
  EXPECT_EQ(t.faults.size(), 3u);
  EXPECT_EQ(row_text(t, 1), "AB");
}

// Each sequence outside the model's set, and each move that a terminal
// would cut short or that terminals do differently, is a fault of its own.
TEST(TerminalModel, WhatATerminalWouldNotDoAlikeIsAFault) {
  struct Case {
    const char* name;
    const char* bytes;
    vhf::LineFeed line_feed;
  };
  constexpr vhf::LineFeed returns = vhf::LineFeed::Returns;
  const Case cases[] = {
      {"a device status report", "\x1b[5n", returns},
      {"an escape sequence outside the set", "\x1b" "Z", returns},
      {"a private mode outside the set", "\x1b[?1049h", returns},
      {"an SGR outside the set", "\x1b[38;5;1m", returns},
      {"a cursor address outside the screen", "\x1b[26;1H", returns},
      {"a column address outside the screen", "\x1b[81G", returns},
      {"CUU past the top margin", "\x1b[2;24r\x1b[3;1H\x1b[2A", returns},
      {"CUD past the bottom margin", "\x1b[1;24r\x1b[23;1H\x1b[2B", returns},
      {"CUF past the right edge", "\x1b[1;79H\x1b[2C", returns},
      {"CUB past the left edge", "\x1b[1;2H\x1b[2D", returns},
      {"BS in the first column", "\b", returns},
      {"CUB from the column after writing the last", "\x1b[?7l\x1b[1;80HA\x1b[D", returns},
      {"BS from the column after writing the last", "\x1b[1;80HA\b", returns},
      {"a line feed on the last line below the region", "\x1b[1;24r\x1b[25;1H\n", returns},
      {"a reverse index on the first line above the region", "\x1b[2;24r\x1b[1;1H\x1bM", returns},
      {"a scroll region of one line", "\x1b[5;5r", returns},
      {"a scroll region past the screen", "\x1b[1;26r", returns},
      {"a control byte", "\x0e", returns},
      {"a control byte inside a CSI", "\x1b[1\n;1H", returns},
      {"a C1 control as UTF-8", "\xc2\x9b", returns},
      {"an overlong UTF-8 form", "\xe0\x80\xaf", returns},
      {"a surrogate as UTF-8", "\xed\xa0\x80", returns},
      {"a lone continuation byte", "\x80", returns},
      {"CR where LF and CR are not known", "\r", vhf::LineFeed::Unknown},
      {"LF where LF and CR are not known", "\n", vhf::LineFeed::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalModel t(25, 80, {.line_feed = c.line_feed});
    feed(t, c.bytes);
    EXPECT_EQ(t.faults.size(), 1u) << (t.faults.empty() ? "" : t.faults.front());
  }
}

// The line-feed setting: LF returns the carriage behind a pty's ONLCR,
// moves down alone without it; the stricter check refuses a scroll by LF.
TEST(TerminalModel, LineFeedAsTheDriverSendsIt) {
  TerminalModel returns(25, 80, {.line_feed = vhf::LineFeed::Returns});
  TerminalModel down_only(25, 80, {.line_feed = vhf::LineFeed::DownOnly});
  for (TerminalModel* t : {&returns, &down_only}) feed(*t, "AB\nC");
  EXPECT_EQ(row_text(returns, 2), "C");
  EXPECT_EQ(row_text(down_only, 2), "  C");
  TerminalModel by_index(3, 80, {.scroll_by_index_only = true});
  feed(by_index, "\n\n\n\x1b[?7l\x1b[3;1H\x1b" "D");  // handed back, a line end may scroll
  EXPECT_TRUE(by_index.faults.empty());
  feed(by_index, "\n");
  EXPECT_EQ(by_index.faults.size(), 1u);
}

// The screen the model is held to: characters, colours, the cursor.
TEST(TerminalModel, DiffersFromTheScreenInEachWayThatShows) {
  vhf::Screen s;
  s.at(1, 1).byte = 'A';
  s.at(2, 1).byte = 0xCD;  // ═, or the line-drawing set's ─
  s.row = 3;
  s.column = 5;
  s.cursor_visible = true;
  const std::string grey_on_black = "\x1b[0;37;40m\x1b[2J";
  struct Case {
    const char* name;
    bool utf8;
    std::string bytes;
    bool differs;
  } cases[] = {
      {"as the screen", true, grey_on_black + "A\r\n\xe2\x95\x90\x1b[3;5H", false},
      {"as the screen, line drawing", false, grey_on_black + "A\r\n\x1b(0q\x1b(B\x1b[3;5H", false},
      {"the cursor elsewhere", true, grey_on_black + "A\r\n\xe2\x95\x90\x1b[3;6H", true},
      {"the cursor hidden", true, grey_on_black + "A\r\n\xe2\x95\x90\x1b[3;5H\x1b[?25l", true},
      {"another character", true, grey_on_black + "B\r\n\xe2\x95\x90\x1b[3;5H", true},
      {"in bold", true, grey_on_black + "\x1b[1mA\x1b[0;37;40m\r\n\xe2\x95\x90\x1b[3;5H", true},
      {"on blue", true, grey_on_black + "\x1b[44mA\x1b[0;37;40m\r\n\xe2\x95\x90\x1b[3;5H", true},
      {"a blank in the default colours", true, "\x1b[2J\x1b[0;37;40mA\r\n\xe2\x95\x90\x1b[3;5H", true},
      {"an unfinished sequence", true, grey_on_black + "A\r\n\xe2\x95\x90\x1b[3;5H\x1b[", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalModel t(25, 80, {.utf8 = c.utf8});
    feed(t, c.bytes);
    EXPECT_EQ(differs_from(t, s).empty(), !c.differs) << differs_from(t, s);
  }
}

}  // namespace
