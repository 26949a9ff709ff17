// The built program run as a person runs it, on a pseudo-terminal of its
// own, or on plain streams; every byte the terminal receives is kept.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

namespace vhf_test {

// The program as built, beside this test binary's build.
const char* built_program();

// Environment settings for a run: "NAME=value" replaces NAME, "NAME" alone
// removes it; everything else is inherited.
using Settings = std::vector<std::string>;

struct PtyProgram {
  pid_t pid = -1;
  int master = -1;     // the terminal's side: what the program writes arrives here
  std::string output;  // everything received so far, the terminal's own echo included
  int status = -1;     // the wait status once ended
  termios found{};     // the terminal's settings before the program started
  PtyProgram() = default;
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;
  ~PtyProgram();
};

// Starts the built program on a new 80 x 25 pseudo-terminal in the
// terminal's usual line mode, as its controlling terminal.  `in_child`, if
// given, runs in the child just before the program is started (signals to
// ignore, limits, other descriptors).
void start_on_pty(PtyProgram& p, const Settings& settings, const std::function<void()>& in_child = {});

// The terminal's settings now, as the program left them once it ended.
termios settings_now(const PtyProgram& p);
// Whether they are those found before the start.
bool settings_given_back(const PtyProgram& p);

// Reads what arrives until `done()` holds, or until `limit` passes
// (false).
bool read_until(PtyProgram& p, const std::function<bool()>& done, std::chrono::milliseconds limit);
// Reads what arrives until `text` has come `count` times in all.
bool read_until_count(PtyProgram& p, std::string_view text, int count, std::chrono::milliseconds limit);

// Types `keys` on the terminal's keyboard.
void type_keys(PtyProgram& p, std::string_view keys);

// Reads everything until the program has ended; false on the time-out.
bool read_to_end(PtyProgram& p, std::chrono::milliseconds limit);

// How often `text` occurs in `s`.
int occurrences(std::string_view s, std::string_view text);

// Runs the built program with `input` as its standard input and a pipe as
// its standard output; returns what it wrote there.
std::string run_on_streams(const Settings& settings, std::string_view input);

}  // namespace vhf_test
