// First cut: both sides as plain streams; its owner writes the terminal.
#include "terminal_port.h"

#include "stream_port.h"

namespace vhf {

ConsolePort system_port(int input_fd, int output_fd) {
  ConsolePort keyboard = stream_keyboard(input_fd);
  ConsolePort screen = transcript_screen(output_fd);
  keyboard.show = screen.show;
  keyboard.hand_back = screen.hand_back;
  return keyboard;
}

}  // namespace vhf
