// What the terminal on the output can do, asked of the terminal database
// and the locale once at start.  The answers choose how the screen is
// drawn; the bytes written stay our own ECMA-48 sequences.
#pragma once

#include <string_view>

#include "terminal/drawing_caps.h"

namespace vhf {

// The terminal named by $TERM on `fd` (which must be a terminal), and the
// locale's character set.  Never prints and never ends the program.
TerminalCaps ask_terminal(int fd);

// The capabilities of the terminal type `term` as the database describes
// it (`term` null or empty: no name given).  A name with no entry at all
// is taken as an ECMA-48 terminal with background-colour erase; an entry
// that is generic (`gn`) has no cursor addressing.
TerminalCaps terminal_caps_for(const char* term, int fd);

// Whether the character set that the environment's LC_ALL, LC_CTYPE or
// LANG names is UTF-8.  The program's own locale stays "C".
bool locale_is_utf8();

// Whether a terminfo string is exactly the cursor addressing (`final` 'H')
// or scroll region (`final` 'r') sequence we write, ESC [ row ; column H,
// with 1-based numbers; delays ($<5>, $<2*/>) do not count.
bool is_ecma48_pair(std::string_view capability, char final);

}  // namespace vhf
