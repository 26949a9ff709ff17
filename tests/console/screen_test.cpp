#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fixture.h"
#include "numbers/program_end.h"

using namespace vhf;

namespace {

std::string repeat(char ch, int n) { return std::string(static_cast<std::size_t>(n), ch); }

struct FitCase {
  const char* name;
  int start_column;
  int length;
  bool through_print_text;
  int first_row, first_column;  // where the first byte lands
  int end_row, end_column;      // the cursor afterwards
};

// The line-fit test of print_text against plain put_chars, starting on row 3.
const FitCase fit_cases[] = {
    {"80 bytes fill the line", 1, 80, true, 3, 1, 4, 1},
    {"81 bytes start a new line first", 1, 81, true, 4, 1, 5, 2},
    {"40 bytes from column 41 fit", 41, 40, true, 3, 41, 4, 1},
    {"40 bytes from column 42 move down", 42, 40, true, 4, 1, 4, 41},
    {"put_chars from column 42 wraps in place", 42, 40, false, 3, 42, 4, 2},
    {"empty text never starts a line", 80, 0, true, 3, 80, 3, 80},
};

TEST(ScreenModel, LineFitTest) {
  for (const FitCase& t : fit_cases) {
    SCOPED_TRACE(t.name);
    MemoryConsole m;
    m.move_to(3, t.start_column);
    std::string text = repeat('x', t.length);
    if (!text.empty()) text[0] = 'A';
    if (t.through_print_text)
      print_text(m.console, text);
    else
      put_chars(m.console, text);
    if (t.length > 0) {
      EXPECT_EQ(m.console.screen.at(t.first_row, t.first_column).byte, 'A');
    }
    EXPECT_EQ(m.cursor(), std::make_pair(t.end_row, t.end_column));
  }
}

TEST(ScreenModel, EightyOneBytesLeaveAnEmptyLineAbove) {
  MemoryConsole m;
  print_text(m.console, repeat('x', 81));
  EXPECT_EQ(m.trimmed_row(1), "");
  EXPECT_EQ(m.trimmed_row(2), repeat('x', 80));
  EXPECT_EQ(m.trimmed_row(3), "x");
}

TEST(ScreenModel, ScrollingMovesLinesOneToTwentyFourOnly) {
  MemoryConsole m;
  for (int r = 1; r <= 24; ++r) {
    print_text(m.console, "line " + std::to_string(r));
    if (r < 24) end_line(m.console);
  }
  end_line(m.console);  // on line 24: scrolls
  EXPECT_EQ(m.trimmed_row(1), "line 2");
  EXPECT_EQ(m.trimmed_row(23), "line 24");
  EXPECT_EQ(m.trimmed_row(24), "");
  EXPECT_EQ(m.trimmed_row(25), "");
  EXPECT_EQ(m.cursor(), std::make_pair(24, 1));
}

TEST(ScreenModel, LastCellOfLineTwentyFourScrollsAtOnce) {
  MemoryConsole m;
  print_text(m.console, "top");
  m.move_to(24, 80);
  put_chars(m.console, "Z");
  EXPECT_EQ(m.trimmed_row(23), repeat(' ', 79) + "Z");
  EXPECT_EQ(m.trimmed_row(1), "");  // "top" has gone
  EXPECT_EQ(m.cursor(), std::make_pair(24, 1));
  EXPECT_EQ(m.trimmed_row(25), "");
}

struct ControlCase {
  const char* name;
  int row, column;
  std::string bytes;
  int end_row, end_column;
};

const ControlCase control_cases[] = {
    {"cursor left across a line start", 5, 1, "\x1d", 4, 80},
    {"cursor left at the top left stays", 1, 1, "\x1d", 1, 1},
    {"cursor right across a line end", 5, 80, "\x1c", 6, 1},
    {"cursor right at line 24 column 80 stays", 24, 80, "\x1c", 24, 80},
    {"cursor up", 5, 7, "\x1e", 4, 7},
    {"cursor up on line 1 stays", 1, 7, "\x1e", 1, 7},
    {"cursor down", 5, 7, "\x1f", 6, 7},
    {"cursor down never enters line 25", 24, 7, "\x1f", 24, 7},
    {"home", 9, 30, "\x0b", 1, 1},
    {"tab to the next multiple of eight", 3, 1, "\t", 3, 9},
    {"tab from column 9", 3, 9, "\t", 3, 17},
    {"tab from column 12", 3, 12, "\t", 3, 17},
    {"tab from column 80 wraps", 3, 80, "\t", 4, 1},
    {"line feed is a new line", 3, 12, "\n", 4, 1},
    {"bell does not move", 3, 12, "\a", 3, 12},
    {"erase sequence across a wrap", 7, 1, "\x1d \x1d", 6, 80},
};

TEST(ScreenModel, ControlBytes) {
  for (const ControlCase& t : control_cases) {
    SCOPED_TRACE(t.name);
    MemoryConsole m;
    m.move_to(t.row, t.column);
    put_chars(m.console, t.bytes);
    EXPECT_EQ(m.cursor(), std::make_pair(t.end_row, t.end_column));
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(m.trimmed_row(r), "") << "row " << r;
  }
}

TEST(ScreenModel, EraseSequenceBlanksTheCellOnTheRowAbove) {
  MemoryConsole m;
  m.move_to(6, 80);
  put_chars(m.console, "Q");
  ASSERT_EQ(m.cursor(), std::make_pair(7, 1));
  put_chars(m.console, "\x1d \x1d");
  EXPECT_EQ(m.trimmed_row(6), "");
  EXPECT_EQ(m.cursor(), std::make_pair(6, 80));
}

TEST(ScreenModel, OtherControlBytesShowAsGraphics) {
  MemoryConsole m;
  put_chars(m.console, std::string("\x08\x1b\x7f\x01", 4));
  EXPECT_EQ(m.trimmed_row(1), "◘←⌂☺");
  EXPECT_EQ(m.cursor(), std::make_pair(1, 5));
}

TEST(ScreenModel, FormFeedClearsAsClearScreenDoes) {
  MemoryConsole m;
  print_text(m.console, "something");
  m.move_to(12, 12);
  put_chars(m.console, "\x0c");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(m.trimmed_row(r), "");
  EXPECT_EQ(m.cursor(), std::make_pair(1, 1));
  EXPECT_EQ(m.world.bells, 0);
  put_chars(m.console, "\a");
  EXPECT_EQ(m.world.bells, 1);
}

TEST(ScreenModel, ClearScreenBlanksAllTwentyFiveLines) {
  MemoryConsole m;
  m.console.screen.at(25, 3).byte = 'x';  // only clear_screen and close_screen touch line 25
  print_text(m.console, "abc");
  clear_screen(m.console);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(m.trimmed_row(r), "");
  EXPECT_EQ(m.cursor(), std::make_pair(1, 1));
}

TEST(ScreenModel, LocateLimits) {
  struct Case { int row, column; bool ok; };
  const Case cases[] = {{24, 80, true}, {10, 25, true}, {1, 1, true},
                        {25, 1, false}, {0, 1, false}, {1, 0, false}, {1, 81, false}, {26, 1, false}};
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << t.row << "," << t.column);
    MemoryConsole m;
    m.move_to(3, 3);
    if (t.ok) {
      locate(m.console, t.row, t.column);
      EXPECT_EQ(m.cursor(), std::make_pair(t.row, t.column));
    } else {
      try {
        locate(m.console, t.row, t.column);
        ADD_FAILURE() << "no fault";
      } catch (const ProgramEnd& e) {
        EXPECT_EQ(e.reason, EndReason::Fault);
        EXPECT_EQ(e.fault_number, 5);
      }
      EXPECT_EQ(m.cursor(), std::make_pair(3, 3));
    }
  }
}

