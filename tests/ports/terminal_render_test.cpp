// The terminal renderer, checked against a small VT100 model of the
// terminal: whatever the program does, the terminal must end up showing the
// screen model (clipped to its size), and it must get there with little
// output: only changed cells, scrolls as scrolls, one write per operation.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "console/screen.h"
#include "cp437_table.h"
#include "ports/memory_port.h"
#include "ports/terminal_display.h"
#include "ports/terminal_render.h"

namespace vhf {
namespace {

std::string code_point(char32_t u) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(u));
  return hex;
}

// The subset of a VT100 that the renderer may use, with UTF-8 decoded to
// the character each cell shows.  Anything else it sends, a malformed or
// overlong UTF-8 sequence, and any write or cursor address outside the
// terminal, is a fault.
struct Vt {
  int rows;
  int columns;
  std::vector<std::vector<char32_t>> cells;
  int row = 1, column = 1;
  int top = 1, bottom;
  bool autowrap = true;
  bool cursor_visible = true;
  int bells = 0;
  std::vector<std::string> faults;

  Vt(int r, int c, char32_t fill = U' ')
      : rows(r), columns(c), cells(r, std::vector<char32_t>(c, fill)), bottom(r) {}

  void scroll_up() {
    for (int r = top; r < bottom; ++r) cells[r - 1] = cells[r];
    cells[bottom - 1].assign(columns, U' ');
  }

  void csi(const std::string& params, char final) {
    std::vector<int> n;
    std::size_t at = params[0] == '?' ? 1 : 0;
    while (at <= params.size()) {
      const std::size_t semi = std::min(params.find(';', at), params.size());
      const std::string part = params.substr(at, semi - at);
      n.push_back(part.empty() ? 0 : std::stoi(part));
      at = semi + 1;
    }
    auto arg = [&](std::size_t i) { return i < n.size() && n[i] > 0 ? n[i] : 1; };
    if (params[0] == '?' && (final == 'l' || final == 'h') && n[0] == 25) {
      cursor_visible = final == 'h';
    } else if (params[0] == '?' && (final == 'l' || final == 'h') && n[0] == 7) {
      autowrap = final == 'h';
    } else if (final == 'H') {
      if (arg(0) > rows || arg(1) > columns) faults.push_back("cursor addressed outside: " + params);
      row = std::min(arg(0), rows);
      column = std::min(arg(1), columns);
    } else if (final == 'J' && params == "2") {
      for (auto& line : cells) line.assign(columns, U' ');
    } else if (final == 'r') {
      top = params.empty() ? 1 : arg(0);
      bottom = params.empty() ? rows : std::min(arg(1), rows);
      row = column = 1;
    } else if (final == 'm') {
      if (params != "0;37;40" && params != "0") faults.push_back("attributes " + params);
    } else {
      faults.push_back("unexpected CSI " + params + final);
    }
  }

  void put(char32_t ch) {
    if (column > columns) {
      faults.push_back("write past the right edge");
      return;
    }
    cells[row - 1][column - 1] = ch;
    if (column < columns) ++column;
    else if (autowrap) faults.push_back("autowrap on while writing the last column");
  }

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) ++j;
        csi(std::string(bytes.substr(i + 2, j - i - 2)), bytes[j]);
        i = j + 1;
      } else if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == 'D') {
        if (row == bottom) scroll_up();
        else if (row < rows) ++row;
        i += 2;
      } else if (b == 0x07) {
        ++bells;
        ++i;
      } else if (b < 0x20 || b == 0x7F) {
        faults.push_back("control byte " + std::to_string(b));
        ++i;
      } else {
        i += put_utf8(bytes.substr(i));
      }
    }
  }

  // Decodes one character from the front of `bytes`; returns its length.
  std::size_t put_utf8(std::string_view bytes) {
    const unsigned char lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : 0;
    if (length == 0 || bytes.size() < length) {
      faults.push_back("malformed UTF-8 lead byte " + std::to_string(lead));
      return 1;
    }
    char32_t u = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char b = static_cast<unsigned char>(bytes[k]);
      if ((b & 0xC0) != 0x80) {
        faults.push_back("malformed UTF-8 continuation byte " + std::to_string(b));
        return k;
      }
      u = u << 6 | (b & 0x3F);
    }
    if (length == 3 && u < 0x800) faults.push_back("overlong UTF-8");
    put(u);
    return length;
  }

  // The first difference from what the model shows, clipped to the
  // terminal; empty when the terminal shows exactly that.
  std::string differs_from(const Screen& s) const {
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= columns; ++c) {
        const char32_t want = r <= screen_rows && c <= screen_columns ? published_cp437[s.at(r, c).byte] : U' ';
        if (cells[r - 1][c - 1] != want)
          return "row " + std::to_string(r) + " column " + std::to_string(c) + ": U+" +
                 code_point(cells[r - 1][c - 1]) + " instead of U+" + code_point(want);
      }
    }
    const int want_row = std::min(s.row, rows), want_column = std::min(s.column, columns);
    if (row != want_row || column != want_column)
      return "cursor at " + std::to_string(row) + "," + std::to_string(column) + " instead of " +
             std::to_string(want_row) + "," + std::to_string(want_column);
    if (cursor_visible != s.cursor_visible) return "cursor visibility";
    if (!faults.empty()) return faults.front();
    return {};
  }
};

