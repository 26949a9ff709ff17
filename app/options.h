// The command line: without arguments the program is the dialogue; with them
// it answers as a Unix program does, before the terminal is touched.
#pragma once

#include <cstdio>
#include <string>

#include "batch/batch_options.h"

namespace vhf {

// Exit statuses of the command line itself; the dialogue's own end is 0,
// or exit_io_error when its answers could not be read or its transcript
// could not be written.
inline constexpr int exit_io_error = 1;
inline constexpr int exit_usage = 2;

enum class Command { Dialogue, Batch, Help, Version, UsageError };

struct CommandLine {
  Command command = Command::Dialogue;
  // For a usage error: the line that names what was wrong, without the
  // program name and the pointer to --help that follow it on stderr.
  std::string complaint;
  BatchOptions batch;  // for Command::Batch
};

// Reads the arguments with getopt_long (which may reorder argv, as it does
// for every GNU program).  The first option that decides wins: `--help
// --foo` is help, `--foo --help` an error.  Operands are taken after the
// options, so `vhfrange foo --help` is help too.
CommandLine parse_command_line(int argc, char* argv[]);

std::string help_text();
std::string version_text();

// Writes what a command other than the dialogue asks for (help and version
// to `out`, a usage error to `err`) and returns the exit status.
int answer_command_line(const CommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace vhf
