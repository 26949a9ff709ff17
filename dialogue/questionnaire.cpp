#include "dialogue.h"
#include "line_input.h"

namespace vhf {

void run_questionnaire(Console& c, LinkInputs& in, LevelResults&) {
  input_line(c, "ENTER FREQUENCY IN MHZ. ");
  in.frequency_mhz = store_single(next_number_item(c));
}

}  // namespace vhf
