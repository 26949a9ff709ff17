#include "dialogue.h"
#include "line_input.h"

namespace vhf {

Single show_results_and_menu(Console& c, const LevelResults&) {
  print_text(c, "                   ENTER CHOICE (1 or 2): ");
  input_line(c, "");
  return store_single(next_number_item(c));
}

}  // namespace vhf
