// vhfrange: how far a VHF link reaches, asked and answered on an 80 x 25
// text screen.
#include <csignal>
#include <unistd.h>

#include "app/session.h"
#include "console/screen.h"
#include "ports/system_port.h"

int main() {
  vhf::SystemPort port(STDIN_FILENO, STDOUT_FILENO);
  vhf::Console console(port, port);
  const int signal_number = vhf::run_session(console);
  if (signal_number != 0) {
    // Killed from outside: the terminal is back as it was; now die of the
    // signal, as the caller expects.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
  }
  return 0;
}
