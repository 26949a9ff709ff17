/*
 * Feeds scripted key bytes to the line editor and checks what the reply holds, what the screen
 * shows and where the cursor ends. Each test queues its keys in the world of a fresh in-memory
 * console before calling input_line, which takes them up to Enter. An input_line call that meets a
 * break key or runs out of keys throws ProgramEnd instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/line_editor.h"
#include "console/reply_items.h"
#include "console_fixture.h"
#include "numbers/program_end.h"

using namespace vhf;

namespace {

struct EditCase {
  const char* name;
  std::string keys;   // Enter is appended
  std::string reply;  // what the line holds
  std::string row;    // row 1 after it, trailing blanks removed
};

// Escape depends on what follows: before 0x7F it clears the line, but before x it leaves the 1
// already typed. The split in "\xff" "2" is needed because a hex escape would take the 2 as
// another digit.
const EditCase edit_cases[] = {
    {"plain typing", "150", "150", "? 150"},
    {"Backspace as 0x7F", "1500\x7f", "150", "? 150"},
    {"Backspace as 0x08", "1500\b", "150", "? 150"},
    {"Left arrow erases", "1500\x1b[D", "150", "? 150"},
    {"Left arrow from SS3 and with a modifier", "15\x1bOD\x1b[1;5D", "", "?"},
    {"Escape clears the whole line", "abcdefghij\x1b", "", "?"},
    {"Escape, Backspace straight after it, typing", "abc\x1b\x7f" "xy", "xy", "? xy"},
    {"Backspace and Escape on an empty line", "\x7f\x1b\x1b[D", "", "?"},
    {"other keys are ignored", "1\t\x03\n\x01\x1b[C\x1b[A\x1bOP\x1b[15~\x1bx2", "12", "? 12"},
    {"bytes above 0x7E are ignored", "1\xc3\xa9\xff" "2", "12", "? 12"},
};

TEST(LineEditor, Keys) {
  for (const EditCase& t : edit_cases) {
    SCOPED_TRACE(t.name);
    MemoryConsole m;
    type_bytes(m.world, t.keys + "\r");
    input_line(m.console, "");
    EXPECT_EQ(m.console.reply.text, t.reply);
    EXPECT_EQ(m.trimmed_row(1), t.row);
    EXPECT_EQ(m.cursor(), std::make_pair(2, 1));
    // No item has been taken yet, so the whole reply still counts as remaining.
    EXPECT_EQ(m.console.reply.remaining, static_cast<int>(t.reply.size()));
  }
}

TEST(LineEditor, TwoHundredFiftyFiveCharactersAtMost) {
  MemoryConsole m;
  type_bytes(m.world, std::string(300, '7') + "\r");
  input_line(m.console, "");
  EXPECT_EQ(m.console.reply.text, std::string(255, '7'));
  // "? " plus 255 echoed characters: three full rows and 17 cells.
  EXPECT_EQ(m.trimmed_row(4), std::string(17, '7'));
  EXPECT_EQ(m.cursor(), std::make_pair(5, 1));
  // A full line still takes Backspace and Enter.
  MemoryConsole n;
  // The 256th a is dropped, Backspace leaves 254, and b fills the last place again.
  type_bytes(n.world, std::string(256, 'a') + "\x7f" + "b\r");
  input_line(n.console, "");
  EXPECT_EQ(n.console.reply.text, std::string(254, 'a') + "b");
}

TEST(LineEditor, EscapeClearsAReplyThatWrapped) {
  MemoryConsole m;
  m.move_to(24, 70);  // the echo wraps and scrolls the screen
  type_bytes(m.world, "0123456789ABCDEF\x1b");
  EXPECT_THROW(input_line(m.console, ""), ProgramEnd);  // keys run out before Enter
  EXPECT_EQ(m.trimmed_row(23), std::string(69, ' ') + "?");
  EXPECT_EQ(m.trimmed_row(24), "");
  EXPECT_EQ(m.cursor(), std::make_pair(23, 72));
}

TEST(LineEditor, CursorShownOnlyWhileEditing) {
  MemoryConsole m;
  type_bytes(m.world, "5\r");
  input_line(m.console, "PROMPT ");
  // One screen is recorded for each key read, here 5 and Enter.
  ASSERT_EQ(m.world.screens_at_key.size(), 2u);
  EXPECT_FALSE(m.console.screen.cursor_visible);
  int shown = 0;
  for (const Change& ch : m.world.all_changes) shown += ch.kind == ChangeKind::Visibility;
  // One change shows the cursor and one hides it.
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(m.trimmed_row(1), "PROMPT ? 5");
}

TEST(LineEditor, KeysTypedAheadAreTakenInOrder) {
  MemoryConsole m;
  type_bytes(m.world, "12\r34\r");
  input_line(m.console, "A");
  EXPECT_EQ(next_number_item(m.console.reply), 12);
  // The first call stopped at its Enter, so 34 is still queued for this one.
  input_line(m.console, "B");
  EXPECT_EQ(next_number_item(m.console.reply), 34);
  EXPECT_EQ(m.trimmed_row(1), "A? 12");
  EXPECT_EQ(m.trimmed_row(2), "B? 34");
}

TEST(LineEditor, BreakEndsAtOnceAndDropsTypedAheadKeys) {
  MemoryConsole m;
  type_bytes(m.world, "12");
  m.world.keys.push_back(break_key);
  type_bytes(m.world, "34\r");
  try {
    input_line(m.console, "");
    ADD_FAILURE() << "no end";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.reason, EndReason::Break);
  }
  // The 34 and its Enter, queued behind the break key, must not reach a later prompt.
  EXPECT_TRUE(m.world.keys.empty());
  EXPECT_EQ(m.trimmed_row(1), "? 12");
}

TEST(LineEditor, EndOfInputEndsLikeTheBreakKey) {
  MemoryConsole m;
  type_bytes(m.world, "12");
  try {
    input_line(m.console, "");
    ADD_FAILURE() << "no end";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.reason, EndReason::EndOfInput);
  }
}

}  // namespace
