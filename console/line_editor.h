// The line editor: one reply line typed, echoed and edited on the screen.
#pragma once

#include <string_view>

#include "console/port.h"
#include "console/screen.h"

namespace vhf {

// Waits for the next key; a break ends the program at once.
Key read_key(Console& c);

// Writes the prompt and "? ", edits one reply line, ends the line, and
// sets the reply's read position to its start.
void input_line(Console& c, std::string_view prompt);
// The editor itself: printable keys, Backspace and Left arrow, Escape, Enter.
void edit_line(Console& c);

}  // namespace vhf
