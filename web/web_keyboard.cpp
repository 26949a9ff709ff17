// The widget gives what a terminal would send for each key (CR for Enter,
// DEL for Backspace, ESC [ D for the Left arrow, ESC alone for Escape), so
// the decoder takes it as it takes a terminal's bytes, the 50 ms that tell
// a lone Escape from a sequence included.
#include "web/web_keyboard.h"

#include <array>
#include <cmath>
#include <vector>

#include "console/screen.h"

namespace vhf {
namespace {

constexpr std::uint8_t break_byte = 0x03;  // Ctrl+C

KeyTime page_time(const WidgetKeys& page) { return KeyTime{static_cast<KeyTime::rep>(std::floor(page.now_ms()))}; }

// The bytes of one delivery.  Ctrl+C wins over the keys that came with it
// and after it, which the break check throws away with the rest of the
// type-ahead, as it does on a terminal.
void take(WebKeyboard& k, const unsigned char* bytes, int count, KeyTime now) {
  std::vector<Key> decoded;
  for (int i = 0; i < count; ++i) {
    if (bytes[i] == break_byte) {
      break_pending = true;
      return;
    }
    feed_key_byte(k.decoder, bytes[i], now, decoded);
  }
  k.keys.insert(k.keys.end(), decoded.begin(), decoded.end());
}

}  // namespace

Key WebKeyboard::next_key() {
  std::array<unsigned char, 4096> bytes;
  for (;;) {
    if (break_pending) return Key{KeyKind::Interrupted, 0};
    if (!keys.empty()) {
      const Key k = keys.front();
      keys.pop_front();
      return k;
    }
    if (gone) return Key{KeyKind::EndOfInput, 0};
    int timeout = -1;
    if (const auto deadline = escape_deadline(decoder)) {
      const KeyTime now = page_time(page);
      std::vector<Key> decoded;
      expire_keys(decoder, now, decoded);
      if (!decoded.empty()) {
        keys.insert(keys.end(), decoded.begin(), decoded.end());
        continue;
      }
      timeout = static_cast<int>((*deadline - now).count());
    }
    const int n = page.await_bytes(bytes.data(), static_cast<int>(bytes.size()), timeout);
    if (n < 0) {
      gone = true;
      std::vector<Key> decoded;
      finish_keys(decoder, decoded);
      keys.insert(keys.end(), decoded.begin(), decoded.end());
      continue;
    }
    // Nothing came in time: the next pass finds the deadline passed.
    if (n > 0) take(*this, bytes.data(), n, page_time(page));
  }
}

void WebKeyboard::drop_typeahead() {
  keys.clear();
  reset_keys(decoder);
}

}  // namespace vhf
