#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cwctype>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>

#include "platform/drives.h"
#include "platform/end_signals.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/wide_text.h"

namespace tessaly::platform {
namespace {

// One argument as the C runtime's start-up code splits a command line again: quoted when it is
// empty or holds a blank or a quote; inside the quotes a quote is escaped with a backslash, and
// the backslashes before a quote (the closing one included) are doubled.
std::wstring QuotedArgument(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    return std::wstring(argument);
  }
  std::wstring quoted = L"\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') {
      ++backslashes;
      ++i;
    }
    if (i == argument.size()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (argument[i] == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted += argument[i];
  }
  return quoted + L"\"";
}

std::wstring CommandLine(const std::vector<std::string>& arguments) {
  std::wstring line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += L' ';
    line += QuotedArgument(Widen(argument));
  }
  return line;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

// Our environment block with the entries of extra in place of those of the same name (names are
// not case-sensitive on Windows), then the rest of extra.
std::wstring EnvironmentWith(const std::vector<std::string>& extra) {
  std::vector<std::wstring> added;
  for (const std::string& entry : extra) added.push_back(Widen(entry));
  // A leading "=" belongs to the name of the hidden per-drive entries ("=C:=C:\work").
  auto name_of = [](std::wstring_view entry) {
    return entry.substr(0, entry.find(L'=', entry.empty() ? 0 : 1));
  };
  std::wstring block;
  wchar_t* ours = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = ours; entry != nullptr && *entry != L'\0';) {
    const std::wstring_view text(entry);
    const bool replaced = std::any_of(added.begin(), added.end(), [&](const std::wstring& a) {
      return SameName(name_of(a), name_of(text));
    });
    if (!replaced) block.append(text).push_back(L'\0');
    entry += text.size() + 1;
  }
  if (ours != nullptr) ::FreeEnvironmentStringsW(ours);
  for (const std::wstring& entry : added) block.append(entry).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

// Handles that the started program inherits, and nothing else of ours: each an inheritable
// copy, closed with this object.
class InheritedHandles {
 public:
  ~InheritedHandles() {
    for (HANDLE handle : owned_) ::CloseHandle(handle);
  }
  // An inheritable copy of handle, or the handle itself when it is none (no console).
  HANDLE Copy(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return handle;
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                           DUPLICATE_SAME_ACCESS)) {
      return INVALID_HANDLE_VALUE;
    }
    owned_.push_back(copy);
    return copy;
  }
  HANDLE OpenNull(DWORD access) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE null = ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr);
    if (null != INVALID_HANDLE_VALUE) owned_.push_back(null);
    return null;
  }
  std::vector<HANDLE>& Owned() { return owned_; }

 private:
  std::vector<HANDLE> owned_;
};

// The processes of our own starting that lead a job, by id, for EndProcessGroup.
struct JobLeader {
  pid_t pid;
  HANDLE process;
  HANDLE job;
};
std::mutex g_leaders_mutex;
std::vector<JobLeader> g_leaders;

// Processes released while still running, with their jobs: the job stays open while its leader
// runs, since closing it would end it. Each pair is closed at the next start or query after the
// process has ended.
std::mutex g_released_mutex;
std::vector<std::pair<HANDLE, HANDLE>> g_released;

void Forget(pid_t pid) {
  const std::lock_guard lock(g_leaders_mutex);
  std::erase_if(g_leaders, [&](const JobLeader& leader) { return leader.pid == pid; });
}

void CloseEnded(HANDLE process, HANDLE job) {
  ::CloseHandle(process);
  // What the leader left running in its job ends now.
  if (job != nullptr) ::CloseHandle(job);
}

void ReapReleased() {
  const std::lock_guard lock(g_released_mutex);
  std::erase_if(g_released, [](const std::pair<HANDLE, HANDLE>& released) {
    if (::WaitForSingleObject(released.first, 0) != WAIT_OBJECT_0) return false;
    CloseEnded(released.first, released.second);
    return true;
  });
}

