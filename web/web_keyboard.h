// The keyboard of a web page: the bytes a terminal widget gives for the
// keys pressed in it, decoded by the program's own key decoder with the
// time they came, as on a terminal.
#pragma once

#include <deque>

#include "console/port.h"
#include "terminal/key_decoder.h"

namespace vhf {

// The page's side.  Both are the page's own functions; the wait is an
// asynchronous one that the program's code sees as a plain call.
struct WidgetKeys {
  // Copies into `buffer` up to `capacity` bytes of what the widget has
  // given, waiting for some for at most `timeout_ms` (negative: as long as
  // it takes).  Returns how many came: 0 when none came in time, negative
  // when the page has ended the session.
  int (*await_bytes)(unsigned char* buffer, int capacity, int timeout_ms);
  // The page's clock, in milliseconds since any fixed origin.
  double (*now_ms)();
};

// Ctrl+C is the break key, as on a terminal.  Ctrl+Z is a control key
// like the others, which the line editor ignores: a page has no job
// control to hand the program to.
struct WebKeyboard final : Keyboard {
  explicit WebKeyboard(WidgetKeys widget) : page(widget) {}

  Key next_key() override;
  void drop_typeahead() override;

  WidgetKeys page;
  KeyDecoder decoder{KeySource::Terminal};
  std::deque<Key> keys;  // decoded and not yet taken
  bool gone = false;     // the page ended the session
};

}  // namespace vhf
