// The terminal renderer, checked against the terminal model: whatever the
// program does, the terminal must end up showing the screen model (clipped
// to its size), and it must get there with little output: only changed
// cells, scrolls as scrolls, one write per operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/screen.h"
#include "cp437_table.h"
#include "terminal_model.h"
#include "datagrams.h"
#include "ports/memory_port.h"
#include "rendered_terminal.h"
#include "ports/terminal_display.h"
#include "terminal/terminal_render.h"

namespace vhf {
namespace {

using vhf_test::TerminalModel;

// The renderer's own console: a terminal that also refuses a scroll by
// line feed while the renderer has it (each is sent as IND), and starts
// out showing what an earlier program left.
struct RenderedConsole : vhf_test::RenderedConsole {
  RenderedConsole(int rows, int columns, LineFeed lf = LineFeed::Returns)
      : vhf_test::RenderedConsole(TerminalCaps{}, TerminalSize{rows, columns}, lf) {
    terminal.options.scroll_by_index_only = true;
  }
};

const std::string title = "\xC9" + std::string(63, '\xCD') + "\xBB";

void fill_scroll_area(Console& c) {
  clear_screen(c);
  for (int r = 1; r < scroll_rows; ++r) {
    print_text(c, "LINE " + std::to_string(r) + std::string(static_cast<std::size_t>(r), '*'));
    end_line(c);
  }
  print_text(c, "LAST");
}

// A run that touches every kind of change: clear, text, wraps, scrolls past
// the top, erasing across a wrap, cursor moves, the cursor shown and a bell.
void busy_run(Console& c) {
  clear_screen(c);
  print_text(c, title);
  end_line(c);
  print_text(c, "\xBA        VHF TERRESTRIAL PROPAGATION - MODULE 3                 \xBA");
  end_line(c);
  end_line(c);
  for (int i = 0; i < 30; ++i) {
    put_chars(c, "QUESTION " + std::to_string(i) + "? ");
    set_cursor_visible(c, true);
    put_chars(c, std::string(static_cast<std::size_t>(i * 3 % 70), 'x'));
    set_cursor_visible(c, false);
    end_line(c);
  }
  put_chars(c, std::string(79, 'w'));
  put_chars(c, "ab");  // wraps onto the next line
  erase_last_echo(c);
  erase_last_echo(c);
  flush_changes(c);
  put_chars(c, "\x07\x0b");  // bell, then home
  print_text(c, "TOP");
  locate(c, 10, 25);
  print_text(c, "\xF0\xF0\xF0 PROGRAM COMPLETED \xF0\xF0\xF0");
  set_cursor_visible(c, true);
  end_line(c);
}

const char* line_feed_name(LineFeed lf) {
  return lf == LineFeed::Returns ? "LF returns" : lf == LineFeed::DownOnly ? "LF down only" : "LF unknown";
}

TEST(TerminalRender, TerminalShowsTheModelClippedToItsSize) {
  struct Case { int rows, columns; } cases[] = {{25, 80}, {20, 60}, {24, 80}, {30, 100}, {5, 12}, {1, 80}};
  for (LineFeed lf : {LineFeed::Returns, LineFeed::DownOnly, LineFeed::Unknown}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(k.columns) + "x" + std::to_string(k.rows) + ", " + line_feed_name(lf));
      RenderedConsole t(k.rows, k.columns, lf);
      busy_run(t.c);
      EXPECT_EQ(t.mismatches, std::vector<std::string>{});
      EXPECT_EQ(t.terminal.bells, 1);
      close_screen(t.c);
      EXPECT_EQ(t.terminal.faults, std::vector<std::string>{});
      EXPECT_EQ(t.mismatches, std::vector<std::string>{});
    }
  }
}

