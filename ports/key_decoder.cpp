// Keyboard bytes to keys.  Cursor and function keys arrive as escape
// sequences; a sequence is swallowed whole so that its tail never shows up
// as typed characters.  A lone ESC is told apart by the time that passes
// without a further byte.
#include "ports/key_decoder.h"

namespace vhf {
namespace {

// A runaway "sequence" ends here.  Terminals' own reports run longer than
// any key: a device-attributes reply holds some forty parameter bytes.
constexpr std::size_t longest_parameters = 256;

Key char_key(int b) { return Key{KeyKind::Char, static_cast<std::uint8_t>(b)}; }
constexpr Key other_key{KeyKind::Other, 0};
constexpr Key left_key{KeyKind::Left, 0};
constexpr Key escape_key{KeyKind::Char, 0x1B};

// A byte outside any sequence.
void decode_plain(KeyDecoder& d, std::uint8_t b, std::vector<Key>& keys) {
  const bool after_cr = d.after_cr;
  d.after_cr = b == 0x0D;
  if (b == 0x7F) {
    keys.push_back(char_key(0x08));  // what most terminals send for Backspace
  } else if (b == 0x0A) {
    if (d.source == KeySource::Terminal) keys.push_back(char_key(0x0A));  // ignored by the editor
    else if (!after_cr) keys.push_back(char_key(0x0D));  // the LF of CR LF is no key at all
  } else if (b >= 0x80) {
    keys.push_back(other_key);  // UTF-8 and other 8-bit bytes
  } else {
    keys.push_back(char_key(b));
  }
}

// Ends the open sequence as the key `key`.
void end_sequence(KeyDecoder& d, Key key, std::vector<Key>& keys) {
  d.pending.clear();
  keys.push_back(key);
}

}  // namespace

void feed_key_byte(KeyDecoder& d, std::uint8_t b, KeyTime now, std::vector<Key>& keys) {
  d.last_byte_at = now;
  if (d.pending.empty()) {
    if (b != 0x1B) return decode_plain(d, b, keys);
    d.after_cr = false;
    d.pending.assign(1, '\x1b');
    return;
  }
  const std::string_view p = d.pending;
  if (p.size() == 1) {
    if (b == '[' || b == 'O') {
      d.pending.push_back(static_cast<char>(b));
      return;
    }
    if (b < 0x20 || b == 0x7F) {
      // A control key right after ESC (Enter, Backspace, another ESC) is a
      // key of its own: keys typed ahead arrive without a pause.
      end_sequence(d, escape_key, keys);
      return feed_key_byte(d, b, now, keys);
    }
    return end_sequence(d, other_key, keys);  // Alt with a key: ESC and that key, both dropped
  }
  // The Linux console's F1 to F5: ESC [ [ and one more byte.
  if (p == "\x1b[" && b == '[') {
    d.pending.push_back('[');
    return;
  }
  if (p == "\x1b[[") return end_sequence(d, other_key, keys);

  // CSI: parameters 0x30-0x3F, intermediates 0x20-0x2F, a final 0x40-0x7E.
  // SS3 (ESC O): perhaps modifier digits, then a final byte.
  // The final byte ends a sequence however long it grew.
  if (b >= 0x40 && b <= 0x7E) return end_sequence(d, b == 'D' ? left_key : other_key, keys);
  if (p.size() - 2 >= longest_parameters) {
    end_sequence(d, other_key, keys);
    return feed_key_byte(d, b, now, keys);
  }
  const bool csi = p[1] == '[';
  if (b >= (csi ? 0x20 : 0x30) && b <= 0x3F) {
    d.pending.push_back(static_cast<char>(b));
    return;
  }
  // Cut off: a byte that cannot belong to the sequence starts the next key.
  end_sequence(d, other_key, keys);
  feed_key_byte(d, b, now, keys);
}

std::optional<KeyTime> escape_deadline(const KeyDecoder& d) {
  if (d.pending.empty()) return std::nullopt;
  return d.last_byte_at + escape_wait;
}

void expire_keys(KeyDecoder& d, KeyTime now, std::vector<Key>& keys) {
  if (const auto deadline = escape_deadline(d); deadline && now >= *deadline) finish_keys(d, keys);
}

void finish_keys(KeyDecoder& d, std::vector<Key>& keys) {
  if (d.pending.empty()) return;
  end_sequence(d, d.pending == "\x1b" ? escape_key : other_key, keys);
}

void reset_keys(KeyDecoder& d) {
  d.pending.clear();
  d.after_cr = false;
}

std::vector<Key> decode_keys(std::string_view bytes, KeySource source) {
  KeyDecoder d{source};
  std::vector<Key> keys;
  for (char b : bytes) feed_key_byte(d, static_cast<std::uint8_t>(b), KeyTime{0}, keys);
  finish_keys(d, keys);
  return keys;
}

}  // namespace vhf
