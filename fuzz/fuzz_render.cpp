// Any byte stream as a run of screen operations, window resizes from 1 x 1
// to 40 x 120, and stops (Ctrl+Z, fg), on a terminal with or without
// background-colour erase, in a UTF-8 locale or not, behind a driver of
// any of the line-feed settings, each rendered for a terminal and
// fed to a strict VT100 model of it.  After every operation the terminal
// must show exactly the screen model clipped to its size, the cursor
// included; after every hand-back the same with the cursor shown, and at
// the end the cursor at the start of a line after the line end.  Any
// sequence outside the model's set, a move off the screen or across a
// margin, or a bad scroll region is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/vt100_model.h"
#include "terminal/terminal_render.h"

namespace {

using vhf::fuzz::Vt100;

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

void check_shows(const Vt100& vt, const vhf::Screen& s, bool utf8, const char* after) {
  const std::string difference = vhf::fuzz::vt_differs_from(vt, s, utf8);
  if (difference.empty()) return;
  std::fprintf(stderr, "after %s on %d x %d: %s\n", after, vt.rows, vt.columns, difference.c_str());
  FUZZ_CHECK(difference.empty());
}

// Renders each operation into the terminal model and checks it at once.
struct RenderedTerminal final : vhf::Display {
  Vt100 vt;
  vhf::TerminalView view;
  // `kind`: the line-feed setting in its low bits, then whether the
  // terminal lacks background-colour erase, and whether its locale is not
  // UTF-8.
  RenderedTerminal(vhf::TerminalSize size, std::uint8_t kind) : vt(size.rows, size.columns) {
    view.size = size;
    view.caps.bce = (kind & 0x10) == 0;
    view.caps.utf8 = (kind & 0x20) == 0;
    vt.bce = view.caps.bce;
    vt.eight_bit = view.caps.utf8;
    set_line_feed(static_cast<vhf::LineFeed>((kind & 0x0F) % 3));
  }
  void set_line_feed(vhf::LineFeed line_feed) {
    view.line_feed = line_feed;
    vt.onlcr = line_feed != vhf::LineFeed::DownOnly;  // Unknown: the renderer sends no LF at all
  }

  void show(const vhf::Screen& s, std::span<const vhf::Change> changes) override {
    vhf::fuzz::vt_feed(vt, vhf::render_update(view, s, changes));
    check_shows(vt, s, view.caps.utf8, "an update");
  }
  void hand_back(const vhf::Screen& s) override {
    const bool drawn = view.taken_over;  // else nothing was ever drawn, nor is now
    vhf::fuzz::vt_feed(vt, vhf::render_hand_back(view, s));
    if (!drawn) return;
    vhf::Screen shown = s;
    shown.cursor_visible = true;  // the hand-back always shows it
    check_shows(vt, shown, view.caps.utf8, "the hand-back");
    if (stopping) return;
    // The program's end: the shell's prompt starts a line of its own.
    vhf::fuzz::vt_feed(vt, vhf::render_line_end(view));
    if (vt.column != 1 || !vt.faults.empty())
      std::fprintf(stderr, "after the line end on %d x %d: column %d%s%s\n", vt.rows, vt.columns, vt.column,
                   vt.faults.empty() ? "" : ", ", vt.faults.empty() ? "" : vt.faults.front().c_str());
    FUZZ_CHECK(vt.column == 1 && vt.faults.empty());
  }
  bool stopping = false;  // a hand-back for Ctrl+Z, not for the end
  void repaint(const vhf::Screen& s, vhf::TerminalSize size) {
    vhf::fuzz::vt_feed(vt, vhf::render_repaint(view, s, size));
    check_shows(vt, s, view.caps.utf8, "a repaint");
  }
};

// While the program is stopped the shell has the terminal: it writes its
// own lines, in its own modes.
void shell_writes(Vt100& vt, Bytes& in) {
  std::string line = "[1]+  Stopped   ";
  for (std::size_t n = in.next() % 100; n > 0; --n) line += static_cast<char>(' ' + in.next() % 95);
  vhf::fuzz::vt_feed(vt, line + "\r\n$ fg\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in{data, size};
  vhf::break_pending = false;
  const std::uint8_t kind = in.next();
  RenderedTerminal terminal(size_from(in), kind);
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
        const vhf::TerminalSize next = size_from(in);
        vhf::fuzz::vt_resize(terminal.vt, next.rows, next.columns);
        terminal.repaint(c.screen, next);
        break;
      }
      case 8: {  // Ctrl+Z, the shell's lines, perhaps another size or line feed, fg
        terminal.stopping = true;
        terminal.hand_back(c.screen);
        terminal.stopping = false;
        shell_writes(terminal.vt, in);
        if (in.next() % 4 == 0) terminal.set_line_feed(static_cast<vhf::LineFeed>(in.next() % 3));
        vhf::TerminalSize next{terminal.vt.rows, terminal.vt.columns};
        if (in.next() % 2 == 1) {
          next = size_from(in);
          vhf::fuzz::vt_resize(terminal.vt, next.rows, next.columns);
        }
        terminal.repaint(c.screen, next);
        break;
      }
      case 9: vhf::put_chars(c, std::string(in.next() % 30, '\n')); break;
    }
  }
  vhf::close_screen(c);
  return 0;
}