// Every byte a cell can hold reaches the terminal as the character of the
// published table: those the writer shows as characters through updates,
// the control bytes it acts on stored straight into cells and repainted.
TEST(TerminalRender, EveryByteShowsItsPublishedCharacter) {
  const std::string acted_on = "\x07\x09\x0A\x0B\x0C\x0D\x1C\x1D\x1E\x1F";
  RenderedConsole t(25, 80);
  clear_screen(t.c);
  std::string shown;
  for (int byte = 0; byte < 256; ++byte)
    if (acted_on.find(static_cast<char>(byte)) == std::string::npos) shown += static_cast<char>(byte);
  put_chars(t.c, shown);
  EXPECT_EQ(t.mismatches, std::vector<std::string>{});
  for (std::size_t k = 0; k < acted_on.size(); ++k)
    t.c.screen.at(10, 1 + static_cast<int>(k)).byte = static_cast<std::uint8_t>(acted_on[k]);
  TerminalModel repainted(25, 80, {.fill = U'#'});
  feed(repainted, render_repaint(t.view, t.c.screen, TerminalSize{25, 80}));
  EXPECT_EQ(differs_from(repainted, t.c.screen), "");
}

TEST(TerminalRender, FirstUpdateTakesTheTerminalOver) {
  RenderedConsole t(25, 80);
  clear_screen(t.c);
  const std::string& first = t.last();
  EXPECT_NE(first.find("\x1b[?7l"), std::string::npos);
  EXPECT_NE(first.find("\x1b[?25l"), std::string::npos);
  EXPECT_NE(first.find("\x1b[1;24r"), std::string::npos);
  const std::size_t colours = first.find("\x1b[0;37;40m");
  ASSERT_NE(colours, std::string::npos);
  EXPECT_LT(colours, first.find("\x1b[2J"));  // the erase takes the colours
  EXPECT_EQ(differs_from(t.terminal, t.c.screen), "");  // the leftover '#' are gone
}

TEST(TerminalRender, SendsOnlyTheCellsThatChanged) {
  RenderedConsole t(25, 80);
  clear_screen(t.c);
  print_text(t.c, title);
  end_line(t.c);
  put_chars(t.c, "ENTER FREQUENCY IN MHZ. ? ");
  set_cursor_visible(t.c, true);
  EXPECT_EQ(t.last(), " \x1b[?25h");  // over the prompt's last blank, then shown
  put_chars(t.c, "1");  // an echoed key: the cursor is already there
  EXPECT_EQ(t.last(), "1");
  erase_last_echo(t.c);
  flush_changes(t.c);
  EXPECT_EQ(t.last(), "\b \b");
  locate(t.c, 1, 1);
  EXPECT_EQ(t.last(), "\x1b[H");
  print_text(t.c, title);  // the same text again: only the cursor moves
  EXPECT_EQ(t.last(), "\x1b[66G");
  put_chars(t.c, "\a");
  EXPECT_EQ(t.last(), "\a");
  EXPECT_EQ(t.mismatches, std::vector<std::string>{});
}

// What a person sees does not change: no bytes at all, not even a cursor
// move; the cursor goes where it is needed only when text is written or
// it shows again, from where the terminal really has it.
TEST(TerminalRender, AnOperationThatChangesNothingVisibleSendsNothing) {
  RenderedConsole t(25, 80);
  clear_screen(t.c);
  print_text(t.c, "ENTER FREQUENCY IN MHZ. ? 150");
  const std::size_t before = t.updates.size();
  end_line(t.c);                    // the hidden cursor to the next line
  end_line(t.c);
  locate(t.c, 10, 25);              // and elsewhere
  print_text(t.c, "");              // no text
  clear_screen(t.c);
  clear_screen(t.c);                // a second clear of a clear screen
  set_cursor_visible(t.c, false);   // already hidden: no operation at all
  ASSERT_EQ(t.updates.size(), before + 6);
  EXPECT_EQ(t.updates[before], "");
  EXPECT_EQ(t.updates[before + 1], "");
  EXPECT_EQ(t.updates[before + 2], "");
  EXPECT_EQ(t.updates[before + 3], "");
  EXPECT_NE(t.updates[before + 4], "");  // the first clear did change the screen
  EXPECT_EQ(t.updates[before + 5], "");
  print_text(t.c, "AB");  // from where the terminal left the cursor (1,30) to the model's 1,1
  EXPECT_EQ(t.last(), "\rAB");
  end_line(t.c);
  set_cursor_visible(t.c, true);  // shows: now it moves
  EXPECT_EQ(t.last(), "\n\x1b[?25h");
  EXPECT_EQ(t.mismatches, std::vector<std::string>{});
}

