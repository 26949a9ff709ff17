// Turning the bytes a keyboard sends into keys.  The decoder is fed one
// byte at a time with the time it arrived, and owns the bytes of a
// sequence not yet finished; the caller's clock decides when a lone ESC
// is the Escape key, so the decoder itself never waits.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/port.h"

namespace vhf {

// A moment on the caller's clock, as a time since any fixed origin.
using KeyTime = std::chrono::milliseconds;

// How long the decoder waits for the next byte of an escape sequence
// before it takes what it has (a lone ESC for the Escape key).
constexpr KeyTime escape_wait{50};

enum class KeySource {
  Terminal,  // LF is an ignored key; ESC and a printable byte are Alt+key
  Stream,    // LF ends a reply as Enter does; CR LF is one Enter; there is no
             // Alt key, and only ESC [ and ESC O start a sequence
};

// Where the decoder stands inside an escape sequence (ECMA-48).
enum class EscapeState : std::uint8_t {
  None,          // no sequence open
  Escape,        // ESC, nothing after it yet
  Csi,           // ESC [: parameter and intermediate bytes up to a final byte
  LinuxFunction, // ESC [ [: the Linux console's F1 to F5, one byte more
  SingleShift,   // ESC N or ESC O: one byte more (SS3 perhaps after modifier digits)
  String,        // ESC ] P X ^ _: a control string up to ST (ESC \) or BEL
  StringEscape,  // an ESC inside a control string: ST if a backslash follows
};

// The longest sequence the decoder follows: terminals' reports run to a
// few dozen bytes, a colour or title report to a few hundred.  A sequence
// that grows past this is given up as one ignored key, and the rest of it
// is swallowed up to its end (or the pause that tears it): it is never
// typed.
constexpr std::size_t longest_sequence = 4096;

struct KeyDecoder {
  explicit KeyDecoder(KeySource from = KeySource::Terminal) : source(from) {}
  KeySource source;
  bool after_cr = false;     // the last byte was CR (a following LF is dropped)
  EscapeState state = EscapeState::None;
  std::size_t length = 0;    // bytes of the open sequence, its ESC included
  bool given_up = false;     // it grew past longest_sequence; its key is out
  KeyTime last_byte_at{0};   // when its last byte came
};

// Decodes `byte`, which arrived at `now`, and appends the keys it
// finishes (none while a sequence is still open, two when a byte that
// cannot belong to a sequence ends it).
void feed_key_byte(KeyDecoder& d, std::uint8_t byte, KeyTime now, std::vector<Key>& keys);

// When the open sequence is to be taken as it stands if no byte comes
// first; nothing when no sequence is open.
std::optional<KeyTime> escape_deadline(const KeyDecoder& d);

// No byte came up to `now`: once the deadline has passed, the open
// sequence is finished as it stands.
void expire_keys(KeyDecoder& d, KeyTime now, std::vector<Key>& keys);

// Nothing more will come (end of input): an open sequence is finished as
// it stands.
void finish_keys(KeyDecoder& d, std::vector<Key>& keys);

// Forgets an open sequence and the CR before it (type-ahead thrown away).
void reset_keys(KeyDecoder& d);

// The keys a whole byte string decodes to, with nothing more to come after
// it.
std::vector<Key> decode_keys(std::string_view bytes, KeySource source);

}  // namespace vhf
