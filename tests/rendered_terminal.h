// A display that renders every operation for a terminal and feeds the
// bytes to the terminal model at once: after each update and repaint the
// model must show the screen clipped to its size, the cursor included
// where it is shown, in our modes (autowrap off); after a hand-back the
// same with the cursor shown, in the usual modes again, and at the end the
// cursor at the start of a line.  What differs is
// kept, with when it came; the tests and the fuzz targets look at it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "console/port.h"
#include "console/screen.h"
#include "ports/memory_port.h"
#include "terminal/terminal_render.h"
#include "tests/terminal_model.h"

namespace vhf_test {

struct RenderedTerminal : vhf::Display {
  // The terminal's kind (its caps, and what its driver makes of LF) and
  // size; the model starts out showing `fill`, as left by whatever ran
  // before.
  RenderedTerminal(vhf::TerminalCaps caps, vhf::TerminalSize size, vhf::LineFeed line_feed, char32_t fill = U'#');

  TerminalModel terminal;
  vhf::TerminalView view;
  bool keep_updates = true;           // else only the last update is kept
  std::vector<std::string> updates;   // the bytes of each operation
  std::vector<std::string> mismatches;

  void show(const vhf::Screen& s, std::span<const vhf::Change> changes) override;
  // The program's end, as the terminal display writes it: the hand-back,
  // then the line end that leaves the cursor at the start of a line.
  void hand_back(const vhf::Screen& s) override;
  // Ctrl+Z: the hand-back alone (the shell starts its own line).
  void stop(const vhf::Screen& s);
  // The whole screen again for a terminal of `size` (the model resized
  // first, as a window is).
  void repaint(const vhf::Screen& s, vhf::TerminalSize size);
  // The driver's line-feed setting changed, as across a stop.
  void set_line_feed(vhf::LineFeed line_feed);
  // The screen as far as the terminal shows it, now; a difference is kept.
  void check(const vhf::Screen& s, const char* after);

  const std::string& last() const { return updates.back(); }

 private:
  void feed_update(std::string bytes);
  bool give_back(const vhf::Screen& s);
};

// A console whose keyboard has no keys, shown on a RenderedTerminal.
struct RenderedConsole : RenderedTerminal {
  explicit RenderedConsole(vhf::TerminalCaps caps, vhf::TerminalSize size = {},
                           vhf::LineFeed line_feed = vhf::LineFeed::Returns, char32_t fill = U'#')
      : RenderedTerminal(caps, size, line_feed, fill) {}
  vhf::MemoryWorld no_keys;
  vhf::MemoryPort keyboard{no_keys};
  vhf::Console c{keyboard, *this};
};

}  // namespace vhf_test
