/*
 * Renders each display operation to bytes through `view`, plays them into the model `terminal`,
 * and compares the result with the screen that was meant. Differences collect in `mismatches`
 * instead of failing at once, so a test passes over them unless it looks there.
 */
#include "tests/rendered_terminal.h"

#include <string>
#include <utility>

namespace vhf_test {

RenderedTerminal::RenderedTerminal(vhf::TerminalCaps caps, vhf::TerminalSize size, vhf::LineFeed line_feed,
                                   char32_t fill)
    : terminal(size.rows, size.columns, ModelOptions{caps.utf8, caps.bce, line_feed, fill}) {
  view.caps = caps;
  view.size = size;
  view.line_feed = line_feed;
}

void RenderedTerminal::feed_update(std::string bytes) {
  // Emptied before the push, not after, so that last() still finds the newest update.
  if (!keep_updates) updates.clear();
  updates.push_back(std::move(bytes));
  feed(terminal, updates.back());
}

void RenderedTerminal::check(const vhf::Screen& s, const char* after) {
  std::string d = differs_from(terminal, s);
  // Asked only when the contents agree, so one check adds at most one mismatch.
  if (d.empty() && view.taken_over && terminal.autowrap) d = "autowrap on while the screen is ours";
  if (!d.empty()) mismatches.push_back(std::string("after ") + after + ": " + d);
}

void RenderedTerminal::show(const vhf::Screen& s, std::span<const vhf::Change> changes) {
  feed_update(vhf::render_update(view, s, changes));
  check(s, "an update");
}

// The hand-back and its checks; false when nothing was ever drawn, nor is
// now.
bool RenderedTerminal::give_back(const vhf::Screen& s) {
  // Read before the render: check() below objects to autowrap while `taken_over` holds, yet the
  // hand-back must turn autowrap on.
  const bool drawn = view.taken_over;
  feed_update(vhf::render_hand_back(view, s));
  if (!drawn) return false;
  vhf::Screen shown = s;
  shown.cursor_visible = true;  // the hand-back always shows it
  check(shown, "the hand-back");
  const TerminalModel& t = terminal;
  // The first fault found hides the later ones: autowrap off and a region left report only the
  // autowrap.
  const char* mode = !t.autowrap                         ? "autowrap left off"
                     : t.top != 1 || t.bottom != t.rows  ? "a scroll region left"
                     : t.line_drawing                    ? "the line-drawing set left in force"
                     : t.pen.foreground != default_colour || t.pen.background != default_colour || t.pen.bold
                         ? "our colours left"
                         : nullptr;
  if (mode != nullptr) mismatches.push_back(std::string("after the hand-back: ") + mode);
  return true;
}

void RenderedTerminal::hand_back(const vhf::Screen& s) {
  if (!give_back(s)) return;
  const std::string line_end = vhf::render_line_end(view);
  // The model has already taken the hand-back, so it is fed the line end alone; feeding
  // updates.back() would play the hand-back twice.
  updates.back() += line_end;  // one write with the hand-back
  feed(terminal, line_end);
  if (!terminal.faults.empty() || terminal.column != 1 || terminal.past_edge)
    mismatches.push_back("after the line end: column " + std::to_string(terminal.column) +
                         (terminal.faults.empty() ? "" : ", " + terminal.faults.front()));
}

void RenderedTerminal::stop(const vhf::Screen& s) { give_back(s); }

void RenderedTerminal::repaint(const vhf::Screen& s, vhf::TerminalSize size) {
  resize(terminal, size.rows, size.columns);
  feed_update(vhf::render_repaint(view, s, size));
  check(s, "a repaint");
}

void RenderedTerminal::set_line_feed(vhf::LineFeed line_feed) {
  // Renderer and model must change together, or the model would read line feeds differently from
  // how they were meant.
  view.line_feed = line_feed;
  terminal.options.line_feed = line_feed;
}

}  // namespace vhf_test
