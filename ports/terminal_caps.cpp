// The terminal database answers three questions and then is let go: no
// terminfo string is ever written, so the screen bytes stay those the
// renderer's cost model counts.
#include "ports/terminal_caps.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <string>

#include "ports/terminfo_entry.h"

// Last, and alone: the terminfo header defines a macro for every
// capability name (columns, lines, bell, ...).
#include <term.h>

namespace vhf {
namespace {

// Names that say "no cursor addressing" even where the database lacks
// them: Emacs' shell buffers, and CI logs that set TERM=dumb.
bool names_a_plain_stream(std::string_view term) {
  return term.empty() || term == "dumb" || term == "emacs";
}

bool names_utf8(std::string_view set) {
  std::string lower;
  for (char ch : set)
    if (ch != '-' && ch != '_') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower == "utf8";
}

// The locale named in the environment, as setlocale(LC_CTYPE, "") would
// look it up.
std::string_view locale_name_from_environment() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// A capability string of the database, empty when the entry lacks it.
std::string_view string_capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

}  // namespace

bool is_ecma48_pair(std::string_view capability, char final) {
  std::string bare;
  for (std::size_t i = 0; i < capability.size(); ++i) {
    if (capability.substr(i, 2) == "$<") {
      const std::size_t end = capability.find('>', i);
      if (end == std::string_view::npos) return false;
      i = end;
      continue;
    }
    bare += capability[i];
  }
  return bare == std::string("\x1b[%i%p1%d;%p2%d") + final;
}

TerminalCaps terminal_caps_for(const char* term, int fd) {
  if (term == nullptr || names_a_plain_stream(term)) return TerminalCaps{false, true, true};
  int found = 0;
  // With the error out-parameter setupterm neither prints nor exits; it
  // sets it to 1 when it found the entry.
  setupterm(term, fd, &found);
  if (found != 1) {
    // Not found, or found generic ("unknown": gn, no cup): setupterm
    // says the same.  A generic entry draws line by line; a name with no
    // entry at all (a terminal whose entry this machine lacks, such as
    // xterm-kitty over ssh) is taken as ECMA-48.
    return compiled_entry_exists(term) ? TerminalCaps{false, true, true} : TerminalCaps{};
  }
  TerminalCaps caps;
  caps.bce = tigetflag("bce") > 0;
  caps.addressing = is_ecma48_pair(string_capability("cup"), 'H') &&
                    is_ecma48_pair(string_capability("csr"), 'r');
  del_curterm(cur_term);
  return caps;
}

// The locale is set only for the question and put back at once: the
// program's own behaviour (character classes of typed keys) never depends
// on it.  A locale that the system lacks is judged by its name, since the
// terminal that was set up for it still speaks that character set.
bool locale_is_utf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string kept = current != nullptr ? current : "C";
  bool utf8;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    utf8 = names_utf8(nl_langinfo(CODESET));
  } else {
    const std::string_view name = locale_name_from_environment();
    const std::size_t dot = name.find('.');
    utf8 = dot != std::string_view::npos && names_utf8(name.substr(dot + 1, name.find('@') - dot - 1));
  }
  std::setlocale(LC_CTYPE, kept.c_str());
  return utf8;
}

TerminalCaps ask_terminal(int fd) {
  TerminalCaps caps = terminal_caps_for(std::getenv("TERM"), fd);
  caps.utf8 = locale_is_utf8();
  return caps;
}

}  // namespace vhf
