// What the Example 1 dialogue asks of an 80 x 25 terminal, independently of
// any terminal: the screen operations, the keystrokes, the UTF-8 bytes of
// the text that becomes visible, and what the renderer sends for each
// operation, grouped by the kind of operation.  The output-cost script
// checks the renderer's total here against the bytes the built program
// really writes to a terminal.  An argument names the terminal type, whose
// database entry decides whether blanks are erased or written (UTF-8 is
// taken, as the script runs the program in a UTF-8 locale).
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

#include "app/session.h"
#include "console/cp437.h"
#include "ports/memory_port.h"
#include "ports/terminal_caps.h"
#include "terminal/terminal_render.h"

namespace {

using namespace vhf;

struct KindCost {
  int operations = 0;
  int writes = 0;
  std::size_t bytes = 0;
  int idle_writes = 0;  // writes of operations that changed nothing a person sees
};

// What a person sees of a terminal showing `s`: the cells, whether the
// cursor shows, and where, if it does.
bool looks_the_same(const Screen& a, const Screen& b) {
  if (a.cells != b.cells || a.cursor_visible != b.cursor_visible) return false;
  return !a.cursor_visible || (a.row == b.row && a.column == b.column);
}

bool has(std::span<const Change> changes, ChangeKind kind) {
  for (const Change& ch : changes)
    if (ch.kind == kind) return true;
  return false;
}

std::size_t text_bytes(std::span<const Change> changes) {
  std::size_t n = 0;
  for (const Change& ch : changes) n += ch.kind == ChangeKind::Char ? 1 : ch.kind == ChangeKind::Text ? ch.text.size() : 0;
  return n;
}

// The operation's kind, from what it did.
std::string kind_of(std::span<const Change> changes, bool in_reply) {
  std::string kind;
  if (has(changes, ChangeKind::Clear)) kind = "clear";
  else if (has(changes, ChangeKind::Erase)) kind = "erase";
  else if (in_reply && text_bytes(changes) == 1) kind = "echo";
  else if (text_bytes(changes) > 0) kind = "text";
  else if (has(changes, ChangeKind::NewLine)) kind = "line end";
  else if (has(changes, ChangeKind::Move)) kind = "locate";
  else if (has(changes, ChangeKind::Visibility)) kind = "cursor on/off";
  else kind = "other";
  if (has(changes, ChangeKind::Scroll)) kind += " + scroll";
  return kind;
}

struct CostedDisplay final : Display {
  MemoryWorld& world;
  MemoryPort inner{world};
  TerminalView view;
  Screen before;  // what the terminal showed before the operation
  bool in_reply = false;
  std::map<std::string, KindCost> kinds;
  std::size_t total_bytes = 0;
  int total_writes = 0;

  // A new terminal's output settings: LF also returns to column 1.
  explicit CostedDisplay(MemoryWorld& w) : world(w) {
    before.cursor_visible = true;
    view.line_feed = LineFeed::Returns;
  }

  void count(const std::string& kind, const std::string& out, bool changed) {
    KindCost& k = kinds[kind];
    ++k.operations;
    if (out.empty()) return;
    ++k.writes;
    k.bytes += out.size();
    if (!changed) ++k.idle_writes;
    ++total_writes;
    total_bytes += out.size();
  }
  void show(const Screen& s, std::span<const Change> changes) override {
    inner.show(s, changes);
    const std::string kind = kind_of(changes, in_reply);
    for (const Change& ch : changes) {
      if (ch.kind == ChangeKind::ReplyStart) in_reply = true;
      if (ch.kind == ChangeKind::ReplyEnd) in_reply = false;
    }
    const std::string out = render_update(view, s, changes);
    count(kind, out, !looks_the_same(before, s) || has(changes, ChangeKind::Bell));
    before = s;
  }
  void hand_back(const Screen& s) override {
    inner.hand_back(s);
    count("hand back", render_hand_back(view, s), true);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  const std::string keys{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  MemoryWorld world;
  type_bytes(world, keys);
  const std::size_t keystrokes = world.keys.size();
  CostedDisplay display(world);
  if (argc > 1) {
    display.view.caps = terminal_caps_for(argv[1], STDOUT_FILENO);
    display.view.caps.utf8 = true;
  }
  Console console(display.inner, display);
  run_session(console);

  std::string visible;
  for (const Change& ch : world.all_changes)
    if (ch.kind == ChangeKind::Char) append_cp437_utf8(visible, ch.byte);
  std::printf("operations %d\nkeystrokes %zu\nvisible_bytes %zu\n", world.shows, keystrokes - world.keys.size(),
              visible.size());
  std::printf("render_writes %d\nrender_bytes %zu\n", display.total_writes, display.total_bytes);
  for (const auto& [kind, k] : display.kinds)
    std::printf("kind %s|%d|%d|%zu|%d\n", kind.c_str(), k.operations, k.writes, k.bytes, k.idle_writes);
  return 0;
}
