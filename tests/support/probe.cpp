// Not a test: the program that the tests of processes, of the command interpreter and of the build
// start in place of the programs a build runs, on either system. It carries out the steps given
// as its arguments, in order:
//
//   args                 prints each argument after it between brackets, one a line (the last step)
//   say TEXT             prints TEXT and a line end
//   pwd                  prints its working folder and a line end
//   env NAME             prints the value of the environment variable NAME and a line end
//   copy                 copies its standard input to its standard output
//   output FILE          sends its standard output from here on into FILE
//   console FILE         writes to FILE whether its standard input and output are a console, and
//                        the ids of the processes that share its console (Windows)
//   sleep MILLISECONDS
//   wait-for FILE        waits (at most a minute) until FILE exists
//   write FILE TEXT      writes TEXT to FILE
//   pid FILE             writes its process id to FILE
//   ignore-end           ignores the end signals (on Windows, the console's end events)
//   end-cleanly          ends cleanly on them, passing them on to the group it waits for
//   child COUNT STEP...  starts itself with the COUNT steps after it, and goes on without waiting
//   group STEP...        starts itself with the steps after it in a process group of its own,
//                        which end signals are passed on to, and exits with its exit code
//   run SECONDS FILE PROGRAM [ARGUMENT...]
//                        runs the program with its error output into FILE and exits with its
//                        exit code; ends it, and exits with 124, when it takes longer
//   exit CODE
//
// A copy of it under another name (a program that a batch or a build starts) carries out the steps
// of the file beside it of its own name with the extension ".steps", one a line, and then those of
// its arguments: with "args" as the last line, it prints the arguments it was started with.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/console.h"
#include "platform/end_signals.h"
#include "platform/executable_path.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

namespace platform = tessaly::platform;
using Steps = std::span<const std::string>;

// The first argument of the probe started by itself, whose arguments are all its steps.
constexpr const char* kOnlyTheseSteps = "--only-these-steps";

int ProcessId() {
#ifdef _WIN32
  return static_cast<int>(::GetCurrentProcessId());
#else
  return static_cast<int>(::getpid());
#endif
}

std::string ThisProgram() {
  return platform::ExecutablePath().value_or("");
}

// The steps of the file beside this program; none without one.
std::vector<std::string> StepsFromFile() {
  std::string path = ThisProgram();
  if (path.ends_with(".exe")) path.resize(path.size() - 4);
  std::vector<std::uint8_t> bytes;
  if (platform::ReadWholeFile(path + ".steps", bytes, platform::kMiB)) return {};
  std::vector<std::string> steps;
  std::string line;
  for (const std::uint8_t byte : bytes) {
    if (byte == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      steps.push_back(std::move(line));
      line.clear();
    } else {
      line += static_cast<char>(byte);
    }
  }
  if (!line.empty()) steps.push_back(std::move(line));
  return steps;
}

void Write(const std::string& path, const std::string& text) {
  platform::WriteWholeFile(path, std::string_view(text));
}

std::string ConsoleReport() {
#ifdef _WIN32
  auto is_console = [](DWORD which) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
  };
  std::string report = std::string("input ") + (is_console(STD_INPUT_HANDLE) ? "console" : "no") +
                       ", output " + (is_console(STD_OUTPUT_HANDLE) ? "console" : "no") +
                       ", processes";
  DWORD ids[64];
  const DWORD count = ::GetConsoleProcessList(ids, 64);
  for (DWORD i = 0; i < count && i < 64; ++i) report += " " + std::to_string(ids[i]);
  return report + "\n";
#else
  return std::string("input ") + (platform::IsTerminal(0) ? "console" : "no") + ", output " +
         (platform::IsTerminal(1) ? "console" : "no") + "\n";
#endif
}

void IgnoreEndSignals() {
#ifdef _WIN32
  ::SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
#else
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_IGN);
#endif
}

// Points standard output or error (2), and that of the programs started from here on, to the file.
bool Redirect(int fd, const std::string& path) {
  std::fflush(nullptr);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
#ifdef _WIN32
  const bool moved = ::_dup2(::_fileno(file), fd) == 0;
#else
  const bool moved = ::dup2(::fileno(file), fd) == fd;
#endif
  std::fclose(file);
  return moved;
}

