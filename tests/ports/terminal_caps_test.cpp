// What the terminal database and the locale are asked, and how the
// answers are read.  The terminal types are those of the system's own
// database (ncurses-base).
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

#include "ports/terminal_caps.h"

using namespace vhf;

namespace {

TEST(TerminalCaps, CursorAddressingInTheFormWeWrite) {
  struct Case {
    const char* capability;
    char final;
    bool ours;
  };
  const Case cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", 'H', true},
      {"\x1b[%i%p1%d;%p2%dH$<5>", 'H', true},        // vt100: a delay after it
      {"\x1b[%i%p1%d;%p2%d$<2*/>H", 'H', true},      // a delay inside
      {"\x1b[%i%p1%d;%p2%dr", 'r', true},
      {"\x1b[%i%p1%d;%p2%dr", 'H', false},
      {"\x1b[%p1%d;%p2%dH", 'H', false},             // 0-based numbers
      {"\x1b[%i%p2%d;%p1%dH", 'H', false},           // column first
      {"\x1bY%p1%' '%+%c%p2%' '%+%c", 'H', false},  // vt52
      {"\x1b[%i%p1%d;%p2%dH$<5", 'H', false},        // a delay never closed
      {"", 'H', false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_ecma48_pair(c.capability, c.final), c.ours) << c.capability;
}

TEST(TerminalCaps, AsTheDatabaseDescribesEachTerminal) {
  struct Case {
    const char* term;
    bool addressing;
    bool bce;
  };
  const Case cases[] = {
      {"xterm-256color", true, true},
      {"xterm", true, true},
      {"linux", true, true},
      {"tmux-256color", true, false},  // tmux erases in the current colour, its entry says not
      {"screen", true, false},
      {"screen-256color", true, false},
      {"vt100", true, false},
      {"vt52", false, false},  // cursor addressing, but not ours, and no scroll region
      {"ansi", false, false},  // our cursor addressing, but no scroll region
      {"dumb", false, true},
      {"emacs", false, true},
      {"", false, true},
      {nullptr, false, true},
      {"no-such-terminal-anywhere", true, true},  // unknown: taken as ECMA-48 with bce
  };
  for (const Case& c : cases) {
    const TerminalCaps caps = terminal_caps_for(c.term, STDOUT_FILENO);
    const std::string name = c.term ? c.term : "(unset)";
    EXPECT_EQ(caps.addressing, c.addressing) << name;
    if (c.addressing) {
      EXPECT_EQ(caps.bce, c.bce) << name;
    }
  }
}

// Sets the locale variables for one case and puts them back.
struct LocaleEnvironment {
  const char* names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::optional<std::string> kept[3];
  LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) {
      if (const char* v = std::getenv(names[i])) kept[i] = v;
      unsetenv(names[i]);
    }
  }
  ~LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) {
      if (kept[i])
        setenv(names[i], kept[i]->c_str(), 1);
      else
        unsetenv(names[i]);
    }
  }
};

TEST(TerminalCaps, TheLocaleSaysWhetherTheTerminalIsUtf8) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {"C", nullptr, nullptr, false},
      {"POSIX", nullptr, nullptr, false},
      {"C.UTF-8", nullptr, nullptr, true},
      {"C.utf8", nullptr, nullptr, true},
      {nullptr, "C.UTF-8", nullptr, true},
      {nullptr, nullptr, "C.UTF-8", true},
      {"C", nullptr, "C.UTF-8", false},  // LC_ALL wins
      {"", nullptr, "C.UTF-8", true},    // an empty one does not count
      {nullptr, nullptr, nullptr, false},
      // A locale the system lacks: its name tells the character set.
      {"xx_YY.UTF-8", nullptr, nullptr, true},
      {"xx_YY.utf8@euro", nullptr, nullptr, true},
      {"xx_YY.ISO-8859-1", nullptr, nullptr, false},
      {"xx_YY", nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    LocaleEnvironment env;
    if (c.lc_all) setenv("LC_ALL", c.lc_all, 1);
    if (c.lc_ctype) setenv("LC_CTYPE", c.lc_ctype, 1);
    if (c.lang) setenv("LANG", c.lang, 1);
    EXPECT_EQ(locale_is_utf8(), c.utf8) << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-")
                                        << " " << (c.lang ? c.lang : "-");
    // The program's own locale is left as it was.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  }
}

}  // namespace
