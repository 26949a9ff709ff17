// What the fuzz targets share: a check that stops the run at once (so that
// libFuzzer records the input), and the screen rules every port must see.
#pragma once

#include <array>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <type_traits>

#include "console/port.h"
#include "console/screen.h"
#include "ports/memory_port.h"

namespace vhf::fuzz {

// Aborts with the broken rule's text; libFuzzer saves the input as a crash.
#define FUZZ_CHECK(condition)                                                     \
  do {                                                                            \
    if (!(condition)) {                                                           \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                               \
    }                                                                             \
  } while (0)

// The cursor rests on lines 1 to 24, columns 1 to 80, and nothing is ever
// written on line 25.  The program only writes forward from the cursor
// (the closing screen's locate moves down, the line editor takes back its
// echo by blanking), so every cell after the cursor is blank as well.
// Cells are compared a row at a time: this runs at every screen update.
static_assert(std::has_unique_object_representations_v<Cell>, "a row of cells is compared as bytes");
inline bool blank_cells(const Cell* first, int count) {
  static const std::array<Cell, screen_columns> blank{};
  return std::memcmp(first, blank.data(), static_cast<std::size_t>(count) * sizeof(Cell)) == 0;
}

// Every cell from (row, column) to the end of line 25 is blank.
inline bool blank_from(const Screen& s, int row, int column) {
  if (!blank_cells(&s.at(row, column), screen_columns - column + 1)) return false;
  for (int r = row + 1; r <= screen_rows; ++r)
    if (!blank_cells(&s.at(r, 1), screen_columns)) return false;
  return true;
}

inline void check_screen(const Screen& s) {
  FUZZ_CHECK(s.row >= 1 && s.row <= scroll_rows);
  FUZZ_CHECK(s.column >= 1 && s.column <= screen_columns);
  FUZZ_CHECK(blank_from(s, s.row, s.column));
}

// The in-memory world with every screen checked as it is shown.  The
// world's own record (a screen copy at each key wait, every change ever
// made) is dropped as it comes, so that a run of thousands of keys stays
// cheap.
struct CheckedWorld final : Keyboard, Display {
  MemoryWorld world;
  MemoryPort inner{world};
  int key_waits = 0;
  Key last_key;
  int shows_since_last_wait = 0;

  Key next_key() override {
    const Key k = inner.next_key();
    world.screens_at_key.clear();
    ++key_waits;
    last_key = k;
    shows_since_last_wait = 0;
    return k;
  }
  void drop_typeahead() override { inner.drop_typeahead(); }
  void show(const Screen& s, std::span<const Change> changes) override {
    inner.show(s, changes);
    world.all_changes.clear();
    ++shows_since_last_wait;
    check_screen(s);
  }
  void hand_back(const Screen& s) override { inner.hand_back(s); }
};

}  // namespace vhf::fuzz
