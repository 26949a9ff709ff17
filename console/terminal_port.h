// The real terminal, and the port the program runs on: each side (keyboard,
// screen) is a terminal or a plain stream, chosen at start.
#pragma once

#include "console.h"

namespace vhf {

// Takes over what is a terminal of the two (raw keyboard, cursor-addressed
// screen, signal handlers) and returns the joined port; hand_back()
// restores everything it changed.
ConsolePort system_port(int input_fd, int output_fd);

}  // namespace vhf
