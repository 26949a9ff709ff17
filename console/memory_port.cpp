/*
 * Plays keyboard and screen in memory. Typed bytes become queued keys, each read takes one from
 * the front, and each show keeps the latest screen and appends its changes, all in one
 * MemoryWorld. The port's functions hold that world by reference, so it must outlive them.
 */
#include "memory_port.h"

#include "cp437.h"

namespace vhf {

void type_bytes(MemoryWorld& w, std::string_view bytes) {
  for (const Key& k : decode_keys(bytes, KeySource::Terminal)) w.keys.push_back(k);
}

ConsolePort memory_port(MemoryWorld& w) {
  ConsolePort p;
  p.read_key = [&w]() -> Key {
    // Taken before the queue is tested, so a read that finds it empty leaves a screen too.
    w.screens_at_key.push_back(w.shown);
    if (w.keys.empty()) return Key{KeyKind::EndOfInput, 0};
    const Key k = w.keys.front();
    w.keys.pop_front();
    if (k == break_key) break_pending = true;
    return k;
  };
  p.show = [&w](const Screen& s, std::span<const Change> changes) {
    w.shown = s;
    ++w.shows;
    for (const Change& ch : changes) {
      w.all_changes.push_back(ch);
      if (ch.kind == ChangeKind::Bell) ++w.bells;
    }
  };
  p.discard_typeahead = [&w]() { w.keys.clear(); };
  p.hand_back = [&w](const Screen& s) {
    w.shown = s;
    w.handed_back = true;
  };
  return p;
}

std::vector<std::string> screen_lines(const Screen& s) {
  std::vector<std::string> lines;
  for (int r = 1; r <= screen_rows; ++r) {
    std::string line;
    for (int c = 1; c <= screen_columns; ++c) append_cp437_utf8(line, s.at(r, c).byte);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string screen_text(const Screen& s) {
  std::string out;
  for (std::string line : screen_lines(s)) {
    // On an all-blank line npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace vhf
