/*
 * Does the console work through Windows calls, on wide text where the system offers it. Waiting
 * and clearing do nothing unless IsTerminal finds a real console behind the descriptor.
 */
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <initializer_list>

#include "platform/console.h"
#include "platform/wide_text.h"

namespace tessaly::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // argv, in the narrow code page, serves only when the wide command line cannot be split.
  if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

void UseBinaryStandardStreams() {
  // Text mode would turn each \n written into \r\n and change bytes read as well.
  for (int fd : {0, 1, 2}) ::_setmode(fd, _O_BINARY);
}

// The C runtime takes every character device for a terminal, the null device too: only a console
// has a console mode.
bool IsTerminal(int fd) {
  DWORD mode = 0;
  return ::_isatty(fd) != 0 &&
         ::GetConsoleMode(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), &mode) != 0;
}

void WaitForKey() {
  if (IsTerminal(0)) ::_getch();
}

void ClearTerminal() {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!IsTerminal(1) || !::GetConsoleScreenBufferInfo(out, &screen)) return;
  // The calls below bypass stdio, so text still buffered would otherwise appear on the cleared
  // screen.
  std::fflush(stdout);
  const DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  DWORD written = 0;
  ::FillConsoleOutputCharacterW(out, L' ', cells, {0, 0}, &written);
  ::FillConsoleOutputAttribute(out, screen.wAttributes, cells, {0, 0}, &written);
  ::SetConsoleCursorPosition(out, {0, 0});
}

}  // namespace tessaly::platform
