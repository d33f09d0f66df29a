// Running the companion programs (and small scripts made by a test) as a build would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::testing {

// The folder of the executables built beside the tests, without a trailing separator.
std::string BuiltProgramFolder();
// The path of an executable built beside the tests, such as "tessaly-cmd" or "sprmaker.exe".
std::string BuiltProgram(const std::string& name);

// An environment variable set to value (or removed, with nothing) for the lifetime of the value.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::optional<std::string>& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// PATH for the lifetime of the value, so that no terminal emulator or wine of the machine is
// found unless a test puts one there.
class ScopedPath : public ScopedVariable {
 public:
  explicit ScopedPath(const std::string& value) : ScopedVariable("PATH", value) {}
};

// A display for the lifetime of the value (a name, or nothing for none), whatever the machine's
// session has: a batch shown in a window runs in a terminal only where a display is set.
class ScopedDisplay {
 public:
  explicit ScopedDisplay(const std::optional<std::string>& display)
      : display_("DISPLAY", display), wayland_("WAYLAND_DISPLAY", std::nullopt) {}

 private:
  ScopedVariable display_;
  ScopedVariable wayland_;
};

// Runs arguments in folder with standard input from inputPath (empty: /dev/null), standard
// output to outputPath (empty: inherited) and the NAME=VALUE entries of environment added to
// ours, waits, and returns the exit code (-1: not started).
int RunTool(const std::vector<std::string>& arguments, const std::string& folder,
            const std::string& inputPath = {}, const std::string& outputPath = {},
            const std::vector<std::string>& environment = {});

// The program that stands in for the programs a build runs (tests/support/probe.cpp): it carries
// out the steps given as its arguments.
std::string Probe();

// A copy of the probe at path (a program name as a batch has it, "sprmaker.exe" say) that carries
// out steps, then those of its arguments.
void WriteStandIn(const std::string& path, const std::vector<std::string>& steps);

#ifndef _WIN32
// How a program measured by RunMeasured ended.
struct MeasuredRun {
  int code = -1;        // its exit code; -1: not started, or ended by a signal
  long peakBytes = -1;  // its peak resident memory (and its children's), as the kernel counts it
  double seconds = 0;   // from its start to its end
  // The processor time it took, in user and system mode, with that of the programs it started and
  // waited for: unlike seconds, not lengthened by other work that keeps the machine busy.
  double processorSeconds = 0;
  std::string errors;  // what it wrote to its error output
};

// Runs arguments in folder through peak_memory (so that none of this process's pages are charged
// to it), standard input from inputPath (empty: /dev/null), standard output to outputPath (empty:
// /dev/null), its error output and then the peak into errorPath, which is read back.
MeasuredRun RunMeasured(const std::vector<std::string>& arguments, const std::string& folder,
                        const std::string& errorPath, const std::string& inputPath = {},
                        const std::string& outputPath = {});

// Writes an executable shell script (the body after its "#!/bin/sh" line).
void WriteScript(const std::string& path, const std::string& body);
#endif

// The whole file as text; empty when it cannot be read.
std::string ReadText(const std::string& path);

// Whether the process has ended (on POSIX: is gone, or a zombie that waits for a reaper outside
// the test), waiting at most within for it to end. A test gives a process that it has asked the
// system to end some time: a job object ends its processes one by one, a SIGKILL takes a moment.
bool HasEnded(pid_t pid, std::chrono::milliseconds within = {});

// Waits (at most a minute) until the file, which a program started by the test writes, holds
// something; its text.
std::string WaitForText(const std::string& path);

}  // namespace tessaly::testing
