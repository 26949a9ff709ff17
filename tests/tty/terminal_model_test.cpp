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
  };
  const Case cases[] = {
      {"text, CR LF", "AB\r\nC", {"AB", "C"}, 2, 2},
      {"a cursor address", "AB\x1b[2;3HC", {"AB", "  C"}, 2, 4},
      {"moves along row and column", "\x1b[3;5HX\x1b[2AY\x1b[3DZ\x1b[10GW\x1b[2dV", {"   Z Y   W", "          V", "    X"}, 2, 12},
      {"backspace, tab", "ABC\b\bx\ty", {"AxC     y"}, 1, 10},
      {"the line-drawing set", "\x1b(0lqk\r\nx x\r\nmqj\x1b(B q", {"┌─┐", "│ │", "└─┘ q"}, 3, 6},
      {"UTF-8 characters", "\xe2\x95\x94\xe2\x95\x90\xe2\x89\xa1", {"╔═≡"}, 1, 4},
      {"autowrap off: the last column is written again", "\x1b[?7l\x1b[1;79HABC", {std::string(78, ' ') + "AC"}, 1, 80},
      {"autowrap on: the wrap waits for the next character", "\x1b[1;80HAB", {std::string(79, ' ') + "A", "B"}, 2, 2},
      {"erase line to the end, erase characters", "ABCDEF\x1b[1;3H\x1b[K\x1b[1;1H\x1b[1X", {" B"}, 1, 1},
      {"clear", "AB\r\nCD\x1b[2J", {"", ""}, 2, 3},
      {"a scroll region: index at its bottom scrolls it alone",
       "1\r\n2\r\n3\r\n4\x1b[1;3r\x1b[3;1H\x1b" "D", {"2", "3", "", "4"}, 3, 1},
      {"reverse index at the top", "1\r\n2\x1b[1;1H\x1bM", {"", "1", "2"}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalModel t(25, 80, true, true);
    feed(t, c.bytes);
    for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(row_text(t, static_cast<int>(r) + 1), c.rows[r]) << r + 1;
    EXPECT_EQ(t.row, c.row);
    EXPECT_EQ(t.column, c.column);
    EXPECT_TRUE(t.not_understood.empty());
  }
}

TEST(TerminalModel, LineDrawingCellsAreMarked) {
  TerminalModel t(25, 80, false, true);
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
    TerminalModel t(25, 80, true, bce);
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
  TerminalModel t(25, 80, false, true);
  feed(t, "A\xe2\x95\x94" "B");
  EXPECT_EQ(t.not_understood.size(), 3u);
  EXPECT_EQ(row_text(t, 1), "AB");
}

TEST(TerminalModel, UnknownSequencesAreListed) {
  TerminalModel t(25, 80, true, true);
  feed(t, "\x1b[5n\x1b" "Z\x1b[?1049h");
  EXPECT_EQ(t.not_understood, (std::vector<std::string>{"\x1b[5n", "\x1bZ", "\x1b[?1049h"}));
}

}  // namespace
