// vhfrange: how far a VHF link reaches, asked and answered on an 80 x 25
// text screen, or worked out for a table of links at once (--batch).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "app/options.h"
#include "app/session.h"
#include "batch/batch_run.h"
#include "console/screen.h"
#include "ports/end_of_file_key.h"
#include "ports/signals.h"
#include "ports/system_port.h"

int main(int argc, char* argv[]) {
  // Help, version and usage errors are answered before the terminal is
  // taken over, so they leave it exactly as it was.
  const vhf::CommandLine line = vhf::parse_command_line(argc, argv);
  if (line.command == vhf::Command::Batch) {
    // Rows typed at a terminal end only with its end-of-file key, which
    // nothing else would tell: said once, before the first row is read.
    if (line.batch.input.empty() || line.batch.input == "-")
      if (const auto key = vhf::end_of_file_key(STDIN_FILENO))
        std::fprintf(stderr, "vhfrange: reading CSV from the terminal; %s on a line of its own ends it\n",
                     key->c_str());
    return vhf::run_batch(line.batch, STDIN_FILENO, STDOUT_FILENO, stderr);
  }
  if (line.command != vhf::Command::Dialogue) return vhf::answer_command_line(line, stdout, stderr);

  vhf::SystemPort port(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
  vhf::Console console(port, port);
  int signal_number = vhf::run_session(console);
  // One that came after the last wait for a key, while the end was on its
  // way (a terminal that hangs up wakes the wait before it sends SIGHUP),
  // is the end all the same.
  if (signal_number == 0) signal_number = vhf::terminating_signal();
  if (signal_number != 0) {
    // Killed from outside: the terminal is back as it was; now die of the
    // signal, as the caller expects.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
  }
  // The dialogue ended as at the end of input; but the answers may have
  // been cut by a failing read, or what it computed never reached anyone,
  // which the caller must learn.  A reader that merely went away (| head)
  // is no failure, nor is the answers' plain end.
  const int read_error = port.read_error();
  if (read_error != 0) std::fprintf(stderr, "vhfrange: cannot read the answers: %s\n", std::strerror(read_error));
  const int write_error = port.transcript_error();
  if (write_error != 0) std::fprintf(stderr, "vhfrange: cannot write the transcript: %s\n", std::strerror(write_error));
  return read_error != 0 || write_error != 0 ? vhf::exit_io_error : 0;
}
