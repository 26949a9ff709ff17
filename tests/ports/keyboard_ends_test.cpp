// What one wait of a keyboard gives when more than one end is there at
// once: a signal that is to end the program first, then a read error,
// then the end of input.  Each case runs in a child of its own, since the
// signal's flag, once set, stays set for the process.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "ports/signals.h"
#include "ports/stream_keyboard.h"
#include "ports/terminal_keyboard.h"

namespace vhf {
namespace {

enum class Input { PipeAtEnd, Directory, TerminalGone };

const char* input_name(Input i) {
  switch (i) {
    case Input::PipeAtEnd: return "a pipe at its end";
    case Input::Directory: return "a directory (EISDIR)";
    case Input::TerminalGone: return "a terminal whose other side closed";
  }
  return "";
}

// The first key the keyboard gives on `input`, in a child; with `flagged`
// SIGTERM has come just before the wait, its handler run and its wake byte
// already taken, as when the signal lands while the wait returns for the
// end of input: what the wait reports then is the input alone.
KeyKind first_key(Input input, bool flagged) {
  const pid_t child = fork();
  if (child == 0) {
    take_over_signals(false);
    if (flagged) {
      raise(SIGTERM);
      drain_signal_wake();
    }
    Key k;
    if (input == Input::TerminalGone) {
      const int master = posix_openpt(O_RDWR | O_NOCTTY);
      if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(100);
      const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
      const auto keyboard = open_terminal_keyboard(slave, signal_wake_fd());
      if (!keyboard) _exit(101);
      close(master);
      k = keyboard->next_key();
    } else {
      int fd = -1;
      if (input == Input::Directory) {
        fd = open("/", O_RDONLY);
      } else {
        int fds[2];
        if (pipe(fds) != 0) _exit(102);
        close(fds[1]);
        fd = fds[0];
      }
      StreamKeyboard keyboard(fd);
      k = keyboard.next_key();
    }
    _exit(static_cast<int>(k.kind));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? static_cast<KeyKind>(WEXITSTATUS(status)) : KeyKind::Other;
}

// Before, the wait that the end of input ended gave EndOfInput with the
// signal's flag already set: SIGTERM and then the answers' pipe closed
// ended with status 0, not 143; a terminal closed (SIGHUP and the end of
// its input together) with 0, not 129.
TEST(KeyboardEnds, ASignalThatCameWithTheEndIsSeenFirst) {
  for (Input input : {Input::PipeAtEnd, Input::Directory, Input::TerminalGone}) {
    SCOPED_TRACE(input_name(input));
    EXPECT_EQ(first_key(input, true), KeyKind::Interrupted) << "the caller is not sent to the flags";
    EXPECT_EQ(first_key(input, false), KeyKind::EndOfInput);
  }
}

}  // namespace
}  // namespace vhf
