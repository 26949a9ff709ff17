/*
 * Plays a scripted dialogue in memory: keys come off the front of the world's queue, and what is
 * shown is recorded there for reading back as text.
 */
#include "ports/memory_port.h"

#include "console/cp437.h"
#include "terminal/key_decoder.h"

namespace vhf {

void type_bytes(MemoryWorld& w, std::string_view bytes) {
  // Each call decodes on its own, so an escape sequence split over two calls is not joined.
  for (const Key& k : decode_keys(bytes, KeySource::Terminal)) w.keys.push_back(k);
}

Key MemoryPort::next_key() {
  // Recorded before the empty check, so a wait that yields EndOfInput leaves a screen too.
  w.screens_at_key.push_back(w.shown);
  if (w.keys.empty()) return Key{KeyKind::EndOfInput, 0};
  const Key k = w.keys.front();
  w.keys.pop_front();
  if (k == break_key) break_pending = true;
  return k;
}

// A break_key still in the script is dropped as well.
void MemoryPort::drop_typeahead() { w.keys.clear(); }

void MemoryPort::show(const Screen& s, std::span<const Change> changes) {
  w.shown = s;
  ++w.shows;
  for (const Change& ch : changes) {
    // The text's bytes live only as long as the operation: spelled out.
    if (ch.kind == ChangeKind::Text) {
      for (char b : ch.text) w.all_changes.push_back({ChangeKind::Char, static_cast<std::uint8_t>(b)});
      continue;
    }
    w.all_changes.push_back(ch);
    if (ch.kind == ChangeKind::Bell) ++w.bells;
  }
}

void MemoryPort::hand_back(const Screen& s) {
  w.shown = s;
  w.handed_back = true;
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
    // On an all-blank line the search gives npos, and npos + 1 wraps to 0: the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace vhf
