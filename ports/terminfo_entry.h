// Whether the terminal database holds a compiled entry of a name, looked
// for as a file where ncurses looks.  setupterm answers alike for a name
// it has no entry of and for an entry that is there but names no terminal
// in particular (the `gn` flag, as in "unknown"); the file tells the two
// apart.
#pragma once

#include <string_view>

namespace vhf {

// The folders searched: $TERMINFO, ~/.terminfo, each of $TERMINFO_DIRS,
// then the system's own (/etc/terminfo, /lib/terminfo, /usr/share/terminfo
// and where other systems keep theirs); in each, the entry under its first
// letter (x/xterm) or under that letter's code in hex (78/xterm).  A name
// with a slash in it is no entry's name.
bool compiled_entry_exists(std::string_view name);

}  // namespace vhf