TEST(TerminalRender, ShortGapsAreWrittenThroughNotJumped) {
  RenderedConsole t(25, 80);
  clear_screen(t.c);
  print_text(t.c, "RANGE WITH 50%");
  EXPECT_EQ(t.last(), "RANGE WITH 50%");
  locate(t.c, 1, 1);
  print_text(t.c, "RANGE WITH 75%");  // two changed cells, the rest the same
  EXPECT_EQ(t.last(), "\b\b\b75");
  locate(t.c, 3, 1);
  // Built up in place: GCC 12 at -O3 takes "A" + std::string(3, ' ') + "B"
  // for an overlapping memcpy (-Wrestrict, a false positive).
  print_text(t.c, std::string("A").append(3, ' ').append("B"));  // three blanks are shorter than a jump
  EXPECT_EQ(t.last(), "\n\nA   B");
  locate(t.c, 4, 1);
  print_text(t.c, std::string("A").append(4, ' ').append("B"));  // four are as long as a jump: jumped
  EXPECT_EQ(t.last(), "\nA\x1b[6GB");
  EXPECT_EQ(t.mismatches, std::vector<std::string>{});
}

TEST(TerminalRender, ScrollIsSentAsAScroll) {
  for (int rows : {25, 20}) {
    SCOPED_TRACE(rows);
    RenderedConsole t(rows, 80);
    fill_scroll_area(t.c);
    end_line(t.c);  // on line 24: lines 1 to 24 move up
    // The region was set once, at take-over; the cursor is on its bottom
    // line already, where the last text was written.
    const std::string region = "\x1b[1;" + std::to_string(std::min(rows, scroll_rows)) + "r";
    EXPECT_EQ(t.last().substr(0, 2), "\x1b" "D");
    int regions_set = 0;
    for (const std::string& u : t.updates) regions_set += u.find(region) != std::string::npos ? 1 : 0;
    EXPECT_EQ(regions_set, 1);
    EXPECT_NE(t.updates.front().find(region), std::string::npos);
    EXPECT_EQ(t.last().find("2J"), std::string::npos);
    // Moved lines are not sent again; a short terminal gets the one line
    // that scrolled into its view.
    const std::string& u = t.last();
    int lines_sent = 0;
    for (std::size_t at = u.find("LINE"); at != std::string::npos; at = u.find("LINE", at + 1)) ++lines_sent;
    EXPECT_EQ(lines_sent, rows < screen_rows ? 1 : 0);
    EXPECT_EQ(t.mismatches, std::vector<std::string>{});
  }
  // From elsewhere, the cursor goes to the bottom line by the shortest way
  // first, to any column: here a line feed.
  RenderedConsole t(25, 80);
  fill_scroll_area(t.c);
  locate(t.c, 23, 3);
  print_text(t.c, "X");
  locate(t.c, 24, 5);
  end_line(t.c);
  EXPECT_EQ(t.last(), "\n\x1b" "D");
  EXPECT_EQ(t.mismatches, std::vector<std::string>{});
}

TEST(TerminalRender, RepaintAfterResizeBringsTheWholeScreenBack) {
  RenderedConsole t(20, 60);
  busy_run(t.c);
  // Grown again: whatever the terminal kept is not trusted; our modes and
  // colours are sent again.
  TerminalModel grown(25, 80, {.fill = U'#', .scroll_by_index_only = true});
  const std::string repaint = render_repaint(t.view, t.c.screen, TerminalSize{25, 80});
  feed(grown, repaint);
  EXPECT_EQ(differs_from(grown, t.c.screen), "");
  EXPECT_NE(repaint.find("\x1b[1;24r"), std::string::npos);
  EXPECT_NE(repaint.find("\x1b[0;37;40m"), std::string::npos);
  EXPECT_NE(repaint.find("\x1b[?7l"), std::string::npos);
  // And the next operation goes on from there.
  t.terminal = grown;
  print_text(t.c, std::string(70, 'z'));
  EXPECT_EQ(t.mismatches, std::vector<std::string>{});
}