TEST(ScreenModel, TitleLineLeavesTheCursorInColumnSixtySix) {
  MemoryConsole m;
  print_text(m.console, repeat('=', 65));
  EXPECT_EQ(m.cursor(), std::make_pair(1, 66));
}

TEST(ScreenModel, PendingBreakDropsThePrintedText) {
  MemoryConsole m;
  print_text(m.console, "before");
  type_bytes(m.world, "typed ahead");
  break_pending = true;
  try {
    print_text(m.console, "after");
    ADD_FAILURE() << "no end";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.reason, EndReason::Break);
  }
  EXPECT_FALSE(break_pending);
  EXPECT_TRUE(m.world.keys.empty());
  EXPECT_EQ(m.trimmed_row(1), "before");
  // put_chars and end_line never end the program.
  break_pending = true;
  put_chars(m.console, "!");
  end_line(m.console);
  EXPECT_EQ(m.trimmed_row(1), "before!");
}

TEST(ScreenModel, EachOperationReachesThePortOnce) {
  MemoryConsole m;
  print_text(m.console, "a long text that wraps " + repeat('w', 100));
  end_line(m.console);
  clear_screen(m.console);
  EXPECT_EQ(m.world.shows, 3);
}

TEST(ScreenModel, CloseScreenBlanksLineTwentyFiveAndKeepsTheRest) {
  MemoryConsole m;
  print_text(m.console, "kept");
  m.console.screen.at(25, 1).byte = 'x';
  close_screen(m.console);
  EXPECT_TRUE(m.world.handed_back);
  EXPECT_EQ(m.trimmed_row(1), "kept");
  EXPECT_EQ(vhf::screen_lines(m.world.shown)[24], repeat(' ', 80));
  print_text(m.console, "late");  // nothing reaches the port after the end
  EXPECT_EQ(vhf::screen_text(m.world.shown).substr(0, 5), "kept\n");
}

}  // namespace

