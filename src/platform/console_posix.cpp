/*
 * Handles arguments, key waits and screen clearing on POSIX, leaving the terminal alone when the
 * standard stream concerned is not one.
 */
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "platform/console.h"

namespace tessaly::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void UseBinaryStandardStreams() {}

bool IsTerminal(int fd) {
  return ::isatty(fd) == 1;
}

void WaitForKey() {
  termios saved{};
  if (!IsTerminal(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  // Without ICANON a read returns at the first key instead of at Enter; the settings in saved go
  // back afterwards.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char key = 0;
  (void)::read(STDIN_FILENO, &key, 1);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void ClearTerminal() {
  if (IsTerminal(STDOUT_FILENO)) std::fputs("\033[H\033[2J", stdout);
}

}  // namespace tessaly::platform
