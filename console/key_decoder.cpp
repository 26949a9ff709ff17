// Keyboard bytes to keys.  Cursor and function keys arrive as escape
// sequences; a sequence is swallowed whole so that its tail never shows up
// as typed characters.  A lone ESC is told apart by a short wait.
#include "key_decoder.h"

namespace vhf {
namespace {

constexpr int longest_sequence = 32;  // a runaway "sequence" ends here

Key char_key(int b) { return Key{KeyKind::Char, static_cast<std::uint8_t>(b)}; }
constexpr Key other_key{KeyKind::Other, 0};
constexpr Key left_key{KeyKind::Left, 0};

// CSI: parameters 0x30-0x3F, intermediates 0x20-0x2F, a final 0x40-0x7E.
Key finish_csi(KeyDecoder& d, const NextByte& next) {
  int b = next(escape_wait_ms);
  if (b == '[') {  // the Linux console's F1 to F5: ESC [ [ A ...
    next(escape_wait_ms);
    return other_key;
  }
  for (int n = 0; n < longest_sequence && b >= 0; ++n, b = next(escape_wait_ms)) {
    if (b >= 0x40 && b <= 0x7E) return b == 'D' ? left_key : other_key;
    if (b < 0x20 || b > 0x3F) break;
  }
  // Cut off: a byte that cannot belong to the sequence starts the next key.
  if (b >= 0) d.pushed_back = b;
  return other_key;
}

// SS3: ESC O, perhaps modifier digits, then a final byte.
Key finish_ss3(KeyDecoder& d, const NextByte& next) {
  int b = next(escape_wait_ms);
  for (int n = 0; n < longest_sequence && b >= 0; ++n, b = next(escape_wait_ms)) {
    if (b >= 0x40 && b <= 0x7E) return b == 'D' ? left_key : other_key;
    if (b < 0x30 || b > 0x3F) break;
  }
  if (b >= 0) d.pushed_back = b;
  return other_key;
}

}  // namespace

Key decode_key(KeyDecoder& d, int first, const NextByte& next) {
  const bool after_cr = d.after_cr;
  d.after_cr = first == 0x0D;
  switch (first) {
    case 0x1B: {
      const int b = next(escape_wait_ms);
      if (b < 0) return char_key(0x1B);  // nothing followed: the Escape key
      if (b == '[') return finish_csi(d, next);
      if (b == 'O') return finish_ss3(d, next);
      if (b < 0x20 || b == 0x7F) {
        // A control key right after ESC (Enter, Backspace, another ESC)
        // is a key of its own: keys typed ahead arrive without a pause.
        d.pushed_back = b;
        return char_key(0x1B);
      }
      return other_key;  // Alt with a key: ESC and that key, both dropped
    }
    case 0x7F: return char_key(0x08);  // what most terminals send for Backspace
    case 0x0A:
      if (d.source == KeySource::Terminal) return char_key(0x0A);  // ignored
      return after_cr ? other_key : char_key(0x0D);
    default:
      if (first >= 0x80) return other_key;  // UTF-8 and other 8-bit bytes
      return char_key(first);
  }
}

std::vector<Key> decode_keys(std::string_view bytes, KeySource source) {
  KeyDecoder d{source};
  std::size_t pos = 0;
  const NextByte next = [&](int) {
    return pos < bytes.size() ? static_cast<unsigned char>(bytes[pos++]) : -1;
  };
  std::vector<Key> keys;
  for (;;) {
    int first = d.pushed_back;
    d.pushed_back = -1;
    if (first < 0) first = next(0);
    if (first < 0) break;
    keys.push_back(decode_key(d, first, next));
  }
  return keys;
}

}  // namespace vhf
