// The program's main line: a calculation, the menu, and either the next
// calculation or the closing screen.
#include "dialogue/dialogue_loop.h"

#include "calc/link_records.h"
#include "calc/range_solver.h"
#include "dialogue/questionnaire.h"
#include "dialogue/results_screen.h"
#include "numbers/number_model.h"

namespace vhf {

const std::array<std::string_view, 3> title_box = {
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
    "\xBA        VHF TERRESTRIAL PROPAGATION - MODULE 3                 \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
};

// A hex escape runs on through every hex digit that follows, so a letter A to F typed straight
// after \xF0 would become part of it; the space prevents that.
const std::string_view closing_text = "\xF0\xF0\xF0 PROGRAM COMPLETED \xF0\xF0\xF0";

// Leaves the cursor at the start of row 4, from where show_results_and_menu counts its blank lines
// to end on row 24.
void draw_title_box(Console& c) {
  clear_screen(c);
  for (std::string_view line : title_box) {
    print_text(c, line);
    end_line(c);
  }
}

void run_dialogue(Console& c) {
  LinkInputs inputs;
  LevelResults results;
  Single choice = 0;
  do {
    draw_title_box(c);
    end_line(c);
    // The order matters: the questionnaire fills inputs and the margins in results, and both must
    // be there before the ranges are solved and shown.
    run_questionnaire(c, inputs, results);
    solve_ranges(inputs, results);
    // Only a stored 1 starts another round; 2, 0 or any other number ends the loop.
    choice = show_results_and_menu(c, results);
  } while (widen(choice) == whole_literal(1));

  clear_screen(c);
  end_line(c);
  locate(c, 10, 25);
  print_text(c, closing_text);
  end_line(c);
}

}  // namespace vhf
