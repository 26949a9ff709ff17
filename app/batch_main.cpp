// vhfrange-batch: the program's command line without the dialogue, for a
// build that has no terminal of its own (WebAssembly under Node.js).  It
// answers --batch, help, version and usage errors with the same bytes and
// statuses as vhfrange, and asks nothing of the terminal: Node.js reports
// every standard stream as one, so nothing here may depend on isatty.
#include <cstdio>
#include <unistd.h>

#include "app/options.h"
#include "batch/batch_run.h"

int main(int argc, char* argv[]) {
  const vhf::CommandLine line = vhf::parse_command_line(argc, argv);
  if (line.command == vhf::Command::Batch) return vhf::run_batch(line.batch, STDIN_FILENO, STDOUT_FILENO, stderr);
  if (line.command != vhf::Command::Dialogue) return vhf::answer_command_line(line, stdout, stderr);
  std::fputs("vhfrange-batch: this build has no dialogue; it answers --batch (see --help)\n", stderr);
  return vhf::exit_usage;
}
