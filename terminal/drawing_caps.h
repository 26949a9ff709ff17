// What a terminal does of its own, as far as drawing the screen goes.  The
// terminal port asks the terminal database and the locale for it; the web
// port knows its widget.
#pragma once

namespace vhf {

struct TerminalCaps {
  bool addressing = true;  // cursor addressing and a scroll region, as we write them
  bool bce = true;         // an erase fills with the current background colour
  bool utf8 = true;        // the character set is UTF-8
};

}  // namespace vhf
