// Any byte stream as the keyboard of the whole program, run until the
// keys run out.
//
// Ctrl+C (byte 0x03) stands for the break key, as on a terminal.  However
// the run ends, it ends through the one end path: run_session returns 0
// and the console is handed back with line 25 blank.  And it ends in one
// of these ways only: quietly at a break or when the keys ran out (nothing
// shown after the last key wait), on the closing screen after a menu
// answer other than 1, or with the one-line report of an arithmetic fault,
// 5 or 6 (no divisor of the program can be zero, and the pictures never
// fail).
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "app/session.h"
#include "dialogue/dialogue_loop.h"
#include "fuzz/fuzz_check.h"
#include "numbers/faults.h"

namespace {

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

bool is_closing_screen(const vhf::Screen& s) {
  const std::vector<std::string> lines = vhf::screen_lines(s);
  for (int r = 1; r <= vhf::screen_rows; ++r) {
    const std::string line = trimmed(lines[static_cast<std::size_t>(r - 1)]);
    if (r == 10 ? line != std::string(24, ' ') + "≡≡≡ PROGRAM COMPLETED ≡≡≡" : !line.empty()) return false;
  }
  return s.row == 11 && s.column == 1;
}

bool is_fault_report(const vhf::Screen& s) {
  static const std::regex report("Error ([56])  at pgm-ctr: [0-9]+ ");
  const std::string line = vhf::screen_lines(s)[static_cast<std::size_t>(s.row - 1)];
  std::smatch m;
  return std::regex_match(line.begin(), line.begin() + (s.column - 1), m, report) &&
         trimmed(line).size() == static_cast<std::size_t>(s.column - 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vhf::break_pending = false;
  vhf::reset_faults();
  vhf::fuzz::CheckedWorld cw;
  // Ctrl+C (0x03) is the break key, as on a terminal.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::size_t from = 0;;) {
    const std::size_t to = bytes.find('\x03', from);
    vhf::type_bytes(cw.world, bytes.substr(from, to - from));
    if (to == std::string_view::npos) break;
    cw.world.keys.push_back(vhf::break_key);
    from = to + 1;
  }

  vhf::Console c(cw, cw);
  FUZZ_CHECK(vhf::run_session(c) == 0);

  FUZZ_CHECK(c.closed && cw.world.handed_back);
  FUZZ_CHECK(cw.world.shown.cells == c.screen.cells);
  vhf::fuzz::check_screen(c.screen);
  FUZZ_CHECK(cw.key_waits >= 1);
  if (cw.last_key == vhf::break_key) {
    // A break ends at once and quietly; the keys typed ahead are dropped.
    FUZZ_CHECK(cw.shows_since_last_wait == 0);
    FUZZ_CHECK(cw.world.keys.empty());
  } else if (cw.last_key.kind == vhf::KeyKind::EndOfInput) {
    FUZZ_CHECK(cw.shows_since_last_wait == 0);
  } else {
    FUZZ_CHECK(is_closing_screen(c.screen) || is_fault_report(c.screen));
  }
  FUZZ_CHECK(!vhf::break_pending);
  return 0;
}