// A console whose every operation is rendered into `vt`; each update is
// kept, and each is checked against the model right away.
struct RenderedConsole final : Display {
  Vt vt;
  TerminalView view;
  MemoryWorld no_keys;
  MemoryPort keyboard{no_keys};
  Console c{keyboard, *this};
  std::vector<std::string> updates;
  std::vector<std::string> mismatches;

  RenderedConsole(int rows, int columns) : vt(rows, columns, U'#') { view.size = TerminalSize{rows, columns}; }
  void show(const Screen& s, std::span<const Change> changes) override {
    updates.push_back(render_update(view, s, changes));
    vt.feed(updates.back());
    if (std::string d = vt.differs_from(s); !d.empty()) mismatches.push_back(d);
  }
  void hand_back(const Screen& s) override {
    updates.push_back(render_hand_back(view, s));
    vt.feed(updates.back());
  }
  const std::string& last() const { return updates.back(); }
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

TEST(TerminalRender, TerminalShowsTheModelClippedToItsSize) {
  struct Case { int rows, columns; } cases[] = {{25, 80}, {20, 60}, {24, 80}, {30, 100}, {5, 12}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.columns) + "x" + std::to_string(k.rows));
    RenderedConsole t(k.rows, k.columns);
    busy_run(t.c);
    EXPECT_EQ(t.mismatches, std::vector<std::string>{});
    EXPECT_EQ(t.vt.bells, 1);
    close_screen(t.c);
    EXPECT_EQ(t.vt.faults, std::vector<std::string>{});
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
  Vt repainted(25, 80, U'#');
  repainted.feed(render_repaint(t.view, t.c.screen, TerminalSize{25, 80}));
  EXPECT_EQ(repainted.differs_from(t.c.screen), "");
}

TEST(TerminalRender, FirstUpdateTakesTheTerminalOver) {
  RenderedConsole t(25, 80);
  clear_screen(t.c);
  const std::string& first = t.last();
  EXPECT_NE(first.find("\x1b[?7l"), std::string::npos);
  EXPECT_NE(first.find("\x1b[?25l"), std::string::npos);
  const std::size_t colours = first.find("\x1b[0;37;40m");
  ASSERT_NE(colours, std::string::npos);
  EXPECT_LT(colours, first.find("\x1b[2J"));  // the erase takes the colours
  EXPECT_EQ(t.vt.differs_from(t.c.screen), "");  // the leftover '#' are gone
}

TEST(TerminalRender, SendsOnlyTheCellsThatChanged) {
  RenderedConsole t(25, 80);
  clear_screen(t.c);
  print_text(t.c, title);
  end_line(t.c);
  put_chars(t.c, "ENTER FREQUENCY IN MHZ. ? ");
  set_cursor_visible(t.c, true);
  EXPECT_EQ(t.last(), "\x1b[?25h");
  put_chars(t.c, "1");  // an echoed key: the cursor is already there
  EXPECT_EQ(t.last(), "1");
  erase_last_echo(t.c);
  flush_changes(t.c);
  EXPECT_EQ(t.last(), "\x1b[2;27H \x1b[2;27H");
  locate(t.c, 1, 1);
  print_text(t.c, title);  // the same text again: only the cursor moves
  EXPECT_EQ(t.last(), "\x1b[1;66H");
  put_chars(t.c, "\a");
  EXPECT_EQ(t.last(), "\a");
  EXPECT_EQ(t.mismatches, std::vector<std::string>{});
}

