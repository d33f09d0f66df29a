// Starting other programs and learning when they have ended.
//
// Programs are started from an argument vector, never through a shell, so no name or path can
// add a command. A started program is a Process; once it has ended it is reaped, so no zombie
// is left behind.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessaly::platform {

class Process {
 public:
  explicit Process(pid_t pid) : pid_(pid) {}
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // Releases the process. One still running is left to run and reaped when it ends.
  ~Process();

  // Asks without blocking; false once the process has ended (or cannot be waited for).
  bool IsRunning();
  // Blocks until the process has ended.
  void Wait();
  // The exit code once ended: the program's own, or 128 + the signal that ended it.
  std::optional<int> ExitCode() const { return exit_code_; }

 private:
  void Release();

  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

struct StartFailure {
  std::string reason;
};
using StartResult = std::variant<Process, StartFailure>;

struct ProgramStart {
  std::vector<std::string> arguments;  // the first one is the program's path
  std::string folder;                  // working folder; empty keeps the current one
  // Descriptors that become the program's standard input and output; -1 inherits ours.
  int input = -1;
  int output = -1;
  bool input_from_null = false;  // standard input from /dev/null (when input is -1)
  // NAME=VALUE entries that the program gets in its environment besides ours, each in place of
  // one of the same name; ours stays as it is.
  std::vector<std::string> environment;
};

StartResult StartProgram(const ProgramStart& start);

// The full path of an executable file of that name in a folder of PATH, or nothing.
std::optional<std::string> FindOnPath(const std::string& name);

// Starts file (a name in folder, or a full path) the way the desktop's "open" action would.
// A .bat file starts the command interpreter at interpreterPath on it, in folder. With show
// mode 1 it runs inside a terminal emulator found on PATH (x-terminal-emulator, then xterm), so
// its echo lines and pause are seen; without one, or with another show mode, it runs without a
// terminal and with standard input from /dev/null. environment is added to the interpreter's (see
// ProgramStart). Any other kind of file, a missing file or a failed start is a StartFailure.
StartResult ShellOpen(const std::string& file, const std::string& folder, int showMode,
                      const std::string& interpreterPath,
                      const std::vector<std::string>& environment = {});

}  // namespace tessaly::platform
