// The screen of a real terminal: the screen model rendered with cursor
// addressing, one write per screen operation.
#pragma once

#include "console/port.h"
#include "terminal/terminal_render.h"

namespace vhf {

struct TerminalDisplay final : Display {
  // `caps`: what the terminal does of its own (erase colours, character
  // set); cursor addressing it must have.
  explicit TerminalDisplay(int fd, TerminalCaps caps = {});

  // Writes nothing until the first show.
  void show(const Screen& screen, std::span<const Change> changes) override;
  void hand_back(const Screen& screen) override;

  // Ctrl+Z: the terminal's usual modes while we are stopped, the whole
  // screen afresh when continued.
  void suspend();
  void resume();
  // The window changed size: ask it again and repaint the whole screen.
  void resize() { resume(); }

  int fd;
  TerminalView view;             // the terminal's shadow
  const Screen* model = nullptr; // the console's screen, once shown
  bool stale = false;            // an update did not go out whole: repaint next
};

}  // namespace vhf
