// The program's arguments and standard streams, and the terminal (on Windows, the console) they
// may be in.
#pragma once

#include <string>
#include <vector>

namespace tessaly::platform {

// The arguments after the program's name, in UTF-8. On Windows those of main are in the ANSI
// code page, where a name outside it has become "?": they are taken from the command line that
// the program was started with, split by the same rules.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes standard input, output and error carry bytes as they are. On Windows the C runtime
// would otherwise turn each LF written into CR LF and end its reading at a Ctrl+Z; elsewhere
// nothing changes. A command-line program calls it first, so that its output is byte for byte
// the same on every system.
void UseBinaryStandardStreams();

// Whether the descriptor (0, 1 or 2 for the standard streams) is a terminal.
bool IsTerminal(int fd);

// Waits for one key pressed in the terminal of standard input, without echo; returns at once
// when standard input is no terminal, and early when a signal interrupts the wait.
void WaitForKey();

// Clears the terminal of standard output, when it is one.
void ClearTerminal();

}  // namespace tessaly::platform
