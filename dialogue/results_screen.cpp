// The results screen fills rows 1 to 24 exactly: the title box, the six
// ranges, the menu, and the choice prompt on row 24.
#include "dialogue/results_screen.h"

#include <array>
#include <string>

#include "console/line_editor.h"
#include "console/reply_items.h"
#include "dialogue/dialogue_loop.h"
#include "numbers/faults.h"
#include "numbers/picture.h"

namespace vhf {

// In the sixth picture "_" makes the "." after it plain text, so that
// "99.9%" does not start a field.
const std::array<std::string_view, 6> range_pictures = {
    "RANGE WITH 50% RELIABILITY IS ###.# MILES ",
    "RANGE WITH 75% RELIABILITY IS ###.# MILES ",
    "RANGE WITH 90% RELIABILITY IS ###.# MILES ",
    "RANGE WITH 95% RELIABILITY IS ###.# MILES ",
    "RANGE WITH 99% RELIABILITY IS ###.# MILES ",
    "RANGE WITH 99_.9% RELIABILITY IS ###.# MILES ",
};

namespace {

void blank_lines(Console& c, int n) {
  while (n-- > 0) end_line(c);
}

}  // namespace

Single show_results_and_menu(Console& c, const LevelResults& results) {
  draw_title_box(c);
  blank_lines(c, 4);
  print_text(c, "      RELIABILITY / COMMUNICATIONS RANGE");
  end_line(c);
  print_text(c, "__________________________________________________");
  end_line(c);
  blank_lines(c, 4);
  for (int level = 1; level <= 6; ++level) {
    const std::string line =
        format_picture(range_pictures[static_cast<std::size_t>(level - 1)], widen(results.range_miles[static_cast<std::size_t>(level)]));
    statement_end_check(FaultSite::PictureFormat);
    print_text(c, line);
    end_line(c);
  }
  blank_lines(c, 1);
  print_text(c, "CHOOSE:");
  end_line(c);
  print_text(c, "          1) MORE CALCULATIONS");
  end_line(c);
  print_text(c, "          2) QUIT");
  end_line(c);
  print_text(c, "                   ENTER CHOICE (1 or 2): ");
  input_line(c, "");
  const Single choice = store_single(next_number_item(c.reply));
  statement_end_check(FaultSite::StoreChoice);
  return choice;
}

}  // namespace vhf
