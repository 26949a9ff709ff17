// The screen of a web page: the program's own renderer's bytes handed to a
// terminal widget of 80 x 25 cells, as a terminal would get them.
#pragma once

#include "console/port.h"
#include "terminal/terminal_render.h"

namespace vhf {

// The page's side: takes the bytes of one screen operation, which stay
// valid only during the call.
using WidgetWrite = void (*)(const char* bytes, int size);

// The widget is known, not asked: UTF-8, an erase in the current colours,
// the ECMA-48 moves, exactly 80 x 25, and LF returning to column 1 (the
// page turns its line feeds into new lines).
struct WebDisplay final : Display {
  explicit WebDisplay(WidgetWrite write);

  // Writes nothing for an operation that changes nothing a person sees.
  void show(const Screen& screen, std::span<const Change> changes) override;
  // The last screen stays standing.
  void hand_back(const Screen& screen) override;

  WidgetWrite write;
  TerminalView view;  // the widget's shadow
};

}  // namespace vhf