TEST(TerminalRender, ShortGapsAreWrittenThroughNotJumped) {
  RenderedConsole t(25, 80);
  clear_screen(t.c);
  print_text(t.c, "RANGE WITH 50%");
  EXPECT_EQ(t.last(), "RANGE WITH 50%");
  locate(t.c, 1, 1);
  print_text(t.c, "RANGE WITH 75%");  // two changed cells, the rest the same
  EXPECT_EQ(t.last(), "\x1b[1;12H75%");
  locate(t.c, 3, 1);
  // Built up in place: GCC 12 at -O3 takes "A" + std::string(9, ' ') + "B"
  // for an overlapping memcpy (-Wrestrict, a false positive).
  print_text(t.c, std::string("A").append(9, ' ').append("B"));  // a gap as long as a move is jumped
  EXPECT_EQ(t.last(), "A\x1b[3;11HB");
  EXPECT_EQ(t.mismatches, std::vector<std::string>{});
}

TEST(TerminalRender, ScrollIsSentAsAScroll) {
  for (int rows : {25, 20}) {
    SCOPED_TRACE(rows);
    RenderedConsole t(rows, 80);
    fill_scroll_area(t.c);
    end_line(t.c);  // on line 24: lines 1 to 24 move up
    const std::string region = "\x1b[1;" + std::to_string(std::min(rows, scroll_rows)) + "r";
    EXPECT_NE(t.last().find(region + "\x1b[" + std::to_string(std::min(rows, scroll_rows)) + ";1H\x1b" "D"),
              std::string::npos);
    EXPECT_EQ(t.last().find("2J"), std::string::npos);
    // Moved lines are not sent again; a short terminal gets the one line
    // that scrolled into its view.
    const std::string& u = t.last();
    int lines_sent = 0;
    for (std::size_t at = u.find("LINE"); at != std::string::npos; at = u.find("LINE", at + 1)) ++lines_sent;
    EXPECT_EQ(lines_sent, rows < screen_rows ? 1 : 0);
    EXPECT_EQ(t.mismatches, std::vector<std::string>{});
  }
}

TEST(TerminalRender, RepaintAfterResizeBringsTheWholeScreenBack) {
  RenderedConsole t(20, 60);
  busy_run(t.c);
  // Grown again: whatever the terminal kept is not trusted.
  Vt grown(25, 80, U'#');
  grown.feed(render_repaint(t.view, t.c.screen, TerminalSize{25, 80}));
  EXPECT_EQ(grown.differs_from(t.c.screen), "");
  // And the next operation goes on from there.
  t.vt = grown;
  print_text(t.c, std::string(70, 'z'));
  EXPECT_EQ(t.mismatches, std::vector<std::string>{});
}

TEST(TerminalRender, HandBackLeavesTheLastScreenAndTheUsualModes) {
  RenderedConsole t(25, 80);
  busy_run(t.c);
  set_cursor_visible(t.c, false);
  close_screen(t.c);
  EXPECT_TRUE(t.vt.cursor_visible);
  EXPECT_TRUE(t.vt.autowrap);
  EXPECT_EQ(t.vt.top, 1);
  EXPECT_EQ(t.vt.bottom, 25);
  EXPECT_EQ(t.vt.row, 11);
  EXPECT_EQ(t.vt.column, 1);
  EXPECT_NE(t.vt.cells[9][24], U' ');  // the closing text still stands
  EXPECT_NE(t.last().find("\x1b[0m"), std::string::npos);

  TerminalView untouched;
  EXPECT_EQ(render_hand_back(untouched, Screen{}), "");  // never taken over: nothing to undo
}

// One operation reaches the terminal as one write(): a datagram socket
// keeps the writes apart.
TEST(TerminalDisplay, WritesEachOperationOnceAndNothingBeforeTheFirst) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
  TerminalDisplay display(fds[0]);
  MemoryWorld no_keys;
  MemoryPort keyboard(no_keys);
  Console c(keyboard, display);
  auto writes = [&] {
    std::vector<std::string> got;
    char buffer[65536];
    for (ssize_t n; (n = recv(fds[1], buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;) got.emplace_back(buffer, n);
    return got;
  };
  EXPECT_EQ(writes().size(), 0u);
  clear_screen(c);
  print_text(c, title);
  fill_scroll_area(c);
  const std::vector<std::string> got = writes();
  // clear and title; then clear, 23 times a line and its end, and LAST
  EXPECT_EQ(got.size(), 2u + 1u + 2u * (scroll_rows - 1) + 1u);
  Vt vt(25, 80);
  for (const std::string& w : got) vt.feed(w);
  EXPECT_EQ(vt.differs_from(c.screen), "");
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace vhf