TEST(TerminalRender, HandBackLeavesTheLastScreenAndTheUsualModes) {
  RenderedConsole t(25, 80);
  busy_run(t.c);
  set_cursor_visible(t.c, false);
  close_screen(t.c);
  EXPECT_TRUE(t.terminal.cursor_visible);
  EXPECT_TRUE(t.terminal.autowrap);
  EXPECT_EQ(t.terminal.top, 1);
  EXPECT_EQ(t.terminal.bottom, 25);
  EXPECT_EQ(t.terminal.row, 11);
  EXPECT_EQ(t.terminal.column, 1);
  EXPECT_NE(t.terminal.at(10, 25).glyph, U' ');  // the closing text still stands
  EXPECT_EQ(t.mismatches, std::vector<std::string>{});
  EXPECT_NE(t.last().find("\x1b[0m"), std::string::npos);

  TerminalView untouched;
  EXPECT_EQ(render_hand_back(untouched, Screen{}), "");  // never taken over: nothing to undo
}

// At the end the shell writes its prompt where the cursor stands: when it
// is not at the start of a line, the hand-back ends that line (on the last
// row that scrolls the screen by one, as any line end there does).  The
// closing screen already leaves it at the start of row 11.  Before, the
// prompt went on after "? 12".  With output settings that may turn CR and
// LF into something else, the line end is NEL.
TEST(TerminalDisplay, TheHandBackEndsAnOpenLine) {
  struct Case {
    const char* name;
    int row;  // where the question is printed
    const char* reply;
    bool closing_screen;
    LineFeed line_feed;
    int terminal_rows;
    int row_after;
  };
  const Case cases[] = {
      {"a reply typed", 5, "12", false, LineFeed::Returns, 25, 6},
      {"a question unanswered", 5, "", false, LineFeed::DownOnly, 25, 6},
      {"on the scrolling area's last row", 24, "7", false, LineFeed::Returns, 25, 25},
      {"on the terminal's last row", 24, "7", false, LineFeed::Returns, 24, 24},
      {"settings not known", 9, "3", false, LineFeed::Unknown, 25, 10},
      {"settings not known, on the terminal's last row", 24, "3", false, LineFeed::Unknown, 24, 24},
      {"the closing screen", 5, "", true, LineFeed::Returns, 25, 11},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Datagrams socket;
    ASSERT_GE(socket.writer(), 0);
    TerminalDisplay display(socket.writer());
    display.view.line_feed = k.line_feed;
    display.view.size = TerminalSize{k.terminal_rows, 80};
    MemoryWorld no_keys;
    MemoryPort keyboard(no_keys);
    Console c(keyboard, display);
    clear_screen(c);
    print_text(c, "TOP");
    locate(c, k.row, 1);
    print_text(c, "ENTER FREQUENCY IN MHZ. ? ");
    set_cursor_visible(c, true);
    put_chars(c, k.reply);
    flush_changes(c);
    if (k.closing_screen) {
      set_cursor_visible(c, false);
      locate(c, 10, 25);
      print_text(c, "\xF0\xF0\xF0 PROGRAM COMPLETED \xF0\xF0\xF0");
      end_line(c);
    }
    TerminalModel vt(k.terminal_rows, 80, {.line_feed = k.line_feed, .fill = U'#', .scroll_by_index_only = true});
    for (const std::string& w : socket.received()) feed(vt, w);
    close_screen(c);
    const std::vector<std::string> hand_back = socket.received();
    ASSERT_EQ(hand_back.size(), 1u) << "the hand-back in one write";
    feed(vt, hand_back[0]);
    EXPECT_EQ(vt.faults, std::vector<std::string>{});
    EXPECT_EQ(vt.row, k.row_after);
    EXPECT_EQ(vt.column, 1);
    // The last screen stays, moved up a line by a line end on the
    // terminal's last row; the shell's line below it is blank.
    const bool scrolled = k.row == k.terminal_rows;
    // The row as shown, to its last character: the blank after the
    // question mark of a question unanswered does not show.
    std::string question = "ENTER FREQUENCY IN MHZ. ? " + std::string(k.reply);
    question.erase(question.find_last_not_of(' ') + 1);
    if (!k.closing_screen) {
      EXPECT_EQ(row_text(vt, k.row - (scrolled ? 1 : 0)), question);
      EXPECT_EQ(row_text(vt, k.row_after), "");
      EXPECT_EQ(vt.at(1, 1).glyph, scrolled ? U' ' : U'T');
    }
  }
}

