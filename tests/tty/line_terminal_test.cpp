// The built program on a terminal that cannot place the cursor (TERM=dumb,
// as Emacs' shell buffers and many CI logs set it): a pseudo-terminal in
// its usual line mode, the answers typed one line at a time.  What the
// terminal receives is the plain transcript, the terminal's own echo
// standing in for the reply.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "example_one.h"
#include "pty_program.h"

using namespace vhf_test;
using namespace std::chrono_literals;

namespace {

constexpr auto wait_limit = 10s;

std::string answer_file() {
  std::string s;
  for (const std::string& a : example_one_answers) s += a + "\n";
  return s;
}

// Example 1 typed as a person types it: each answer once its question is
// there, ended with the Enter key (CR, which the line mode makes a line
// feed).
void answer_example_1(PtyProgram& p) {
  for (std::size_t i = 0; i < example_one_answers.size(); ++i) {
    ASSERT_TRUE(read_until_count(p, example_one_question_ends[i], 1, wait_limit))
        << "no question " << i + 1 << ":\n" << p.output;
    type_keys(p, example_one_answers[i] + "\r");
  }
  ASSERT_TRUE(read_to_end(p, wait_limit)) << "the program did not end:\n" << p.output;
}

std::string without_carriage_returns(std::string s) {
  std::erase(s, '\r');
  return s;
}

std::string replaced(std::string s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// The transcript's characters above 0x7F that Example 1 prints, as the
// look-alikes a terminal that is not UTF-8 gets.
std::string in_ascii(std::string s) {
  for (const auto& [from, to] : {std::pair{"╔", "+"}, {"╗", "+"}, {"╚", "+"}, {"╝", "+"}, {"═", "="}, {"║", "|"},
                                 {"≡", "="}})
    s = replaced(s, from, to);
  return s;
}

TEST(LineTerminal, ExampleOneIsThePlainTranscript) {
  const std::string transcript = run_on_streams({"LC_ALL=C.UTF-8"}, answer_file());
  ASSERT_NE(transcript.find("RANGE WITH 99.9% RELIABILITY IS  25.1 MILES \n"), std::string::npos) << transcript;
  struct Case {
    Settings settings;
    std::string note;
    bool utf8;
  };
  const Case cases[] = {
      {{"TERM=dumb", "LC_ALL=C.UTF-8"}, "TERM=dumb", true},
      {{"TERM=dumb", "LC_ALL=C"}, "TERM=dumb", false},
      {{"TERM=emacs", "LC_ALL", "LANG=C.UTF-8"}, "TERM=emacs", true},
      {{"TERM", "LC_ALL=C.UTF-8"}, "TERM unset", true},
      {{"TERM=vt52", "LC_ALL=POSIX"}, "TERM=vt52", false},  // its cursor addressing is not ECMA-48's
      {{"TERM=ansi", "LC_ALL=C"}, "TERM=ansi", false},      // ECMA-48's, but no scroll region
      {{"TERM=unknown", "LC_ALL=C.UTF-8"}, "TERM=unknown", true},  // an entry, but generic (gn, no cup)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    PtyProgram p;
    start_on_pty(p, c.settings);
    answer_example_1(p);
    EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0);
    const std::string seen = without_carriage_returns(p.output);
    EXPECT_EQ(seen.find('\x1b'), std::string::npos) << "an escape sequence reached the terminal";
    const std::string note = "vhfrange: no cursor addressing (" + c.note + "): the dialogue runs line by line\n";
    ASSERT_EQ(seen.substr(0, note.size()), note);
    EXPECT_EQ(seen.substr(note.size()), c.utf8 ? transcript : in_ascii(transcript));
    if (!c.utf8) {
      for (char b : p.output) ASSERT_GE(static_cast<signed char>(b), 0) << "a byte above 0x7F";
    }
  }
}

// The break key of the terminal's line mode ends the program quietly, and
// the open line is ended.
TEST(LineTerminal, BreakKeyEndsQuietly) {
  PtyProgram p;
  start_on_pty(p, {"TERM=dumb", "LC_ALL=C.UTF-8"});
  ASSERT_TRUE(read_until_count(p, example_one_question_ends[0], 1, wait_limit)) << p.output;
  type_keys(p, "15");
  // The echo first: a break flushes the terminal's queues.
  ASSERT_TRUE(read_until_count(p, "? 15", 1, wait_limit)) << p.output;
  type_keys(p, "\x03");
  ASSERT_TRUE(read_to_end(p, wait_limit)) << p.output;
  EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0);
  const std::string seen = without_carriage_returns(p.output);
  EXPECT_TRUE(seen.ends_with("ENTER FREQUENCY IN MHZ. ? 15^C\n")) << seen;
}

// The note names the terminal type as the environment gives it, which may
// hold any byte: an entry found under a name that carries the sequence
// that sets a window title (the system's "dumb", copied there) is noted
// with that sequence escaped.
TEST(LineTerminal, TheNoteShowsTheTypesControlBytesEscaped) {
  namespace fs = std::filesystem;
  fs::path dumb;
  for (const char* folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
    if (fs::exists(fs::path(folder) / "d" / "dumb")) dumb = fs::path(folder) / "d" / "dumb";
  if (dumb.empty()) GTEST_SKIP() << "no compiled entry for dumb";
  char folder[] = "/tmp/vhfrange-terminfo-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string hostile = "d\x1b]2;pwned\a";
  fs::create_directories(fs::path(folder) / "d");
  fs::copy_file(dumb, fs::path(folder) / "d" / hostile);
  PtyProgram p;
  start_on_pty(p, {"TERM=" + hostile, std::string("TERMINFO=") + folder, "LC_ALL=C.UTF-8"});
  answer_example_1(p);
  fs::remove_all(folder);
  EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0);
  const std::string seen = without_carriage_returns(p.output);
  EXPECT_EQ(seen.find('\x1b'), std::string::npos) << "an escape sequence reached the terminal";
  const std::string note = "vhfrange: no cursor addressing (TERM=d\\e]2;pwned\\a): the dialogue runs line by line\n";
  EXPECT_EQ(seen.substr(0, note.size()), note);
}

}  // namespace
