// Turning the bytes a keyboard sends into keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "console.h"

namespace vhf {

// How long the decoder waits for the rest of an escape sequence before it
// takes a lone ESC for the Escape key.
constexpr int escape_wait_ms = 50;

enum class KeySource {
  Terminal,  // LF is an ignored key
  Stream,    // LF ends a reply as Enter does; CR LF is one Enter
};

struct KeyDecoder {
  KeySource source = KeySource::Terminal;
  bool after_cr = false;  // the last byte was CR (a following LF is dropped)
  int pushed_back = -1;   // a byte read past a sequence, to be decoded next
};

// Supplies the byte after the one being decoded: `wait_ms` is how long it
// may wait for one; returns -1 when none came in time.
using NextByte = std::function<int(int wait_ms)>;

// Decodes the key that begins with `first`, reading the rest of an escape
// sequence through `next`.  Returns std::nullopt-like Other for bytes that
// make no key.  A byte that merely ends an unfinished sequence is kept for
// the next call.
Key decode_key(KeyDecoder& decoder, int first, const NextByte& next);

// The keys a whole byte string decodes to, with nothing more to come after
// it (an unfinished sequence at the end is taken as it stands).
std::vector<Key> decode_keys(std::string_view bytes, KeySource source);

}  // namespace vhf