// Starts the program; without waitAtMost goes on at once (0), else waits for it and gives its exit
// code, and ends its group when it takes longer (124).
int Start(std::vector<std::string> arguments, bool ownGroup,
          std::optional<std::chrono::seconds> waitAtMost) {
  platform::ProgramStart start;
  start.arguments = std::move(arguments);
  start.own_process_group = ownGroup;
  std::fflush(nullptr);
  platform::StartResult started = platform::StartProgram(start);
  auto* process = std::get_if<platform::Process>(&started);
  if (process == nullptr) {
    std::fprintf(stderr, "probe: %s\n", std::get<platform::StartFailure>(started).reason.c_str());
    return 127;
  }
  if (!waitAtMost) return 0;
  const platform::EndSignalsPassedTo passed(process->Id());
  const auto end = std::chrono::steady_clock::now() + *waitAtMost;
  while (process->IsRunning()) {
    if (std::chrono::steady_clock::now() > end) {
      platform::EndProcessGroup(process->Id(), SIGTERM, std::chrono::seconds(1));
      return 124;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return process->ExitCode().value_or(-1);
}

// This program, told to carry out steps and only those: a copy's own steps file is read once.
std::vector<std::string> WithThisProgram(Steps steps) {
  std::vector<std::string> arguments{ThisProgram(), kOnlyTheseSteps};
  arguments.insert(arguments.end(), steps.begin(), steps.end());
  return arguments;
}

// Carries out the steps; the exit code.
int Carry(Steps steps) {
  constexpr std::chrono::hours kNoTimeLimit{24};
  while (!steps.empty()) {
    const std::string& step = steps[0];
    auto argument = [&](std::size_t i) -> std::string { return i < steps.size() ? steps[i] : ""; };
    std::size_t used = 1;
    if (step == "args") {
      for (const std::string& a : steps.subspan(1)) std::printf("[%s]\n", a.c_str());
      return 0;
    } else if (step == "say") {
      std::printf("%s\n", argument(1).c_str());
      used = 2;
    } else if (step == "pwd") {
      std::error_code error;
      std::printf("%s\n", platform::Utf8Of(std::filesystem::current_path(error)).c_str());
    } else if (step == "env") {
      const char* value = std::getenv(argument(1).c_str());
      std::printf("%s\n", value != nullptr ? value : "");
      used = 2;
    } else if (step == "copy") {
      for (int c; (c = std::getchar()) != EOF;) std::putchar(c);
    } else if (step == "output") {
      if (!Redirect(1, argument(1))) return 125;
      used = 2;
    } else if (step == "console") {
      Write(argument(1), ConsoleReport());
      used = 2;
    } else if (step == "sleep") {
      std::fflush(nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argument(1).c_str())));
      used = 2;
    } else if (step == "wait-for") {
      for (int i = 0; i < 6000 && !std::filesystem::exists(platform::PathOf(argument(1))); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      used = 2;
    } else if (step == "write") {
      Write(argument(1), argument(2));
      used = 3;
    } else if (step == "pid") {
      Write(argument(1), std::to_string(ProcessId()));
      used = 2;
    } else if (step == "ignore-end") {
      IgnoreEndSignals();
    } else if (step == "end-cleanly") {
      platform::EndCleanlyOnEndSignals();
    } else if (step == "child") {
      if (steps.size() < 2) return 125;
      const std::size_t count =
          std::min<std::size_t>(std::strtoul(steps[1].c_str(), nullptr, 10), steps.size() - 2);
      if (const int failed = Start(WithThisProgram(steps.subspan(2, count)), false, std::nullopt)) {
        return failed;
      }
      used = 2 + count;
    } else if (step == "group") {
      return Start(WithThisProgram(steps.subspan(1)), true, kNoTimeLimit);
    } else if (step == "run") {
      if (steps.size() < 4 || !Redirect(2, steps[2])) return 125;
      return Start(std::vector<std::string>(steps.begin() + 3, steps.end()), true,
                   std::chrono::seconds(std::atoi(steps[1].c_str())));
    } else if (step == "exit") {
      std::fflush(nullptr);
      return std::atoi(argument(1).c_str());
    } else {
      std::fprintf(stderr, "probe: unknown step %s\n", step.c_str());
      return 125;
    }
    steps = steps.subspan(std::min(used, steps.size()));
  }
  std::fflush(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseBinaryStandardStreams();
  std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
  if (!arguments.empty() && arguments[0] == kOnlyTheseSteps) {
    return Carry(Steps(arguments).subspan(1));
  }
  std::vector<std::string> steps = StepsFromFile();
  steps.insert(steps.end(), arguments.begin(), arguments.end());
  return Carry(steps);
}
