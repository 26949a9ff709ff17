// The screen of a real terminal: the screen model rendered with cursor
// addressing, one write per screen operation.
#pragma once

#include "console.h"

namespace vhf {

// Fills show, hand_back, suspend and resume.  Writes nothing until the
// first show.  resume() also serves a resize: it asks the terminal's size
// again and repaints the whole screen.
ConsolePort terminal_screen(int fd);

}  // namespace vhf
