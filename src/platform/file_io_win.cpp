#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <new>
#include <set>
#include <utility>

#include "platform/descriptor.h"
#include "platform/file_io.h"
#include "platform/temp_files.h"
#include "platform/wide_text.h"

namespace tessaly::platform {
namespace {

FileFailure Failure(const std::string& path, DWORD error) {
  return {path, ErrorText(error)};
}

FileFailure NotRegular(const std::string& path) {
  return {path, "not a regular file"};
}

// The device that a part of a path names (see RefuseDeviceName), blanks after it ignored.
std::optional<std::string> DeviceName(std::string_view name) {
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // No device's name is longer; a longer part is let by without taking memory for it.
  if (name.size() > 7) return std::nullopt;
  std::string upper;
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  const bool numbered = upper.size() == 4 &&
                        (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
                        upper[3] <= '9';
  if (numbered ||
      std::find(std::begin(kDevices), std::end(kDevices), upper) != std::end(kDevices)) {
    return upper;
  }
  return std::nullopt;
}

// A handle, closed with its scope unless released.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The handle of a regular file opened for reading, or why there is none.
std::variant<HANDLE, FileFailure> OpenRegularHandle(const std::string& path) {
  if (RefuseDeviceName(path)) return NotRegular(path);
  std::optional<WideName> wide;
  try {
    wide.emplace(path);
  } catch (const std::bad_alloc&) {
    return FileFailure{path, "not enough memory for its name"};
  }
  // Looked at before the open, so that a folder or a device is never opened.
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Failure(path, ::GetLastError());
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return NotRegular(path);
  Handle file(::CreateFileW(wide->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return Failure(path, ::GetLastError());
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return NotRegular(path);
  return file.Release();
}

// A descriptor of the C runtime over the handle, which then belongs to it.
int DescriptorOf(HANDLE handle, int flags) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) ::CloseHandle(handle);
  return fd;
}

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// Removes, once a run for each folder, the hidden temporary files that a run of ours killed
// while one was being written: files under our pattern not written to for kLeftoverAgeSeconds
// and not in use here.
void RemoveLeftovers(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> cleared;
  try {
    const std::lock_guard lock(mutex);
    if (!cleared.insert(folder).second) return;
  } catch (const std::bad_alloc&) {
    return;  // then left for a later write
  }
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      ::FindFirstFileW(Widen(temp_files::InFolder(folder, ".tessaly-*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  auto ticks = [](const FILETIME& t) {
    return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
  };
  constexpr std::uint64_t kTicksPerSecond = 10'000'000;
  do {
    const std::string name = Narrow(found.cFileName);
    if (!temp_files::IsName(name) || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        ticks(now) - ticks(found.ftLastWriteTime) < kLeftoverAgeSeconds * kTicksPerSecond) {
      continue;
    }
    const std::string path = temp_files::InFolder(folder, name);
    if (!temp_files::IsListed(path)) ::DeleteFileW(Widen(path).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

}  // namespace

std::variant<int, FileFailure> OpenRegularFile(const std::string& path) {
  auto opened = OpenRegularHandle(path);
  if (auto* failure = std::get_if<FileFailure>(&opened)) return std::move(*failure);
  const int fd = DescriptorOf(std::get<HANDLE>(opened), _O_RDONLY);
  if (fd < 0) return FileFailure{path, "no descriptor is free for it"};
  return fd;
}

std::variant<std::uint64_t, FileFailure> descriptor::SizeOf(int fd, const std::string& path) {
  LARGE_INTEGER length{};
  if (!::GetFileSizeEx(HandleOf(fd), &length)) return Failure(path, ::GetLastError());
  return static_cast<std::uint64_t>(length.QuadPart);
}

// One call reads at most 4 GiB less a byte: a gigabyte at a time.
std::variant<std::size_t, FileFailure> descriptor::ReadSome(int fd, void* into, std::size_t most,
                                                            const std::string& path) {
  DWORD n = 0;
  const auto ask = static_cast<DWORD>(std::min<std::size_t>(most, 1u << 30));
  if (!::ReadFile(HandleOf(fd), into, ask, &n, nullptr)) return Failure(path, ::GetLastError());
  return std::size_t{n};
}

void descriptor::Close(int fd) noexcept {
  ::_close(fd);
}

std::optional<FileFailure> RefuseDeviceName(const std::string& path) {
  std::string_view rest(path);
  // A drive's or share's root is no device: "C:", "\\server".
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of("\\/");
    const std::string_view part = rest.substr(0, end);
    if (!part.ends_with(':')) {
      if (std::optional<std::string> device = DeviceName(part)) {
        FileFailure failure{path, *device + " is the name of a device on Windows, not of a file"};
        failure.refused = true;
        return failure;
      }
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::optional<FileFailure> RefuseSpecialFile(const std::string& path) {
  if (auto device = RefuseDeviceName(path)) return device;
  // A symbolic link under the name is replaced like a file, never followed.
  const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return NotRegular(path);
}

// A naming step (see temp_files.h). The end events run their handler on a thread of their own,
// which waits for the step; nothing needs holding back on this one.
class NamingStep {
 public:
  NamingStep() { temp_files::BeginNamingStep(); }
  ~NamingStep() { temp_files::EndNamingStep(); }
  NamingStep(const NamingStep&) = delete;
  NamingStep& operator=(const NamingStep&) = delete;
};

ReplacementFile::~ReplacementFile() {
  Discard();
}

// Windows has no file without a name: the temporary file gets its hidden name at once, and is
// listed for the cleanup at the end of the program.
std::optional<FileFailure> ReplacementFile::Open(const std::string& target, Replace how) {
  Discard();
  if (auto special = RefuseSpecialFile(target)) return special;
  target_ = target;
  how_ = how;
  const std::string folder = temp_files::FolderOf(target);
  RemoveLeftovers(folder);
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
    std::string name = temp_files::NameIn(folder);
    const NamingStep step;
    const HANDLE file = ::CreateFileW(Widen(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      fd_ = DescriptorOf(file, _O_WRONLY);
      if (fd_ < 0) {
        ::DeleteFileW(Widen(name).c_str());
        return FileFailure{target, "no descriptor is free for it"};
      }
      Name(std::move(name));
      return std::nullopt;
    }
    error = ::GetLastError();
  }
  return Failure(target, error);
}

std::optional<FileFailure> ReplacementFile::Write(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    const auto ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!::WriteFile(HandleOf(fd_), bytes.data() + done, ask, &n, nullptr)) {
      return Fail(static_cast<int>(::GetLastError()));
    }
    if (n == 0) return Fail(ERROR_WRITE_FAULT);
    done += n;
  }
  return std::nullopt;
}

std::optional<FileFailure> ReplacementFile::Fail(int error) {
  FileFailure failure = Failure(target_, static_cast<DWORD>(error));
  Discard();
  return failure;
}

std::optional<FileFailure> ReplacementFile::Commit() {
  if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE);
  if (how_ == Replace::Durably && !::FlushFileBuffers(HandleOf(fd_))) {
    return Fail(static_cast<int>(::GetLastError()));
  }
  const int closed = ::_close(fd_);
  fd_ = -1;
  if (closed != 0) return Fail(ERROR_WRITE_FAULT);
  return PutInPlace();
}

// Windows links no file in by its handle: the hidden file always takes the target's place by
// a move.
std::optional<FileFailure> ReplacementFile::LinkIn() {
  return PutInPlace();
}

// A move within the folder, over whatever lies under the target's name, returning only once it
// is on the disk (write-through), whichever way is asked for: Windows has no swap, and no call
// that flushes a whole file system for an ordinary user.
std::optional<FileFailure> ReplacementFile::PutInPlace() {
  // Made before the file takes its place: an allocation that fails later would leave it there
  // and reported as not written.
  const std::wstring from = Widen(temp_);
  const std::wstring to = Widen(target_);
  const NamingStep step;
  if (!::MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Fail(static_cast<int>(::GetLastError()));
  }
  Unname();
  return std::nullopt;
}

void ReplacementFile::Discard() {
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    const NamingStep step;
    ::DeleteFileW(Widen(temp_).c_str());
    Unname();
  }
}

void temp_files::RemoveNow(const char* path) noexcept {
  ::DeleteFileW(Widen(path).c_str());
}

void temp_files::Nap(int milliseconds) noexcept {
  ::Sleep(static_cast<DWORD>(milliseconds));
}

// Windows always names its temporary files.
void AllowUnnamedTempFiles(bool) {}

bool HoldsExactly(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) ||
      RefuseDeviceName(path)) {
    return false;
  }
  Handle file(::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info) || info.nNumberOfLinks != 1 ||
      ((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow) != bytes.size()) {
    return false;
  }
  thread_local std::vector<std::uint8_t> held;
  held.resize(bytes.size() + 1);  // one more, to see the file end where it should
  std::size_t done = 0;
  for (;;) {
    DWORD n = 0;
    const auto ask = static_cast<DWORD>(std::min<std::size_t>(held.size() - done, 1u << 30));
    if (!::ReadFile(file.get(), held.data() + done, ask, &n, nullptr) || n == 0) break;
    done += n;
    if (done == held.size()) return false;
  }
  return done == bytes.size() && std::equal(bytes.begin(), bytes.end(), held.begin());
}

// Each file went to the disk with its move; there is nothing left to flush.
std::optional<FileFailure> SyncFileSystem(const std::string&) {
  return std::nullopt;
}

// Each file is on the disk once moved into place: there is nothing to start early.
EarlyFlush::EarlyFlush(const std::string& folder) : folder_(folder) {}

EarlyFlush::~EarlyFlush() = default;

}  // namespace tessaly::platform
