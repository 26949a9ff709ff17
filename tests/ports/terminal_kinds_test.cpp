// The renderer on terminals that do less than an xterm: one that is not
// UTF-8 (no byte above 0x7F, box lines through the VT100 line-drawing set)
// and one that erases in its own default colours (no bce).  Every update is
// fed to a terminal of that kind, which must show every cell of every
// screen light grey on black, and the character the cell holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/screen.h"
#include "ports/memory_port.h"
#include "terminal/terminal_render.h"
#include "rendered_terminal.h"
#include "terminal_model.h"

namespace vhf {
namespace {

const char* kind_name(const TerminalCaps& caps) {
  if (caps.utf8) return caps.bce ? "UTF-8, bce" : "UTF-8, no bce";
  return caps.bce ? "not UTF-8, bce" : "not UTF-8, no bce";
}

// A terminal of that kind, its bytes as written (no driver between), left
// by an earlier program with text in its colours and, where we shift sets
// ourselves, the line-drawing set in force.
struct KindConsole : vhf_test::RenderedConsole {
  explicit KindConsole(TerminalCaps caps, int rows = 25, int columns = 80)
      : vhf_test::RenderedConsole(caps, TerminalSize{rows, columns}, LineFeed::DownOnly, U' ') {
    vhf_test::feed(terminal, caps.utf8 ? "\x1b[35;44m#####" : "\x1b[35;44m#####\x1b(0");
  }
};

const std::string rule = std::string(63, '\xCD');

// The dialogue's kinds of screen: the title box, questions that scroll it
// away, a reply typed and taken back, the results screen after a clear,
// the closing screen.
void dialogue_like_run(Console& c) {
  clear_screen(c);
  print_text(c, "\xC9" + rule + "\xBB");
  end_line(c);
  print_text(c, "\xBA        VHF TERRESTRIAL PROPAGATION - MODULE 3                 \xBA");
  end_line(c);
  print_text(c, "\xC8" + rule + "\xBC");
  end_line(c);
  for (int i = 0; i < 14; ++i) {
    end_line(c);
    put_chars(c, "ENTER HEIGHT OF HIGHER ANTENNA, IN FEET: ? ");
    set_cursor_visible(c, true);
    put_chars(c, "1\x82");  // a character above 0x7F in the reply's place
    erase_last_echo(c);
    flush_changes(c);
    put_chars(c, "00");
    set_cursor_visible(c, false);
    end_line(c);
  }
  clear_screen(c);
  print_text(c, "\xC9" + rule + "\xBB");
  end_line(c);
  locate(c, 14, 1);
  print_text(c, "RANGE WITH 50% RELIABILITY IS 115.3 MILES ");
  clear_screen(c);
  locate(c, 10, 25);
  print_text(c, "\xF0\xF0\xF0 PROGRAM COMPLETED \xF0\xF0\xF0");
  set_cursor_visible(c, true);
}

struct Kind {
  TerminalCaps caps;
  int rows, columns;
};

std::vector<Kind> every_kind() {
  std::vector<Kind> kinds;
  for (bool utf8 : {true, false})
    for (bool bce : {true, false})
      for (auto [rows, columns] : {std::pair{25, 80}, {20, 60}, {30, 100}})
        kinds.push_back(Kind{TerminalCaps{true, bce, utf8}, rows, columns});
  return kinds;
}

TEST(TerminalKinds, EveryCellOfEveryScreenAsThatTerminalShowsIt) {
  for (const Kind& kind : every_kind()) {
    SCOPED_TRACE(std::string(kind_name(kind.caps)) + ", " + std::to_string(kind.columns) + "x" +
                 std::to_string(kind.rows));
    KindConsole t(kind.caps, kind.rows, kind.columns);
    dialogue_like_run(t.c);
    // A repaint, as after a resize or a stop, trusts nothing the terminal
    // shows.
    t.repaint(t.c.screen, t.view.size);
    ASSERT_TRUE(t.mismatches.empty()) << t.mismatches.size() << " cells wrong, the first " << t.mismatches.front();
    close_screen(t.c);
    EXPECT_EQ(t.mismatches, std::vector<std::string>{});
    EXPECT_FALSE(t.terminal.line_drawing) << "the line-drawing set was left in force";
    if (!kind.caps.utf8) {
      for (const std::string& u : t.updates)
        for (char b : u) ASSERT_GE(static_cast<signed char>(b), 0) << "a byte above 0x7F";
    }
  }
}

// With bce the screen's blanks are erased, not written: the bytes of a
// clear do not grow with the blanks.
TEST(TerminalKinds, BlanksAreWrittenOnlyWithoutBce) {
  for (bool bce : {true, false}) {
    SCOPED_TRACE(bce ? "bce" : "no bce");
    KindConsole t(TerminalCaps{true, bce, true});
    clear_screen(t.c);
    const std::size_t spaces = std::count(t.updates.back().begin(), t.updates.back().end(), ' ');
    EXPECT_EQ(spaces, bce ? 0u : 25u * 80u);
    const std::size_t after_clear = t.updates.size();
    print_text(t.c, "X");
    for (int i = 0; i < scroll_rows; ++i) end_line(t.c);  // the last one scrolls
    std::size_t written = 0;
    for (std::size_t i = after_clear; i < t.updates.size(); ++i)
      written += std::count(t.updates[i].begin(), t.updates[i].end(), ' ');
    EXPECT_EQ(written, bce ? 0u : 80u) << "the line scrolled in";
  }
}

TerminalView on_row_3(int column, bool utf8, bool line_drawing, const std::string& cells) {
  TerminalView v;
  v.caps = TerminalCaps{true, true, utf8};
  v.line_drawing = line_drawing;
  v.line_feed = LineFeed::Returns;
  v.taken_over = true;
  v.cursor_row = 3;
  v.cursor_column = column;
  for (std::size_t i = 0; i < cells.size(); ++i) v.shown.at(3, column + static_cast<int>(i)).byte = static_cast<std::uint8_t>(cells[i]);
  return v;
}

// The cost of writing cells again to move the cursor counts the shifts to
// and from the line-drawing set, and the way leaves the set in force as it
// found it.
TEST(TerminalKinds, CursorMotionCountsTheShiftsOfCharacterSet) {
  const std::string box = "\xCD\xCD";  // ══
  struct Case {
    const char* name;
    TerminalView from;
    int to;
    std::string bytes;
  } cases[] = {
      {"UTF-8: a rule costs three bytes a cell", on_row_3(10, true, false, box), 12, "\x1b[2C"},
      {"ASCII in force, over ASCII text", on_row_3(10, false, false, "ab"), 12, "ab"},
      {"ASCII in force, over a rule: shift there and back", on_row_3(10, false, false, box), 12, "\x1b[2C"},
      {"line drawing in force, over a rule", on_row_3(10, false, true, box), 12, "qq"},
      {"line drawing in force, three cells of a rule", on_row_3(10, false, true, "\xCD\xCD\xCD"), 13, "qqq"},
      {"line drawing in force, over ASCII text", on_row_3(10, false, true, "ab"), 12, "\x1b[2C"},
      {"ASCII in force, one rule cell", on_row_3(10, false, false, "\xCD"), 11, "\x1b[C"},
      {"line drawing in force, a blank", on_row_3(10, false, true, " "), 11, "\x1b[C"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(cursor_motion(k.from, 3, k.to), k.bytes);
  }
}

// Outside UTF-8 the set in force is ours from the take-over on, whatever
// the program before or the shell during a stop left, and the shell gets
// the ASCII set back, whatever the last cell drawn was.  Text in the range
// that the line-drawing set redraws (lower case, "_", "{|}~") shows which
// set is in force.
TEST(TerminalKinds, TheCharacterSetIsOursFromTakeOverToHandBack) {
  const struct {
    const char* name;
    void (*run)(KindConsole&);
  } cases[] = {
      {"take-over, lower case first", [](KindConsole& t) { print_text(t.c, "ab_{|}~ or"); }},
      {"repaint after a stop the shell left in line drawing",
       [](KindConsole& t) {
         print_text(t.c, "ab_{|}~ \xCD");
         t.hand_back(t.c.screen);
         vhf_test::feed(t.terminal, "$ fg\r\n\x1b(0");
         t.repaint(t.c.screen, t.view.size);
       }},
      {"hand-back after an update that ends on a box character", [](KindConsole& t) { print_text(t.c, "ab \xCD\xBC"); }},
      {"hand-back after a repaint that ends on a box character",
       [](KindConsole& t) {
         print_text(t.c, "ab \xCD\xBC");
         t.repaint(t.c.screen, t.view.size);
       }},
  };
  for (const auto& k : cases) {
    for (bool bce : {true, false}) {
      SCOPED_TRACE(std::string(k.name) + (bce ? ", bce" : ", no bce"));
      KindConsole t(TerminalCaps{true, bce, false});
      k.run(t);
      EXPECT_EQ(t.mismatches, std::vector<std::string>{});
      close_screen(t.c);
      EXPECT_FALSE(t.terminal.line_drawing) << "the shell is left in the line-drawing set";
      vhf_test::feed(t.terminal, "\r\nls_x");
      EXPECT_FALSE(t.terminal.at(t.terminal.row, 1).line_drawing);
      EXPECT_EQ(t.terminal.faults, std::vector<std::string>{});
    }
  }
}

TEST(TerminalKinds, TheTitleBoxThroughTheLineDrawingSet) {
  KindConsole t(TerminalCaps{true, true, false});
  clear_screen(t.c);
  print_text(t.c, "\xC9" + rule + "\xBB");
  end_line(t.c);
  print_text(t.c, "\xBA AB \xBA");
  // A shift only where the set changes; the blank after the first line
  // is jumped, not written in the other set, and the one after B written.
  EXPECT_EQ(t.updates.back(), "\n\rx\x1b[C\x1b(BAB \x1b(0x");
  EXPECT_EQ(t.updates[t.updates.size() - 3], "\x1b(0l" + std::string(63, 'q') + "k");
}

}  // namespace
}  // namespace vhf
