// Any byte stream as terminal keyboard input, decoded to keys and edited
// into one reply line after another until the keys run out.
//
// Each reply is also built by a plain model of the editor from the same
// keys (printable keys append up to 255, Backspace and Left arrow take one
// back, Escape empties the line, Enter ends it, everything else is
// ignored), and the two must agree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/line_editor.h"
#include "fuzz/fuzz_check.h"
#include "numbers/faults.h"
#include "numbers/program_end.h"
#include "terminal/key_decoder.h"

namespace {

using vhf::Key;
using vhf::KeyKind;

// The replies the keys make, the last one unfinished if no Enter ends it.
std::vector<std::string> model_replies(const std::vector<Key>& keys) {
  std::vector<std::string> replies(1);
  for (const Key& k : keys) {
    std::string& line = replies.back();
    if (k.kind == KeyKind::Left || (k.kind == KeyKind::Char && k.code == 0x08)) {
      if (!line.empty()) line.pop_back();
    } else if (k.kind != KeyKind::Char) {
      continue;
    } else if (k.code == 0x0D) {
      replies.emplace_back();
    } else if (k.code == 0x1B) {
      line.clear();
    } else if (k.code >= 0x20 && k.code <= 0x7E && line.size() < vhf::reply_limit) {
      line += static_cast<char>(k.code);
    }
  }
  return replies;
}

// After the line end the reply stands on screen as typed, right after its
// "? " at the start of a row, and nothing is left of erased characters.
void check_reply_shown(const vhf::Screen& s, const std::string& reply) {
  const std::string shown = "? " + reply;
  const int n = static_cast<int>(shown.size());
  // Where the cursor stood at Enter: one row up (the line end moved it
  // down, or scrolled the screen under it), at the column the echo reached.
  const int enter = (s.row - 2) * vhf::screen_columns + n % vhf::screen_columns;
  const int start = enter - n;
  FUZZ_CHECK(start >= 0);
  const auto cell = [&s](int k) { return s.cells[k / vhf::screen_columns][k % vhf::screen_columns]; };
  for (int k = 0; k < n; ++k) FUZZ_CHECK(cell(start + k).byte == static_cast<std::uint8_t>(shown[k]));
  const int after = start + n;
  FUZZ_CHECK(vhf::fuzz::blank_from(s, after / vhf::screen_columns + 1, after % vhf::screen_columns + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Decoding reads only what is there: never more keys than bytes, and the
  // in-memory port never waits for more.
  const std::vector<Key> keys = vhf::decode_keys(bytes, vhf::KeySource::Terminal);
  FUZZ_CHECK(keys.size() <= size);
  const std::vector<std::string> expected = model_replies(keys);

  vhf::break_pending = false;
  vhf::reset_faults();
  vhf::fuzz::CheckedWorld cw;
  vhf::type_bytes(cw.world, bytes);
  FUZZ_CHECK(cw.world.keys.size() == keys.size());

  vhf::Console c(cw, cw);
  std::size_t replies = 0;
  try {
    for (;;) {
      vhf::input_line(c, "");
      const vhf::ReplyLine& r = c.reply;
      FUZZ_CHECK(r.text.size() <= static_cast<std::size_t>(vhf::reply_limit));
      for (char ch : r.text) FUZZ_CHECK(ch >= 0x20 && ch <= 0x7E);
      FUZZ_CHECK(r.read_pos == 0 && r.remaining == static_cast<int>(r.text.size()));
      FUZZ_CHECK(replies < expected.size() && r.text == expected[replies]);
      check_reply_shown(c.screen, r.text);
      ++replies;
      // The line is ended: the next reply starts at the left edge.
      FUZZ_CHECK(c.screen.column == 1);
      // Shown for the edit only, then hidden again as it was.
      FUZZ_CHECK(!c.screen.cursor_visible);
      vhf::fuzz::check_screen(c.screen);
    }
  } catch (const vhf::ProgramEnd& end) {
    FUZZ_CHECK(end.reason == vhf::EndReason::EndOfInput);
  }
  // Every Enter finished a reply; the keys after the last one did not.
  FUZZ_CHECK(replies + 1 == expected.size());
  // One wait per key, and one more that found none left.
  FUZZ_CHECK(cw.key_waits == static_cast<int>(keys.size()) + 1);
  FUZZ_CHECK(cw.world.keys.empty());
  vhf::fuzz::check_screen(c.screen);
  return 0;
}
