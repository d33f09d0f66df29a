#include "support/tool_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <utility>
#include <variant>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/process.h"

#ifndef _WIN32
// POSIX leaves it to the program to declare this.
extern char** environ;
#endif

namespace tessaly::testing {

std::string BuiltProgramFolder() {
  return TESSALY_BIN_DIR;
}

std::string BuiltProgram(const std::string& name) {
  std::string path = BuiltProgramFolder() + platform::kPathSeparator + name;
#ifdef _WIN32
  // A name that has the extension keeps it: "sprmaker.exe" stays, "tessaly_probe" becomes
  // "tessaly_probe.exe".
  if (!path.ends_with(".exe")) path += ".exe";
#endif
  return path;
}

std::string Probe() {
  return BuiltProgram("tessaly_probe");
}

void WriteStandIn(const std::string& path, const std::vector<std::string>& steps) {
  std::error_code error;
  std::filesystem::copy_file(platform::PathOf(Probe()), platform::PathOf(path),
                             std::filesystem::copy_options::overwrite_existing, error);
  std::string text;
  for (const std::string& step : steps) text += step + "\n";
  // The steps file takes the program's name without ".exe": "sprmaker.exe" goes with
  // "sprmaker.steps".
  const std::string base = path.ends_with(".exe") ? path.substr(0, path.size() - 4) : path;
  platform::WriteWholeFile(base + ".steps", std::string_view(text));
}

namespace {

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // An empty value removes the variable there.
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
#else
  // Nothing and an empty string differ here: the first removes the variable, the second sets it to
  // empty text.
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
#endif
}

int DescriptorOf(std::FILE* file) {
#ifdef _WIN32
  return ::_fileno(file);
#else
  return ::fileno(file);
#endif
}

}  // namespace

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // Copied before the change, since setting the variable may invalidate getenv's pointer. A
  // variable that was not set leaves old_ empty, so the destructor removes it again.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  SetVariable(name_, value);
}

ScopedVariable::~ScopedVariable() {
  SetVariable(name_, old_);
}

int RunTool(const std::vector<std::string>& arguments, const std::string& folder,
            const std::string& inputPath, const std::string& outputPath,
            const std::vector<std::string>& environment) {
  using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;
#ifdef _WIN32
  constexpr const char* kRead = "rb";  // the C runtime's "e" (close on exec) is not Windows'
  constexpr const char* kWrite = "wb";
#else
  constexpr const char* kRead = "rbe";
  constexpr const char* kWrite = "wbe";
#endif
  // Both files stay open until the function returns, which is after the wait.
  File input(inputPath.empty() ? nullptr : std::fopen(inputPath.c_str(), kRead), &std::fclose);
  File output(outputPath.empty() ? nullptr : std::fopen(outputPath.c_str(), kWrite), &std::fclose);
  platform::ProgramStart start;
  start.arguments = arguments;
  start.folder = folder;
  start.input = input ? DescriptorOf(input.get()) : -1;
  start.input_from_null = !input;
  start.output = output ? DescriptorOf(output.get()) : -1;
  start.environment = environment;
  platform::StartResult started = platform::StartProgram(start);
  auto* process = std::get_if<platform::Process>(&started);
  if (process == nullptr) return -1;
  process->Wait();
  // A program that ended without an exit code gives -1 too, like one that did not start.
  return process->ExitCode().value_or(-1);
}

#ifndef _WIN32
MeasuredRun RunMeasured(const std::vector<std::string>& arguments, const std::string& folder,
                        const std::string& errorPath, const std::string& inputPath,
                        const std::string& outputPath) {
  const std::string launcher = BuiltProgram("peak_memory");
  // The launcher comes first and the measured command follows as its arguments. The pointers
  // borrow from launcher and arguments, so neither may change before the spawn.
  std::vector<char*> argv{const_cast<char*>(launcher.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, inputPath.empty() ? "/dev/null" : inputPath.c_str(),
                                   O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, outputPath.empty() ? "/dev/null" : outputPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0666);
  posix_spawn_file_actions_addopen(&files, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0666);
  // File actions run in the order they were added: with the folder change last, relative input,
  // output and error paths are resolved from the caller's folder, not from this one.
  posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
  MeasuredRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = -1;
  // Returns an error number, 0 for success, rather than setting errno.
  const int started = posix_spawn(&child, launcher.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  rusage usage{};  // of the launcher and what it waited for: the program and its companions
  if (started != 0 || ::wait4(child, &status, 0, &usage) != child) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  run.processorSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  // peak_memory's figure is the last line.
  std::string text = ReadText(errorPath);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t line = text.rfind('\n') + 1;  // 0 when it is the only line
  run.peakBytes = std::strtol(text.c_str() + line, nullptr, 10);
  run.errors = text.substr(0, line);
  return run;
}

void WriteScript(const std::string& path, const std::string& body) {
  platform::WriteWholeFile(path, std::string_view("#!/bin/sh\n" + body));
  ::chmod(path.c_str(), 0755);
}
#endif

std::string ReadText(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  // A true result is an error. An unreadable file and an empty one therefore look the same to
  // callers, and WaitForText relies on this to keep polling while the file does not exist yet.
  if (platform::ReadWholeFile(path, bytes, 64 * platform::kMiB)) return {};
  return std::string(bytes.begin(), bytes.end());
}

bool HasEnded(pid_t pid, std::chrono::milliseconds within) {
#ifdef _WIN32
  const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  // No handle to be had counts as ended.
  if (process == nullptr) return true;
  const bool ended =
      ::WaitForSingleObject(process, static_cast<DWORD>(within.count())) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
#else
  auto ended = [&] {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // The state letter stands two characters after the parenthesis that closes the program's name.
    // The name may contain ")" itself, so the last one is sought: "12 (a) b) Z 1" gives Z. No line
    // to read means that the process is gone.
    return !std::getline(file, line) || line.substr(line.rfind(')') + 2, 1) == "Z";
  };
  const auto end = std::chrono::steady_clock::now() + within;
  while (!ended()) {
    // Checked after the state, so a wait of zero still looks once.
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
#endif
}

std::string WaitForText(const std::string& path) {
  // 6000 rounds of 10 ms make the minute; when it runs out, the result is whatever the last read
  // gives, possibly empty.
  for (int i = 0; i < 6000 && ReadText(path).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ReadText(path);
}

}  // namespace tessaly::testing