// Starts the program as asked, with flags added to its creation flags.
StartResult Start(const ProgramStart& start, DWORD flags) {
  ReapReleased();
  if (start.arguments.empty()) return StartFailure{"no program to start"};
  const std::string& program = start.arguments[0];
  auto failed = [&](const std::string& why) {
    return StartFailure{"cannot start " + program + ": " + why};
  };
  if (!start.folder.empty() && !IsFolder(start.folder)) {
    return failed("cannot change to " + start.folder + ": not a folder");
  }

  InheritedHandles inherited;
  auto standard = [&](int fd, bool null, DWORD access, DWORD ours) {
    if (fd >= 0) return inherited.Copy(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
    if (null) return inherited.OpenNull(access);
    return inherited.Copy(::GetStdHandle(ours));
  };
  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  // A program in a console of its own reads and writes that console, not our standard streams.
  const bool console_streams = (flags & CREATE_NEW_CONSOLE) != 0 && start.input < 0 &&
                               !start.input_from_null && start.output < 0 && !start.output_to_null;
  if (!console_streams) {
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput =
        standard(start.input, start.input_from_null, GENERIC_READ, STD_INPUT_HANDLE);
    info.StartupInfo.hStdOutput =
        standard(start.output, start.output_to_null, GENERIC_WRITE, STD_OUTPUT_HANDLE);
    info.StartupInfo.hStdError = standard(-1, false, GENERIC_WRITE, STD_ERROR_HANDLE);
    if (info.StartupInfo.hStdInput == INVALID_HANDLE_VALUE && start.input >= 0) {
      return failed("cannot give it its standard input");
    }
    if (info.StartupInfo.hStdOutput == INVALID_HANDLE_VALUE && start.output >= 0) {
      return failed("cannot give it its standard output");
    }
  }

  // Only these handles are inherited, not every inheritable one that another thread holds.
  std::vector<char> attributes_memory;
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  attributes_memory.resize(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_memory.data());
  const bool listed =
      !inherited.Owned().empty() && ::InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
      ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                  inherited.Owned().data(),
                                  inherited.Owned().size() * sizeof(HANDLE), nullptr, nullptr);
  if (listed) info.lpAttributeList = attributes;

  HANDLE job = nullptr;
  if (start.own_process_group) {
    job = ::CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job == nullptr || !::SetInformationJobObject(job, JobObjectExtendedLimitInformation,
                                                     &limits, sizeof limits)) {
      if (job != nullptr) ::CloseHandle(job);
      return failed("cannot start it in a job object of its own");
    }
    flags |= CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED;
  }

  std::wstring command_line = CommandLine(start.arguments);
  std::wstring environment = EnvironmentWith(start.environment);
  const std::wstring folder = Widen(start.folder);
  PROCESS_INFORMATION started{};
  // Without a handle of ours to give it, it inherits none.
  const BOOL inherit = inherited.Owned().empty() ? FALSE : TRUE;
  const BOOL created = ::CreateProcessW(
      Widen(program).c_str(), command_line.data(), nullptr, nullptr, inherit,
      flags | CREATE_UNICODE_ENVIRONMENT | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0),
      environment.data(), start.folder.empty() ? nullptr : folder.c_str(), &info.StartupInfo,
      &started);
  const DWORD error = ::GetLastError();
  if (listed) ::DeleteProcThreadAttributeList(attributes);
  if (!created) {
    if (job != nullptr) ::CloseHandle(job);
    return failed(ErrorText(error));
  }
  if (job != nullptr) {
    if (!::AssignProcessToJobObject(job, started.hProcess)) {
      const DWORD why = ::GetLastError();
      ::TerminateProcess(started.hProcess, 1);
      ::CloseHandle(started.hThread);
      ::CloseHandle(started.hProcess);
      ::CloseHandle(job);
      return failed("cannot start it in a job object of its own: " + ErrorText(why));
    }
    ::ResumeThread(started.hThread);
  }
  ::CloseHandle(started.hThread);
  const auto pid = static_cast<pid_t>(started.dwProcessId);
  if (job != nullptr) {
    try {
      const std::lock_guard lock(g_leaders_mutex);
      g_leaders.push_back({pid, started.hProcess, job});
    } catch (const std::bad_alloc&) {
      // Then an end event ends it with its job when this program ends.
    }
  }
  return Process(pid, started.hProcess, job);
}

bool HasExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos &&
         name.find_first_of(kPathSeparators, dot) == std::string_view::npos;
}

bool IsAbsolute(std::string_view path) {
  return (path.size() >= 3 && path[1] == ':' && IsPathSeparator(path[2])) ||
         path.starts_with("\\\\") || path.starts_with("//");
}

std::optional<std::string> FullPath(const std::string& path) {
  const std::wstring wide = Widen(path);
  const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return std::nullopt;
  std::wstring full(n, L'\0');
  const DWORD written = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (written == 0 || written >= n) return std::nullopt;
  full.resize(written);
  return Narrow(full);
}

}  // namespace

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      exit_code_(other.exit_code_),
      handle_(std::exchange(other.handle_, nullptr)),
      job_(std::exchange(other.job_, nullptr)) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Release();
    pid_ = std::exchange(other.pid_, -1);
    exit_code_ = other.exit_code_;
    handle_ = std::exchange(other.handle_, nullptr);
    job_ = std::exchange(other.job_, nullptr);
  }
  return *this;
}

