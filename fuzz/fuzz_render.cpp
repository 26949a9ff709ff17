// Any byte stream as a run of screen operations, window resizes from 1 x 1
// to 40 x 120, and stops (Ctrl+Z, fg), on a terminal with or without
// background-colour erase, in a UTF-8 locale or not, behind a driver of
// any of the line-feed settings, each rendered for a terminal and fed to
// the tests' terminal model set up as that terminal.  After every
// operation the terminal must show exactly the screen model clipped to its
// size, the cursor included, in our modes; after every hand-back the same
// with the cursor shown, in the usual modes, and at the end the cursor at
// the start of a line after the line end.  Any sequence outside the
// model's set, a move off the screen or across a margin, a CR or LF where
// the driver's settings are not known, or a bad scroll region is a
// finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "fuzz/fuzz_check.h"
#include "terminal/terminal_render.h"
#include "tests/rendered_terminal.h"

namespace {

using vhf_test::RenderedTerminal;

struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool more() const { return at < size; }
  std::uint8_t next() { return at < size ? data[at++] : 0; }
  std::string text(std::size_t longest) {
    std::string s;
    for (std::size_t n = next() % (longest + 1); n > 0 && more(); --n) s += static_cast<char>(next());
    return s;
  }
};

vhf::TerminalSize size_from(Bytes& in) {
  const int rows = 1 + in.next() % 40;
  const int columns = 1 + in.next() % 120;
  return vhf::TerminalSize{rows, columns};
}

// `kind`: the line-feed setting in its low bits, then whether the terminal
// lacks background-colour erase, and whether its locale is not UTF-8.
vhf::TerminalCaps caps_of(std::uint8_t kind) { return vhf::TerminalCaps{true, (kind & 0x10) == 0, (kind & 0x20) == 0}; }

void check_shows(const RenderedTerminal& t) {
  if (t.mismatches.empty()) return;
  std::fprintf(stderr, "on %d x %d: %s\n", t.terminal.rows, t.terminal.columns, t.mismatches.front().c_str());
  FUZZ_CHECK(t.mismatches.empty());
}

// While the program is stopped the shell has the terminal: it writes its
// own lines, in its own modes, through the driver's ONLCR.
void shell_writes(RenderedTerminal& t, Bytes& in) {
  std::string line = "[1]+  Stopped   ";
  for (std::size_t n = in.next() % 100; n > 0; --n) line += static_cast<char>(' ' + in.next() % 95);
  const vhf::LineFeed ours = t.terminal.options.line_feed;
  t.terminal.options.line_feed = vhf::LineFeed::Returns;
  vhf_test::feed(t.terminal, line + "\r\n$ fg\r\n");
  t.terminal.options.line_feed = ours;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in{data, size};
  vhf::break_pending = false;
  const std::uint8_t kind = in.next();
  RenderedTerminal terminal(caps_of(kind), size_from(in), static_cast<vhf::LineFeed>((kind & 0x0F) % 3));
  terminal.keep_updates = false;
  vhf::fuzz::CheckedWorld keys;  // never asked: nothing here reads a key
  vhf::Console c(keys, terminal);
  while (in.more()) {
    switch (in.next() % 10) {
      case 0: vhf::clear_screen(c); break;
      case 1: vhf::print_text(c, in.text(100)); break;
      case 2: vhf::put_chars(c, in.text(200)); break;
      case 3: vhf::end_line(c); break;
      case 4: {
        const int row = 1 + in.next() % vhf::scroll_rows;
        vhf::locate(c, row, 1 + in.next() % vhf::screen_columns);
        break;
      }
      case 5: vhf::set_cursor_visible(c, in.next() % 2 == 1); break;
      case 6:
        for (int n = 1 + in.next() % 8; n > 0; --n) vhf::erase_last_echo(c);
        vhf::flush_changes(c);
        break;
      case 7: {
        terminal.repaint(c.screen, size_from(in));
        break;
      }
      case 8: {  // Ctrl+Z, the shell's lines, perhaps another size or line feed, fg
        terminal.stop(c.screen);
        shell_writes(terminal, in);
        if (in.next() % 4 == 0) terminal.set_line_feed(static_cast<vhf::LineFeed>(in.next() % 3));
        vhf::TerminalSize next{terminal.terminal.rows, terminal.terminal.columns};
        if (in.next() % 2 == 1) next = size_from(in);
        terminal.repaint(c.screen, next);
        break;
      }
      case 9: vhf::put_chars(c, std::string(in.next() % 30, '\n')); break;
    }
    check_shows(terminal);
  }
  vhf::close_screen(c);
  check_shows(terminal);
  return 0;
}
