// Counts what the Example 1 dialogue asks of a screen, independently of any
// terminal: the screen operations, the keystrokes, and the UTF-8 bytes of
// the text that becomes visible.  The output-cost script compares a real
// terminal's traffic with these figures.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "app/session.h"
#include "console/cp437.h"
#include "ports/memory_port.h"

int main() {
  const std::string keys{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  vhf::MemoryWorld world;
  vhf::type_bytes(world, keys);
  const std::size_t keystrokes = world.keys.size();
  vhf::MemoryPort port(world);
  vhf::Console console(port, port);
  vhf::run_session(console);

  std::string visible;
  for (const vhf::Change& ch : world.all_changes)
    if (ch.kind == vhf::ChangeKind::Char) vhf::append_cp437_utf8(visible, ch.byte);
  std::printf("operations %d\nkeystrokes %zu\nvisible_bytes %zu\n", world.shows, keystrokes - world.keys.size(),
              visible.size());
  return 0;
}
