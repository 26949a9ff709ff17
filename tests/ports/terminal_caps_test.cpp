// What the terminal database and the locale are asked, and how the
// answers are read.  The terminal types are those of the system's own
// database (ncurses-base, and ncurses-term for "unknown").
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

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
      {"no-such-terminal-anywhere", true, true},  // no entry: taken as ECMA-48 with bce
      {"unknown", false, true},  // an entry, but a generic one (gn, no cup): ncurses-term's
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

// Entries compiled with tic into a folder of the test's own: "gonly" has
// nothing but the generic flag, "ours" the cursor addressing and scroll
// region the renderer writes.  Each is then also put in the other layouts
// a database may have: under the hex code of its first letter, and in a
// ~/.terminfo.
struct PrivateDatabase {
  std::filesystem::path root;
  PrivateDatabase() {
    char name[] = "/tmp/vhf-terminfo-XXXXXX";
    root = mkdtemp(name);
    std::ofstream(root / "entries.ti") << "gonly|a generic type and nothing else,\n\tgn,\n"
                                          "ours|cursor addressing as the renderer writes it,\n"
                                          "\tcols#80, lines#25, cup=\\E[%i%p1%d;%p2%dH, csr=\\E[%i%p1%d;%p2%dr,\n";
    const std::string tic = "tic -o " + (root / "letters").string() + " " + (root / "entries.ti").string();
    compiled = std::system(tic.c_str()) == 0;
    namespace fs = std::filesystem;
    fs::create_directories(root / "hex" / "67");
    fs::create_directories(root / "home" / ".terminfo" / "g");
    fs::create_directories(root / "second");
    if (!compiled) return;
    fs::copy_file(root / "letters" / "g" / "gonly", root / "hex" / "67" / "gonly");
    fs::copy_file(root / "letters" / "g" / "gonly", root / "home" / ".terminfo" / "g" / "gonly");
  }
  ~PrivateDatabase() { std::filesystem::remove_all(root); }
  std::string at(const char* folder) const { return (root / folder).string(); }
  bool compiled = false;
};

// setupterm answers "not found" for a name without an entry and for a
// generic entry alike.  An entry that is there but generic gets the line
// by line mode, wherever ncurses may find it; a name with no entry at all
// is still a full-screen terminal (xterm-kitty on a remote machine without
// its entry).  Before, "unknown" and "gonly" got the full screen.
TEST(TerminalCaps, AGenericEntryIsNoFullScreenTerminal) {
  const PrivateDatabase db;
  ASSERT_TRUE(db.compiled) << "tic could not compile the test's entries in " << db.root;
  const std::string letters = db.at("letters"), hex = db.at("hex"), home = db.at("home"), second = db.at("second");
  const std::string dirs = second + "::" + letters;
  struct Case {
    const char* term;
    const char* terminfo;
    const char* terminfo_dirs;
    const char* home;
    bool addressing;
    bool bce = true;  // looked at with the addressing only
  };
  const Case cases[] = {
      {"gonly", letters.c_str(), nullptr, nullptr, false},
      {"gonly", hex.c_str(), nullptr, nullptr, false},
      {"gonly", nullptr, dirs.c_str(), nullptr, false},
      {"gonly", nullptr, nullptr, home.c_str(), false},
      {"ours", letters.c_str(), nullptr, nullptr, true, false},  // read from there: no bce
      {"gonly", second.c_str(), nullptr, nullptr, true},  // elsewhere than searched: no entry
      {"no-such-terminal-anywhere", letters.c_str(), dirs.c_str(), home.c_str(), true},
      {"g/gonly", letters.c_str(), nullptr, nullptr, true},  // no name of an entry
      {"unknown", letters.c_str(), nullptr, nullptr, false},  // the system's entry all the same
  };
  for (const Case& c : cases) {
    // In a child of its own: the terminal library keeps (and, as the
    // variables change, leaks) the folders it searched.
    const pid_t child = fork();
    if (child == 0) {
      setenv("HOME", c.home ? c.home : db.at("nowhere").c_str(), 1);
      for (const auto& [name, value] : {std::pair{"TERMINFO", c.terminfo}, {"TERMINFO_DIRS", c.terminfo_dirs}}) {
        if (value)
          setenv(name, value, 1);
        else
          unsetenv(name);
      }
      const TerminalCaps found = terminal_caps_for(c.term, STDOUT_FILENO);
      _exit((found.addressing ? 1 : 0) | (found.bce ? 2 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 4) << "wait status " << status;
    TerminalCaps caps;
    caps.addressing = (WEXITSTATUS(status) & 1) != 0;
    caps.bce = (WEXITSTATUS(status) & 2) != 0;
    EXPECT_TRUE(caps.addressing == c.addressing && (!c.addressing || caps.bce == c.bce))
        << c.term << " TERMINFO=" << (c.terminfo ? c.terminfo : "(unset)")
        << " TERMINFO_DIRS=" << (c.terminfo_dirs ? c.terminfo_dirs : "(unset)") << " HOME=" << (c.home ? c.home : "-");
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
