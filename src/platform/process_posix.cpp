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
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/paths.h"
#include "platform/process.h"

extern char** environ;

namespace tessaly::platform {
namespace {

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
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

// A posix_spawn file actions or attributes object, destroyed with its scope.
template <class T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
 public:
  SpawnObject() { Init(&object_); }
  ~SpawnObject() { Destroy(&object_); }
  SpawnObject(const SpawnObject&) = delete;
  SpawnObject& operator=(const SpawnObject&) = delete;
  T* get() { return &object_; }

 private:
  T object_;
};
using SpawnActions = SpawnObject<posix_spawn_file_actions_t, posix_spawn_file_actions_init,
                                 posix_spawn_file_actions_destroy>;
using SpawnAttributes =
    SpawnObject<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

// The actions and attributes of a start as asked, or why one cannot be set: a program started
// without it would run in the wrong folder, or with the wrong input or output.
std::optional<std::string> PrepareStart(const ProgramStart& start, SpawnActions& actions,
                                        SpawnAttributes& attributes) {
  auto failed = [](int error, const std::string& what) -> std::optional<std::string> {
    if (error == 0) return std::nullopt;
    return what + ": " + std::strerror(error);
  };
  if (!start.folder.empty()) {
    if (auto why = failed(posix_spawn_file_actions_addchdir_np(actions.get(), start.folder.c_str()),
                          "cannot change to " + start.folder)) {
      return why;
    }
  }
  if (start.input >= 0) {
    if (auto why =
            failed(posix_spawn_file_actions_adddup2(actions.get(), start.input, STDIN_FILENO),
                   "cannot give it its standard input")) {
      return why;
    }
  } else if (start.input_from_null) {
    if (auto why = failed(
            posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0),
            "cannot give it /dev/null as its standard input")) {
      return why;
    }
  }
  if (start.output >= 0) {
    if (auto why =
            failed(posix_spawn_file_actions_adddup2(actions.get(), start.output, STDOUT_FILENO),
                   "cannot give it its standard output")) {
      return why;
    }
  } else if (start.output_to_null) {
    if (auto why = failed(posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO,
                                                           "/dev/null", O_WRONLY, 0),
                          "cannot give it /dev/null as its standard output")) {
      return why;
    }
  }
  if (start.own_process_group) {
    if (auto why = failed(posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETPGROUP),
                          "cannot start it in a process group of its own")) {
      return why;
    }
    if (auto why = failed(posix_spawnattr_setpgroup(attributes.get(), 0),
                          "cannot start it in a process group of its own")) {
      return why;
    }
  }
  return std::nullopt;
}

// Processes released while still running. No thread waits for them: each one is reaped at the
// next start or query after it has ended, so that it stays a zombie no longer than that.
std::mutex g_released_mutex;
std::vector<pid_t> g_released;

void ReapReleased() {
  const std::lock_guard lock(g_released_mutex);
  std::erase_if(g_released, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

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
  try {
    const std::lock_guard lock(g_released_mutex);
    g_released.push_back(pid_);
  } catch (const std::bad_alloc&) {
    // Left a zombie until the program ends; nothing else is lost.
  }
  pid_ = -1;
}

bool Process::IsRunning() {
  ReapReleased();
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
  ReapReleased();
  if (start.arguments.empty()) return StartFailure{"no program to start"};
  SpawnActions actions;
  SpawnAttributes attributes;
  if (auto why = PrepareStart(start, actions, attributes)) {
    return StartFailure{"cannot start " + start.arguments[0] + ": " + *why};
  }
  std::vector<char*> argv;
  for (const std::string& argument : start.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> environment = EnvironmentWith(start.environment);
  pid_t pid = -1;
  int error = ::posix_spawn(&pid, argv[0], actions.get(), attributes.get(), argv.data(),
                            environment.data());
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
  if (!IsBatchFile(path)) return StartFailure{path + ": no program opens this kind of file"};

  // Absolute, because the program starts in folder and a terminal may start it elsewhere.
  std::error_code error;
  std::string absolute_path = std::filesystem::absolute(path, error).string();
  if (error) return StartFailure{path + ": " + error.message()};
  std::string absolute_folder = std::filesystem::absolute(folder, error).string();
  if (error) return StartFailure{folder + ": " + error.message()};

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
