// Starting other programs and learning when they have ended.
//
// Programs are started from an argument vector, never through a shell, so no name or path can
// add a command. A started program is a Process; once it has ended it is reaped, so no zombie
// is left behind. On Windows the vector becomes one command line, each argument quoted by the
// rules by which the C runtime splits it again, and a process group is a job object: once the
// leader has ended, or the program that started it, whatever is left in it is ended too.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessaly::platform {

class Process {
 public:
  explicit Process(pid_t pid) : pid_(pid) {}
#ifdef _WIN32
  // The process and its job object (null without one), both of which it then owns.
  Process(pid_t pid, void* handle, void* job) : pid_(pid), handle_(handle), job_(job) {}
#endif
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // Releases the process. One still running is left to run, and reaped by the first start or
  // status query of a Process after it has ended.
  ~Process();

  // The process id; also the id of its process group when it was started in one of its own.
  pid_t Id() const {
    return pid_;
  }
  // Asks without blocking; false once the process has ended (or cannot be waited for).
  bool IsRunning();
  // Blocks until the process has ended.
  void Wait();
  // The exit code once ended: the program's own, or 128 + the signal that ended it.
  std::optional<int> ExitCode() const {
    return exit_code_;
  }

 private:
  void Release();

  pid_t pid_ = -1;
  std::optional<int> exit_code_;
#ifdef _WIN32
  void* handle_ = nullptr;
  void* job_ = nullptr;
#endif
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
  bool output_to_null = false;   // standard output to /dev/null (when output is -1)
  // In a process group of its own, so that the group (the program and whatever it starts) can
  // be ended at once.
  bool own_process_group = false;
  // NAME=VALUE entries that the program gets in its environment besides ours, each in place of
  // one of the same name; ours stays as it is.
  std::vector<std::string> environment;
};

// Starts the program as asked, or fails when any part of the start (folder, input, output,
// process group) cannot be set up, rather than start it without that part.
StartResult StartProgram(const ProgramStart& start);

// Whether the name ends with ".bat", in any case: a batch for the command interpreter.
bool IsBatchFile(std::string_view name);

// True for a regular file that this process may execute (on Windows: one named .exe or .com).
bool IsExecutableFile(const std::string& path);

// The full path of an executable file of that name in a folder of PATH, or nothing. On Windows,
// PATH is split at ";" and a name without an extension is tried with those of PATHEXT.
std::optional<std::string> FindOnPath(const std::string& name);

// The terminal emulator that a batch shown in a window runs in: x-terminal-emulator, then xterm,
// found on PATH, and only where a window can be shown at all (DISPLAY or WAYLAND_DISPLAY is set).
// None on Windows, where the batch gets a console window of its own instead.
std::optional<std::string> TerminalEmulator();

// Starts file (a name in folder, or a full path) the way the desktop's "open" action would.
// A .bat file starts the command interpreter at interpreterPath on it, in folder. With show
// mode 1 it runs inside the TerminalEmulator(), so its echo lines and pause are seen; without
// one, or when the terminal cannot be started, it runs without a terminal and with standard
// input from /dev/null; with another show mode (hidden) its standard output goes to /dev/null
// too. In either case it runs in a process group of its own. environment is added to the
// interpreter's (see ProgramStart). inTerminal, when given, tells whether it runs in a terminal.
// On Windows, show mode 1 gives it a console window of its own, whose input and output it uses,
// and any other mode runs it in ours. Any other kind of file, a missing file, a path or folder that
// cannot be made absolute (the working folder is gone) or a failed start is a StartFailure.
StartResult ShellOpen(const std::string& file, const std::string& folder, int showMode,
                      const std::string& interpreterPath, bool* inTerminal = nullptr,
                      const std::vector<std::string>& environment = {});

}  // namespace tessaly::platform
