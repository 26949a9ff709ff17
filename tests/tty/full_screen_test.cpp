// The built program on a pseudo-terminal that places the cursor, its
// bytes fed to a terminal model of our own: Example 1 typed key by key, as
// the model's screen asks for each answer.
#include <gtest/gtest.h>

#include <string>

#include "example_one.h"
#include "pty_program.h"
#include "terminal_model.h"

using namespace vhf_test;
using namespace std::chrono_literals;

namespace {

constexpr auto wait_limit = 10s;

struct ScreenRun {
  PtyProgram program;
  TerminalModel model;
  std::size_t fed = 0;  // bytes of the output the model has seen
  ScreenRun(const Settings& settings, bool utf8, bool bce) : model(25, 80, {.utf8 = utf8, .bce = bce}) {
    start_on_pty(program, settings);
  }
  void catch_up() {
    feed(model, std::string_view(program.output).substr(fed));
    fed = program.output.size();
  }
};

std::string with_trailing_blanks_removed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The question stands on the cursor's row, the cursor right after it.
bool waits_for(ScreenRun& r, const std::string& question_end) {
  r.catch_up();
  const std::string row = row_text(r.model, r.model.row);
  return r.model.cursor_visible && row.ends_with(with_trailing_blanks_removed(question_end)) &&
         r.model.column == static_cast<int>(row.size()) + 2;
}

// Answers every question once the screen shows it; `at_each_screen` looks
// at the model at each wait (with the question's index) and at the end
// (with the number of questions).
using ScreenCheck = std::function<void(const TerminalModel&, std::size_t)>;
void answer_example_one(ScreenRun& r, const std::string& closing_line, const ScreenCheck& at_each_screen) {
  for (std::size_t i = 0; i < example_one_answers.size(); ++i) {
    ASSERT_TRUE(read_until(r.program, [&] { return waits_for(r, example_one_question_ends[i]); }, wait_limit))
        << "no question " << i + 1;
    at_each_screen(r.model, i);
    if (i + 1 == example_one_answers.size()) {
      for (int k = 0; k < 6; ++k) EXPECT_EQ(row_text(r.model, 14 + k), example_one_ranges[static_cast<std::size_t>(k)]);
    }
    for (char key : example_one_answers[i] + "\r") type_keys(r.program, std::string(1, key));
  }
  ASSERT_TRUE(read_to_end(r.program, wait_limit));
  r.catch_up();
  at_each_screen(r.model, example_one_answers.size());
  EXPECT_TRUE(WIFEXITED(r.program.status) && WEXITSTATUS(r.program.status) == 0);
  EXPECT_EQ(row_text(r.model, 10), "                        " + closing_line);
  EXPECT_EQ(r.model.faults, std::vector<std::string>{});
}

std::string rule(const std::string& left, const std::string& line, const std::string& right) {
  std::string s = left;
  for (int i = 0; i < 63; ++i) s += line;
  return s + right;
}

// The model against a screen whose text is known: the terminal of the
// program's own platform.
TEST(FullScreen, ExampleOneOnAUtf8Terminal) {
  ScreenRun r({"TERM=xterm-256color", "LC_ALL=C.UTF-8"}, true, true);
  answer_example_one(r, "≡≡≡ PROGRAM COMPLETED ≡≡≡", [](const TerminalModel& m, std::size_t question) {
    // The box stands on the first screen and the results screen.
    if (question != 0 && question + 1 != example_one_answers.size()) return;
    EXPECT_EQ(row_text(m, 1), rule("╔", "═", "╗"));
    EXPECT_EQ(row_text(m, 2), "║        VHF TERRESTRIAL PROPAGATION - MODULE 3                 ║");
    EXPECT_EQ(row_text(m, 3), rule("╚", "═", "╝"));
  });
}

// xterm in the C locale read the UTF-8 box lines as C1 controls; now it
// gets no byte above 0x7F, the box comes through the line-drawing set, and
// the first answer, 150, is taken as 150.
TEST(FullScreen, ExampleOneOnATerminalThatIsNotUtf8) {
  ScreenRun r({"TERM=xterm-256color", "LC_ALL=C"}, false, true);
  answer_example_one(r, "=== PROGRAM COMPLETED ===", [](const TerminalModel& m, std::size_t question) {
    if (question != 0 && question + 1 != example_one_answers.size()) return;
    EXPECT_EQ(row_text(m, 1), rule("┌", "─", "┐"));
    EXPECT_EQ(row_text(m, 2), "│        VHF TERRESTRIAL PROPAGATION - MODULE 3                 │");
    EXPECT_EQ(row_text(m, 3), rule("└", "─", "┘"));
    for (int row : {1, 3})
      for (int column = 1; column <= 65; ++column) EXPECT_TRUE(m.at(row, column).line_drawing) << row << "," << column;
    EXPECT_TRUE(m.at(2, 1).line_drawing && m.at(2, 65).line_drawing && !m.at(2, 10).line_drawing);
  });
  for (char b : r.program.output) ASSERT_GE(static_cast<signed char>(b), 0) << "a byte above 0x7F";
}

// GNU screen's entries have no bce: a terminal that erases in its own
// default colours must still show every cell light grey on black.
TEST(FullScreen, ExampleOneOnATerminalWithoutBackgroundColourErase) {
  ScreenRun r({"TERM=screen", "LC_ALL=C.UTF-8"}, true, false);
  answer_example_one(r, "≡≡≡ PROGRAM COMPLETED ≡≡≡", [](const TerminalModel& m, std::size_t question) {
    int wrong = 0;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) wrong += m.at(row, column).background != 0;
    EXPECT_EQ(wrong, 0) << "cells not on black at question " << question + 1 << " (14: the closing screen)";
  });
}

}  // namespace