Process::~Process() {
  Release();
}

void Process::Release() {
  if (handle_ == nullptr || !IsRunning()) return;
  try {
    const std::lock_guard lock(g_released_mutex);
    g_released.emplace_back(handle_, job_);
  } catch (const std::bad_alloc&) {
    // Left open until the program ends; nothing else is lost.
  }
  pid_ = -1;
  handle_ = nullptr;
  job_ = nullptr;
}

bool Process::IsRunning() {
  ReapReleased();
  if (handle_ == nullptr) return false;
  if (::WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT) return true;
  Wait();
  return false;
}

void Process::Wait() {
  if (handle_ == nullptr) return;
  DWORD code = 0;
  const bool ended = ::WaitForSingleObject(handle_, INFINITE) == WAIT_OBJECT_0 &&
                     ::GetExitCodeProcess(handle_, &code);
  exit_code_ = ended ? static_cast<int>(code) : -1;
  Forget(pid_);
  CloseEnded(handle_, job_);
  pid_ = -1;
  handle_ = nullptr;
  job_ = nullptr;
}

StartResult StartProgram(const ProgramStart& start) {
  return Start(start, 0);
}

bool IsExecutableFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".exe" || tail == ".com";
}

std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::vector<std::string> names{name};
  if (!HasExtension(name)) {
    const char* extensions = std::getenv("PATHEXT");
    std::string_view rest(extensions != nullptr ? extensions : ".COM;.EXE");
    while (!rest.empty()) {
      const std::size_t end = rest.find(';');
      if (end != 0) names.push_back(name + std::string(rest.substr(0, end)));
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
  }
  std::string_view folders(path);
  while (true) {
    const std::size_t end = folders.find(';');
    const std::string_view folder = folders.substr(0, end);
    for (const std::string& candidate_name : names) {
      std::string candidate(folder.empty() ? std::string_view(".") : folder);
      if (!IsPathSeparator(candidate.back())) candidate += kPathSeparator;
      candidate += candidate_name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (end == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(end + 1);
  }
}

std::optional<std::string> TerminalEmulator() {
  return std::nullopt;
}

StartResult ShellOpen(const std::string& file, const std::string& folder, int showMode,
                      const std::string& interpreterPath, bool* inTerminal,
                      const std::vector<std::string>& environment) {
  if (inTerminal != nullptr) *inTerminal = false;
  std::string path = file;
  if (!IsAbsolute(path)) {
    path = folder;
    if (!path.empty() && !IsPathSeparator(path.back())) path += kPathSeparator;
    path += file;
  }
  const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return StartFailure{path + ": " + ErrorText(::GetLastError())};
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return StartFailure{path + ": not a file"};
  if (!IsBatchFile(path)) return StartFailure{path + ": no program opens this kind of file"};
  const std::optional<std::string> absolute_path = FullPath(path);
  if (!absolute_path) return StartFailure{path + ": cannot be made absolute"};
  const std::optional<std::string> absolute_folder = FullPath(folder.empty() ? "." : folder);
  if (!absolute_folder) return StartFailure{folder + ": cannot be made absolute"};

  ProgramStart start;
  start.folder = *absolute_folder;
  start.arguments = {interpreterPath, "--folder", *absolute_folder, *absolute_path};
  start.environment = environment;
  // Like a batch window of its own: Ctrl+C in the console it was started from does not end it.
  start.own_process_group = true;
  if (showMode == 1) {
    StartResult started = Start(start, CREATE_NEW_CONSOLE);
    if (std::holds_alternative<Process>(started)) {
      if (inTerminal != nullptr) *inTerminal = true;
      return started;
    }
  }
  start.input_from_null = true;
  start.output_to_null = showMode != 1;
  return Start(start, 0);
}

// Beside the jobs it ends. Ctrl+Break reaches the leader's process group when it shares our
// console, and each program in it ends as its handler says; the leader is waited for, and then,
// or once grace has passed, the job ends whatever is left in it.
void EndProcessGroup(pid_t leader, int signal, std::chrono::milliseconds grace) noexcept {
  HANDLE process = nullptr;
  HANDLE job = nullptr;
  {
    const std::lock_guard lock(g_leaders_mutex);
    for (const JobLeader& known : g_leaders) {
      if (known.pid == leader) {
        process = known.process;
        job = known.job;
      }
    }
  }
  if (process == nullptr) return;
  ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(leader));
  ::WaitForSingleObject(process, static_cast<DWORD>(grace.count()));
  ::TerminateJobObject(job, static_cast<UINT>(128 + signal));
}

}  // namespace tessaly::platform
