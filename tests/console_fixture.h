// A console on the in-memory port, for tests that drive the screen and the
// keyboard directly.
#pragma once

#include <string>

#include "console/screen.h"
#include "numbers/faults.h"
#include "ports/memory_port.h"

struct MemoryConsole {
  vhf::MemoryWorld world;
  vhf::MemoryPort port{world};
  vhf::Console console{port, port};

  MemoryConsole() {
    vhf::break_pending = false;
    vhf::reset_faults();
  }
  ~MemoryConsole() { vhf::break_pending = false; }

  // Row r (1-based) as UTF-8, trailing blanks kept.
  std::string row(int r) const { return vhf::screen_lines(console.screen)[static_cast<std::size_t>(r - 1)]; }
  std::string trimmed_row(int r) const {
    std::string s = row(r);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  std::pair<int, int> cursor() const { return {console.screen.row, console.screen.column}; }
  void move_to(int r, int col) {
    console.screen.row = r;
    console.screen.column = col;
  }
};
