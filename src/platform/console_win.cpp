#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <initializer_list>

#include "platform/console.h"

namespace tessaly::platform {

void UseBinaryStandardStreams() {
  for (int fd : {0, 1, 2}) ::_setmode(fd, _O_BINARY);
}

bool IsTerminal(int fd) {
  return ::_isatty(fd) != 0;
}

void WaitForKey() {
  if (IsTerminal(0)) ::_getch();
}

void ClearTerminal() {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!IsTerminal(1) || !::GetConsoleScreenBufferInfo(out, &screen)) return;
  std::fflush(stdout);
  const DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  DWORD written = 0;
  ::FillConsoleOutputCharacterW(out, L' ', cells, {0, 0}, &written);
  ::FillConsoleOutputAttribute(out, screen.wAttributes, cells, {0, 0}, &written);
  ::SetConsoleCursorPosition(out, {0, 0});
}

}  // namespace tessaly::platform
