// The dialogue loop: the title box, and one calculation after another
// until the menu says otherwise.
#pragma once

#include <array>
#include <string_view>

#include "console/screen.h"

namespace vhf {

// The three lines of the title box, code page 437.
extern const std::array<std::string_view, 3> title_box;
// "≡≡≡ PROGRAM COMPLETED ≡≡≡" in code page 437.
extern const std::string_view closing_text;

// Clears the screen and draws the title box on rows 1 to 3.
void draw_title_box(Console& c);

// One calculation after another until the menu says otherwise, then the
// closing screen.  Ends early only by throwing ProgramEnd.
void run_dialogue(Console& c);

}  // namespace vhf