// A text is stored in runs, eight bytes at a time where it can and its
// last bytes as one word over the one before: every byte, at every place
// in runs of the lengths around one, two and three words, and near the end
// of a row, must leave the screen and the changes as the same bytes
// written one at a time do.
TEST(ScreenModel, TextInRunsEqualsByteByByte) {
  const std::string plain = "ENTER FREQUENCY IN MHZ. ";
  const std::size_t lengths[] = {0, 1, 6, 7, 8, 9, 14, 15, 16, 17, 23};
  for (int b = 0; b < 256; ++b) {
    for (int start : {1, 60, 75}) {
      for (std::size_t length : lengths) {
        for (std::size_t at = 0; at <= length; ++at) {
          std::string text = plain.substr(0, length);
          text.insert(at, 1, static_cast<char>(b));
          MemoryConsole whole;
          MemoryConsole single;
          whole.move_to(5, start);
          single.move_to(5, start);
          put_chars(whole.console, text);
          for (char ch : text) put_chars(single.console, std::string(1, ch));
          SCOPED_TRACE("byte " + std::to_string(b) + " at " + std::to_string(at) + " of " +
                       std::to_string(length + 1) + " from column " + std::to_string(start));
          ASSERT_EQ(whole.console.screen.cells, single.console.screen.cells);
          ASSERT_EQ(whole.cursor(), single.cursor());
          std::vector<ChangeKind> whole_kinds;
          std::vector<ChangeKind> single_kinds;
          for (const Change& ch : whole.world.all_changes) whole_kinds.push_back(ch.kind);
          for (const Change& ch : single.world.all_changes) single_kinds.push_back(ch.kind);
          ASSERT_EQ(whole_kinds, single_kinds);
        }
      }
    }
  }
}

// A display that checks, for every Text change it is shown, that `plain`
// is set exactly when each of its bytes lies in 0x20 to 0x7E.
struct PlainCheck final : Display {
  int texts = 0;
  int wrong = 0;
  void show(const Screen&, std::span<const Change> changes) override {
    for (const Change& ch : changes) {
      if (ch.kind != ChangeKind::Text) continue;
      ++texts;
      bool all = true;
      for (char b : ch.text) all = all && static_cast<unsigned char>(b) >= 0x20 && static_cast<unsigned char>(b) < 0x7F;
      if (all != ch.plain) ++wrong;
    }
  }
  void hand_back(const Screen&) override {}
};

// The writer finds out whether a run is plain as it stores it, a word at a
// time and byte by byte at the end: every byte, at every place in runs
// around one, two and three words and across the end of a row.
TEST(ScreenModel, TextSaysWhetherItsBytesShowAsThemselves) {
  const std::string plain = "ENTER FREQUENCY IN MHZ. ";
  const std::size_t lengths[] = {0, 1, 6, 7, 8, 9, 14, 15, 16, 17, 23};
  int texts = 0;
  for (int b = 0; b < 256; ++b) {
    for (int start : {1, 70}) {
      for (std::size_t length : lengths) {
        for (std::size_t at = 0; at <= length; ++at) {
          std::string text = plain.substr(0, length);
          text.insert(at, 1, static_cast<char>(b));
          MemoryWorld world;
          MemoryPort keys(world);
          PlainCheck check;
          Console c(keys, check);
          c.screen.row = 5;
          c.screen.column = start;
          put_chars(c, text);
          ASSERT_EQ(check.wrong, 0) << "byte " << b << " at " << at << " of " << length + 1 << " from column " << start;
          texts += check.texts;
        }
      }
    }
  }
  EXPECT_GT(texts, 0);
}

// The line editor's echo takes a shorter way than put_chars: for every
// printable byte, in the middle and the last column of a row and at the
// end of line 24, where it wraps and scrolls, it must leave the same
// screen, cursor and changes as put_chars does.
TEST(ScreenModel, EchoOfOneCharacterEqualsPutChars) {
  for (int b = 0x20; b <= 0x7E; ++b) {
    for (const auto& [row, column] : std::vector<std::pair<int, int>>{{1, 1}, {5, 40}, {5, 80}, {24, 79}, {24, 80}}) {
      MemoryConsole echoed;
      MemoryConsole put;
      echoed.move_to(row, column);
      put.move_to(row, column);
      const std::string ch(1, static_cast<char>(b));
      echo_char(echoed.console, ch);
      put_chars(put.console, ch);
      SCOPED_TRACE("byte " + std::to_string(b) + " at " + std::to_string(row) + "," + std::to_string(column));
      ASSERT_EQ(echoed.console.screen.cells, put.console.screen.cells);
      ASSERT_EQ(echoed.cursor(), put.cursor());
      ASSERT_EQ(echoed.world.shows, put.world.shows);
      std::vector<ChangeKind> echoed_kinds;
      std::vector<ChangeKind> put_kinds;
      for (const Change& c : echoed.world.all_changes) echoed_kinds.push_back(c.kind);
      for (const Change& c : put.world.all_changes) put_kinds.push_back(c.kind);
      ASSERT_EQ(echoed_kinds, put_kinds);
    }
  }
}