// A terminal's view with the cursor at (row, column) (0: not known), row
// `cells_row` showing `cells` from column 1, and LF doing `lf`.
TerminalView view_at(int row, int column, LineFeed lf, int cells_row = 0, std::string_view cells = "") {
  TerminalView v;
  v.taken_over = true;
  v.cursor_row = row;
  v.cursor_column = column;
  v.line_feed = lf;
  for (std::size_t i = 0; i < cells.size(); ++i)
    v.shown.at(cells_row, static_cast<int>(i) + 1).byte = static_cast<std::uint8_t>(cells[i]);
  return v;
}

// Each kind of move, and the lengths where one kind gives way to another:
// a tie keeps the jump (or the full address) over the cells written again.
TEST(TerminalRender, CursorMotionIsTheShortestWay) {
  constexpr LineFeed returns = LineFeed::Returns, down_only = LineFeed::DownOnly, unknown = LineFeed::Unknown;
  const std::string rule = std::string(10, '\xCD');  // three UTF-8 bytes a cell
  struct Case {
    const char* name;
    TerminalView from;
    int row, column;
    std::string bytes;
  } cases[] = {
      {"not known: full address", view_at(0, 0, returns), 5, 10, "\x1b[5;10H"},
      {"not known: home", view_at(0, 0, returns), 1, 1, "\x1b[H"},
      {"not known: first column, no column number", view_at(0, 0, returns), 12, 1, "\x1b[12H"},
      {"not known: first line, no line number", view_at(0, 0, returns), 1, 40, "\x1b[;40H"},
      {"already there", view_at(7, 7, returns), 7, 7, ""},
      // Right along the row, over blanks (one byte a cell).
      {"right 1: the blank written again", view_at(3, 5, returns), 3, 6, " "},
      {"right 3: three blanks, one shorter than CUF", view_at(3, 5, returns), 3, 8, "   "},
      {"right 4: CHA ties the blanks and wins", view_at(3, 5, returns), 3, 9, "\x1b[9G"},
      {"right 9: CUF", view_at(3, 5, returns), 3, 14, "\x1b[9C"},
      {"right 10: CHA ties CUF and comes first", view_at(3, 5, returns), 3, 15, "\x1b[15G"},
      {"right 5 from column 50: CUF beats CHA and the blanks", view_at(3, 50, returns), 3, 55, "\x1b[5C"},
      {"right over a box rule: CUF ties one cell", view_at(3, 1, returns, 3, rule), 3, 2, "\x1b[C"},
      {"right over text", view_at(3, 1, returns, 3, "ABC"), 3, 4, "ABC"},
      // Left along the row.
      {"left 1: BS", view_at(3, 9, returns), 3, 8, "\b"},
      {"left 4: BS ties CUB and comes first", view_at(3, 20, returns), 3, 16, "\b\b\b\b"},
      {"left 5: CUB", view_at(3, 20, returns), 3, 15, "\x1b[5D"},
      {"to column 1: CR", view_at(3, 40, returns), 3, 1, "\r"},
      {"to column 1, LF down only: CR", view_at(3, 40, down_only), 3, 1, "\r"},
      {"to column 1, LF unknown: no CR, CHA", view_at(3, 40, unknown), 3, 1, "\x1b[G"},
      {"to column 1 from column 3, LF unknown: BS", view_at(3, 3, unknown), 3, 1, "\b\b"},
      {"CR and two cells beat CHA", view_at(3, 40, returns, 3, "AB"), 3, 3, "\rAB"},
      {"CR and three cells tie CHA, which comes first", view_at(3, 40, returns, 3, "ABC"), 3, 4, "\x1b[4G"},
      // Down.
      {"next line, LF returns: LF", view_at(5, 30, returns), 6, 1, "\n"},
      {"next line, LF down only: LF and CR", view_at(5, 30, down_only), 6, 1, "\n\r"},
      {"next line, LF unknown: short CUP beats IND and CHA", view_at(5, 30, unknown), 6, 1, "\x1b[6H"},
      {"down 1 keeping the column: IND", view_at(5, 30, returns), 6, 30, "\x1b" "D"},
      {"down 1 keeping the column, LF down only: LF", view_at(5, 30, down_only), 6, 30, "\n"},
      {"down 2 keeping the column: VPA ties CUD and IND twice", view_at(5, 30, returns), 7, 30, "\x1b[7d"},
      {"down 3 lines to column 1, LF returns: LF three times", view_at(5, 30, returns), 8, 1, "\n\n\n"},
      {"down 4 lines to column 1, LF returns: LF ties CUP", view_at(5, 30, returns), 9, 1, "\x1b[9H"},
      {"down 2 and right 2", view_at(5, 30, returns, 7, "ABCD"), 7, 3, "\n\nAB"},
      {"down to the bottom margin: IND", view_at(23, 8, returns), 24, 8, "\x1b" "D"},
      {"down across the bottom margin: never relative", view_at(24, 8, returns), 25, 8, "\x1b[25d"},
      {"down across it to column 1: CUP ties VPA and comes first", view_at(20, 1, returns), 25, 1, "\x1b[25H"},
      // Up.
      {"up 1: CUU", view_at(10, 5, returns), 9, 5, "\x1b[A"},
      {"up to line 1: VPA ties CUU", view_at(10, 5, returns), 1, 5, "\x1b[d"},
      {"up 9 keeping the column: CUU", view_at(20, 5, returns), 11, 5, "\x1b[9A"},
      {"up from line 25", view_at(25, 5, returns), 24, 5, "\x1b[A"},
      {"up and left to column 1", view_at(12, 30, returns), 10, 1, "\x1b[10H"},
      // The column not known (the last column was written): along the row
      // only by CR or an address.
      {"column not known, next line: LF", view_at(5, 0, returns), 6, 1, "\n"},
      {"column not known, same row: CR and blanks", view_at(5, 0, returns), 5, 3, "\r  "},
      {"column not known, LF unknown: CHA", view_at(5, 0, unknown), 5, 3, "\x1b[3G"},
      {"column not known, line above: CUP ties CUU and CR", view_at(5, 0, returns), 4, 1, "\x1b[4H"},
      {"column not known, next line, further right", view_at(5, 0, returns, 6, "AB"), 6, 3, "\nAB"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(cursor_motion(k.from, k.row, k.column), k.bytes);
    // And the terminal agrees on where the cursor went.
    if (k.from.cursor_row == 0) continue;
    TerminalModel vt(25, 80, {.line_feed = k.from.line_feed, .scroll_by_index_only = true});
    vt.row = k.from.cursor_row;
    vt.column = k.from.cursor_column > 0 ? k.from.cursor_column : 80;
    vt.past_edge = k.from.cursor_column == 0;
    vt.bottom = scroll_rows;
    vt.autowrap = false;
    for (int r = 1; r <= screen_rows; ++r)
      for (int c = 1; c <= screen_columns; ++c) vt.at(r, c).glyph = published_cp437[k.from.shown.at(r, c).byte];
    const auto before = vt.cells;
    feed(vt, k.bytes);
    EXPECT_EQ(vt.row, k.row);
    EXPECT_EQ(vt.column, k.column);
    EXPECT_EQ(vt.cells, before);
    EXPECT_EQ(vt.faults, std::vector<std::string>{});
  }
}

// One operation reaches the terminal as one write(): a datagram socket
// keeps the writes apart.
TEST(TerminalDisplay, WritesEachOperationOnceAndNothingBeforeTheFirst) {
  Datagrams socket;
  ASSERT_GE(socket.writer(), 0);
  TerminalDisplay display(socket.writer());
  MemoryWorld no_keys;
  MemoryPort keyboard(no_keys);
  Console c(keyboard, display);
  EXPECT_EQ(socket.received().size(), 0u);
  clear_screen(c);
  print_text(c, title);
  fill_scroll_area(c);
  const std::vector<std::string> got = socket.received();
  // clear and title; then clear, 23 times a line, and LAST (a line end
  // changes nothing a person sees: it writes nothing)
  EXPECT_EQ(got.size(), 2u + 1u + (scroll_rows - 1) + 1u);
  TerminalModel vt(25, 80);
  for (const std::string& w : got) feed(vt, w);
  EXPECT_EQ(differs_from(vt, c.screen), "");
}

}  // namespace
}  // namespace vhf
