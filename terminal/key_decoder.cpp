// Keyboard bytes to keys.  Cursor and function keys arrive as escape
// sequences, and a terminal answers its queries (device attributes, colour
// reports) the same way; every sequence is swallowed whole, however long,
// so that its tail never shows up as typed characters.  The sequences are
// told apart as ECMA-48 lays them out: CSI takes parameter and intermediate
// bytes up to one final byte, a control string (OSC, DCS, SOS, PM, APC)
// runs to ST or BEL, a single shift takes one byte more.  A lone ESC is
// told apart by the time that passes without a further byte.
#include "terminal/key_decoder.h"

namespace vhf {
namespace {

Key char_key(int b) { return Key{KeyKind::Char, static_cast<std::uint8_t>(b)}; }
constexpr Key other_key{KeyKind::Other, 0};
constexpr Key left_key{KeyKind::Left, 0};
constexpr Key escape_key{KeyKind::Char, 0x1B};

bool is_final(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool is_parameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_control(std::uint8_t b) { return b < 0x20 || b == 0x7F; }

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

// Ends the open sequence as the key `key` (none if it was given up).
void end_sequence(KeyDecoder& d, Key key, std::vector<Key>& keys) {
  if (!d.given_up) keys.push_back(key);
  d.state = EscapeState::None;
  d.length = 0;
  d.given_up = false;
}

void go_on(KeyDecoder& d, EscapeState state) { d.state = state; }

// What ESC and the byte after it start.  A terminal's keyboard has an Alt
// key, which sends ESC before the key; a stream has none, so there ESC and
// a printable byte are the Escape key and then that byte.
void after_escape(KeyDecoder& d, std::uint8_t b, KeyTime now, std::vector<Key>& keys) {
  if (b == '[') return go_on(d, EscapeState::Csi);
  if (b == 'O') return go_on(d, EscapeState::SingleShift);
  const bool terminal = d.source == KeySource::Terminal;
  if (terminal && b == 'N') return go_on(d, EscapeState::SingleShift);
  if (terminal && (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_')) return go_on(d, EscapeState::String);
  if (terminal && !is_control(b)) return end_sequence(d, other_key, keys);  // Alt with a key: both dropped
  // A control key right after ESC (Enter, Backspace, another ESC) is a
  // key of its own: keys typed ahead arrive without a pause.
  end_sequence(d, escape_key, keys);
  feed_key_byte(d, b, now, keys);
}

// Cut off: a byte that cannot belong to the sequence starts the next key.
void cut_off(KeyDecoder& d, std::uint8_t b, KeyTime now, std::vector<Key>& keys) {
  end_sequence(d, other_key, keys);
  feed_key_byte(d, b, now, keys);
}

}  // namespace

void feed_key_byte(KeyDecoder& d, std::uint8_t b, KeyTime now, std::vector<Key>& keys) {
  d.last_byte_at = now;
  if (d.state == EscapeState::None) {
    if (b != 0x1B) return decode_plain(d, b, keys);
    d.after_cr = false;
    d.state = EscapeState::Escape;
    d.length = 1;
    return;
  }
  if (++d.length > longest_sequence && !d.given_up) {
    keys.push_back(other_key);
    d.given_up = true;
  }
  switch (d.state) {
    case EscapeState::None: break;
    case EscapeState::Escape: return after_escape(d, b, now, keys);
    case EscapeState::Csi:
      if (b == '[' && d.length == 3) return go_on(d, EscapeState::LinuxFunction);
      if (b >= 0x20 && b <= 0x3F) return;  // parameter and intermediate bytes
      if (is_final(b)) return end_sequence(d, b == 'D' ? left_key : other_key, keys);
      return cut_off(d, b, now, keys);
    case EscapeState::LinuxFunction:
      if (is_control(b) || b >= 0x80) return cut_off(d, b, now, keys);
      return end_sequence(d, other_key, keys);
    case EscapeState::SingleShift:
      // Some terminals put modifier digits between SS3 and its byte.
      if (is_parameter(b)) return;
      if (is_control(b) || b >= 0x80) return cut_off(d, b, now, keys);
      return end_sequence(d, b == 'D' ? left_key : other_key, keys);
    case EscapeState::String:
      if (b == 0x07) return end_sequence(d, other_key, keys);
      if (b == 0x1B) return go_on(d, EscapeState::StringEscape);
      return;
    case EscapeState::StringEscape:
      if (b == '\\') return end_sequence(d, other_key, keys);
      // Not ST: the string was broken off, and this ESC starts afresh.
      end_sequence(d, other_key, keys);
      d.state = EscapeState::Escape;
      d.length = 1;
      return feed_key_byte(d, b, now, keys);
  }
}

std::optional<KeyTime> escape_deadline(const KeyDecoder& d) {
  if (d.state == EscapeState::None) return std::nullopt;
  return d.last_byte_at + escape_wait;
}

void expire_keys(KeyDecoder& d, KeyTime now, std::vector<Key>& keys) {
  if (const auto deadline = escape_deadline(d); deadline && now >= *deadline) finish_keys(d, keys);
}

void finish_keys(KeyDecoder& d, std::vector<Key>& keys) {
  if (d.state == EscapeState::None) return;
  end_sequence(d, d.state == EscapeState::Escape ? escape_key : other_key, keys);
}

void reset_keys(KeyDecoder& d) {
  d.state = EscapeState::None;
  d.length = 0;
  d.given_up = false;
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
