#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/paths.h"

extern char** environ;

namespace tessaly::platform {
namespace {

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

bool EndsWithBat(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".bat";
}

// Our environment with the entries of extra in place of those of the same name, then the rest of
// extra; the pointers stay valid as long as extra and the environment.
std::vector<char*> EnvironmentWith(const std::vector<std::string>& extra) {
  auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  std::vector<char*> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view name = name_of(*entry);
    const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& added) {
      return name_of(added) == name;
    });
    if (!replaced) entries.push_back(*entry);
  }
  for (const std::string& added : extra) entries.push_back(const_cast<char*>(added.c_str()));
  entries.push_back(nullptr);
  return entries;
}

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exit_code_(other.exit_code_) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Release();
    pid_ = std::exchange(other.pid_, -1);
    exit_code_ = other.exit_code_;
  }
  return *this;
}

Process::~Process() {
  Release();
}

void Process::Release() {
  if (pid_ < 0 || !IsRunning()) return;
  // Waiting here would freeze the caller; a thread of its own reaps the process when it ends.
  std::thread([pid = pid_] { ::waitpid(pid, nullptr, 0); }).detach();
  pid_ = -1;
}

bool Process::IsRunning() {
  if (pid_ < 0) return false;
  int status = 0;
  pid_t rc;
  do {
    rc = ::waitpid(pid_, &status, WNOHANG);
  } while (rc < 0 && errno == EINTR);
  if (rc == 0) return true;
  exit_code_ = rc == pid_ ? ExitCodeOf(status) : -1;
  pid_ = -1;
  return false;
}

void Process::Wait() {
  if (pid_ < 0) return;
  int status = 0;
  pid_t rc;
  do {
    rc = ::waitpid(pid_, &status, 0);
  } while (rc < 0 && errno == EINTR);
  exit_code_ = rc == pid_ ? ExitCodeOf(status) : -1;
  pid_ = -1;
}

StartResult StartProgram(const ProgramStart& start) {
  if (start.arguments.empty()) return StartFailure{"no program to start"};
  SpawnActions actions;
  if (!start.folder.empty()) {
    posix_spawn_file_actions_addchdir_np(actions.get(), start.folder.c_str());
  }
  if (start.input >= 0) {
    posix_spawn_file_actions_adddup2(actions.get(), start.input, STDIN_FILENO);
  } else if (start.input_from_null) {
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (start.output >= 0) {
    posix_spawn_file_actions_adddup2(actions.get(), start.output, STDOUT_FILENO);
  } else if (start.output_to_null) {
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> argv;
  for (const std::string& argument : start.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> environment = EnvironmentWith(start.environment);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (start.own_process_group) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = -1;
  int error =
      ::posix_spawn(&pid, argv[0], actions.get(), &attributes, argv.data(), environment.data());
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    return StartFailure{"cannot start " + start.arguments[0] + ": " + std::strerror(error)};
  }
  return Process(pid);
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view folders(path);
  while (true) {
    std::size_t end = folders.find(':');
    std::string_view folder = folders.substr(0, end);
    std::string candidate(folder.empty() ? std::string_view(".") : folder);
    candidate += kPathSeparator;
    candidate += name;
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(end + 1);
  }
}

std::optional<std::string> TerminalEmulator() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) return std::nullopt;
  if (auto terminal = FindOnPath("x-terminal-emulator")) return terminal;
  return FindOnPath("xterm");
}

StartResult ShellOpen(const std::string& file, const std::string& folder, int showMode,
                      const std::string& interpreterPath, bool* inTerminal,
                      const std::vector<std::string>& environment) {
  if (inTerminal != nullptr) *inTerminal = false;
  std::string path = file;
  if (path.empty() || path.front() != kPathSeparator) {
    path = folder;
    if (!path.empty() && path.back() != kPathSeparator) path += kPathSeparator;
    path += file;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return StartFailure{path + ": " + std::strerror(errno)};
  if (!S_ISREG(info.st_mode)) return StartFailure{path + ": not a file"};
  if (!EndsWithBat(path)) return StartFailure{path + ": no program opens this kind of file"};

  // Absolute, because the program starts in folder and a terminal may start it elsewhere.
  std::error_code ignored;
  std::string absolute_path = std::filesystem::absolute(path, ignored).string();
  std::string absolute_folder = std::filesystem::absolute(folder, ignored).string();

  ProgramStart start;
  start.folder = absolute_folder;
  start.arguments = {interpreterPath, "--folder", absolute_folder, absolute_path};
  start.environment = environment;
  // Like a batch window of its own: a signal to this program's group (Ctrl+C in the terminal it
  // was started from) does not end the build.
  start.own_process_group = true;
  if (std::optional<std::string> terminal = showMode == 1 ? TerminalEmulator() : std::nullopt) {
    // Both run the command given after -e and end only when it has ended.
    ProgramStart shown = start;
    shown.arguments.insert(shown.arguments.begin(), {*terminal, "-e"});
    StartResult started = StartProgram(shown);
    if (std::holds_alternative<Process>(started)) {
      if (inTerminal != nullptr) *inTerminal = true;
      return started;
    }
  }
  start.input_from_null = true;
  start.output_to_null = showMode != 1;
  return StartProgram(start);
}

}  // namespace tessaly::platform
