// The operator dialogue: the title box, the questionnaire, the results
// screen with its menu, and the loop that runs one calculation after another.
#pragma once

#include <array>
#include <string_view>

#include "calc.h"
#include "console.h"

namespace vhf {

// The three lines of the title box, code page 437.
extern const std::array<std::string_view, 3> title_box;
// "≡≡≡ PROGRAM COMPLETED ≡≡≡" in code page 437.
extern const std::string_view closing_text;

// Clears the screen and draws the title box on rows 1 to 3.
void draw_title_box(Console& c);

// Asks the questions, fills `in`, and forms the allowable loss and the six
// level margins in `out`.
void run_questionnaire(Console& c, LinkInputs& in, LevelResults& out);

// Shows the six ranges and the menu; returns the menu answer as stored.
Single show_results_and_menu(Console& c, const LevelResults& results);

// One calculation after another until the menu says otherwise, then the
// closing screen.  Ends early only by throwing ProgramEnd.
void run_dialogue(Console& c);

}  // namespace vhf
