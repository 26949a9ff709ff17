// The web page's keyboard and display on a page of our own: deliveries of
// key bytes at set times on a clock the test moves, and the display's
// bytes read by a terminal model as the page's widget reads them (its line
// feeds made new lines).
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/session.h"
#include "console/screen.h"
#include "example_one.h"
#include "ports/memory_port.h"
#include "terminal_model.h"
#include "web/web_display.h"
#include "web/web_keyboard.h"

namespace vhf {
namespace {

// What the widget gives, and when.
struct Delivery {
  std::string bytes;
  double at_ms;
};

// The page: one at a time, since the port's functions are plain ones.
struct FakePage {
  std::deque<Delivery> deliveries;
  double clock = 0;
  std::vector<int> timeouts;  // of every wait, in order
  std::string written;        // every byte the display handed over
  int writes = 0;
};
FakePage page;

int await_bytes(unsigned char* buffer, int capacity, int timeout_ms) {
  page.timeouts.push_back(timeout_ms);
  if (page.deliveries.empty()) return -1;
  Delivery& next = page.deliveries.front();
  if (timeout_ms >= 0 && next.at_ms > page.clock + timeout_ms) {
    page.clock += timeout_ms;
    return 0;
  }
  page.clock = std::max(page.clock, next.at_ms);
  const int n = std::min(capacity, static_cast<int>(next.bytes.size()));
  std::copy_n(next.bytes.begin(), n, buffer);
  next.bytes.erase(0, static_cast<std::size_t>(n));
  if (next.bytes.empty()) page.deliveries.pop_front();
  return n;
}

double now_ms() { return page.clock; }

void widget_write(const char* bytes, int size) {
  page.written.append(bytes, static_cast<std::size_t>(size));
  ++page.writes;
}

struct WebPortTest : ::testing::Test {
  void SetUp() override {
    page = FakePage{};
    break_pending = false;
  }
  void TearDown() override { break_pending = false; }
  WebKeyboard keyboard{WidgetKeys{await_bytes, now_ms}};
};

std::vector<Key> all_keys(WebKeyboard& k) {
  std::vector<Key> keys;
  for (Key key = k.next_key(); key.kind != KeyKind::EndOfInput && key.kind != KeyKind::Interrupted; key = k.next_key())
    keys.push_back(key);
  return keys;
}

constexpr Key escape{KeyKind::Char, 0x1B};
constexpr Key left{KeyKind::Left, 0};
constexpr Key other{KeyKind::Other, 0};
Key ch(char c) { return Key{KeyKind::Char, static_cast<std::uint8_t>(c)}; }

// The widget's key data, as xterm.js gives it for each key, with the
// pauses between deliveries that decide what an ESC is.
TEST_F(WebPortTest, DecodesTheWidgetsKeysWithTheTimeTheyCame) {
  struct Case {
    const char* what;
    std::vector<Delivery> deliveries;
    std::vector<Key> keys;
  } cases[] = {
      {"Enter and Backspace", {{"1\r", 0}, {"\x7f", 5}}, {ch('1'), ch('\r'), ch('\b')}},
      {"Left arrow in one piece", {{"\x1b[D", 0}}, {left}},
      {"Left arrow torn, the rest within 50 ms", {{"\x1b", 0}, {"[D", 49}}, {left}},
      {"lone Escape: 50 ms without a byte", {{"\x1b", 0}, {"7", 200}}, {escape, ch('7')}},
      {"a sequence torn by a pause is dropped whole", {{"\x1b[", 0}, {"D", 60}}, {other, ch('D')}},
      {"Alt with a key is dropped", {{"\x1bx", 0}, {"1", 10}}, {other, ch('1')}},
      {"Ctrl+Z is a key like the others, no stop", {{"\x1a", 0}, {"2", 10}}, {ch('\x1a'), ch('2')}},
      {"a character beyond ASCII, as UTF-8", {{"\xc3\xa9", 0}}, {other, other}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page = FakePage{};
    page.deliveries.assign(c.deliveries.begin(), c.deliveries.end());
    WebKeyboard k{WidgetKeys{await_bytes, now_ms}};
    EXPECT_EQ(all_keys(k), c.keys);
  }
}

// The wait for the rest of a sequence is what is left of its 50 ms, on the
// page's clock; otherwise the wait has no end.
TEST_F(WebPortTest, WaitsForTheRestOfASequenceOnlyWhatIsLeftOfItsTime) {
  page.deliveries = {{"\x1b", 1000}, {"[", 1030}, {"D", 1200}};
  EXPECT_EQ(all_keys(keyboard), (std::vector<Key>{other, ch('D')}));
  EXPECT_EQ(page.timeouts, (std::vector<int>{-1, 50, 50, -1, -1}));
}

// Ctrl+C is the break key: it wins over the keys that came with it and
// after it, and the break check ends the dialogue.
TEST_F(WebPortTest, CtrlCIsTheBreakKey) {
  page.deliveries = {{"12\x03" "34", 0}};
  EXPECT_EQ(keyboard.next_key(), (Key{KeyKind::Interrupted, 0}));
  EXPECT_TRUE(break_pending);
  keyboard.drop_typeahead();
  break_pending = false;
  EXPECT_EQ(keyboard.next_key(), (Key{KeyKind::EndOfInput, 0}));
}

// An ESC still open when the page ends the session is the Escape key, as
// at the end of any input.
TEST_F(WebPortTest, ThePageEndingTheSessionFinishesAnOpenSequence) {
  const auto ends_during_the_wait = [](unsigned char*, int, int timeout) {
    page.timeouts.push_back(timeout);
    return -1;
  };
  WebKeyboard k{WidgetKeys{ends_during_the_wait, now_ms}};
  std::vector<Key> none;
  feed_key_byte(k.decoder, 0x1B, KeyTime{0}, none);
  EXPECT_EQ(k.next_key(), escape);
  EXPECT_EQ(k.next_key(), (Key{KeyKind::EndOfInput, 0}));
  EXPECT_EQ(page.timeouts, std::vector<int>{50});
}

// What the widget shows, as it reads the bytes: LF as a new line.
struct Widget {
  vhf_test::TerminalModel model{screen_rows, screen_columns, {.line_feed = LineFeed::Returns}};
  std::size_t fed = 0;
  void catch_up() {
    vhf_test::feed(model, std::string_view(page.written).substr(fed));
    fed = page.written.size();
  }
  std::vector<std::string> rows() const {
    std::vector<std::string> r;
    for (int i = 1; i <= screen_rows; ++i) r.push_back(vhf_test::row_text(model, i));
    return r;
  }
};

std::vector<std::string> trimmed_rows(const Screen& s) {
  std::vector<std::string> rows = screen_lines(s);
  for (std::string& line : rows) line.erase(line.find_last_not_of(' ') + 1);
  return rows;
}

// A display that checks, at every key wait, that the widget shows the
// console's screen, cursor included.
struct CheckedKeys {
  static Console* console;
  static Widget* widget;
  static int checks;
  static int await(unsigned char* buffer, int capacity, int timeout_ms) {
    widget->catch_up();
    EXPECT_EQ(widget->rows(), trimmed_rows(console->screen)) << "at wait " << checks;
    if (console->screen.cursor_visible) {
      EXPECT_EQ(widget->model.row, console->screen.row) << "at wait " << checks;
      EXPECT_EQ(widget->model.column, console->screen.column) << "at wait " << checks;
    }
    ++checks;
    return await_bytes(buffer, capacity, timeout_ms);
  }
};
Console* CheckedKeys::console = nullptr;
Widget* CheckedKeys::widget = nullptr;
int CheckedKeys::checks = 0;

// Whole dialogues through the two halves: at every key wait and at the end
// the widget shows exactly the console's screen, and no update was empty.
TEST_F(WebPortTest, TheWidgetShowsTheConsolesScreenAtEveryKeyWait) {
  std::string example;
  for (const std::string& a : vhf_test::example_one_answers) example += a + "\r";
  struct Case {
    const char* what;
    std::string keys;
  } cases[] = {
      {"Example 1, a key at a time", example},
      {"edits: Backspace, Left, Escape", "15\x7f" "0" "9\x1b[D\r" "YES\r1\x1b" "00\r"},
      {"a fault (power 0)", "150\rYES\r100\r50\r0\r"},
      {"Ctrl+C", "150\rYES\r1\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page = FakePage{};
    double at = 0;
    for (char b : c.keys) page.deliveries.push_back({std::string(1, b), at += 100});
    WebKeyboard k{WidgetKeys{CheckedKeys::await, now_ms}};
    WebDisplay d{widget_write};
    Console console(k, d);
    Widget widget;
    CheckedKeys::console = &console;
    CheckedKeys::widget = &widget;
    CheckedKeys::checks = 0;
    EXPECT_EQ(run_session(console), 0);
    widget.catch_up();
    EXPECT_EQ(widget.rows(), trimmed_rows(console.screen));
    EXPECT_EQ(widget.model.faults, std::vector<std::string>{});
    EXPECT_GT(CheckedKeys::checks, static_cast<int>(c.keys.size()) / 2);
    break_pending = false;
  }
}

}  // namespace
}  // namespace vhf
