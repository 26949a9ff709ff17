// The reply editor.  Nothing typed is ever rejected: every printable key
// up to the reply's limit is taken, and the item takers decide later what
// the reply holds.
#include "console/line_editor.h"

#include <string>

#include "numbers/program_end.h"

namespace vhf {

Key read_key(Console& c) {
  for (;;) {
    // The break check comes first on every pass, even with a key waiting.
    check_break(c);
    const Key k = c.keyboard.next_key();
    switch (k.kind) {
      case KeyKind::Interrupted: continue;
      case KeyKind::EndOfInput: throw ProgramEnd{EndReason::EndOfInput};
      case KeyKind::Signal: throw ProgramEnd{EndReason::Signal, 0, 0, k.code};
      default: return k;
    }
  }
}

void edit_line(Console& c) {
  std::string& text = c.reply.text;
  text.clear();
  const bool was_visible = c.screen.cursor_visible;
  record_change(c, ChangeKind::ReplyStart);
  set_cursor_visible(c, true);
  for (;;) {
    const Key k = read_key(c);
    const bool backspace = k.kind == KeyKind::Left || (k.kind == KeyKind::Char && k.code == 0x08);
    if (backspace) {
      if (text.empty()) continue;
      text.pop_back();
      erase_last_echo(c);
      flush_changes(c);
      continue;
    }
    if (k.kind != KeyKind::Char) continue;
    if (k.code == 0x0D) break;
    if (k.code == 0x1B) {
      if (text.empty()) continue;
      while (!text.empty()) {
        text.pop_back();
        erase_last_echo(c);
      }
      flush_changes(c);
      continue;
    }
    if (k.code < 0x20 || k.code > 0x7E) continue;
    if (text.size() >= static_cast<std::size_t>(reply_limit)) continue;
    text += static_cast<char>(k.code);
    echo_char(c, std::string_view(text).substr(text.size() - 1));
  }
  record_change(c, ChangeKind::ReplyEnd);
  if (was_visible) flush_changes(c);
  set_cursor_visible(c, was_visible);
}

void input_line(Console& c, std::string_view prompt) {
  if (!prompt.empty()) put_chars(c, prompt);
  put_chars(c, "? ");
  edit_line(c);
  end_line(c);
  c.reply.read_pos = 0;
  c.reply.remaining = static_cast<int>(c.reply.text.size());
}

}  // namespace vhf
