#include "platform/temp_files.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace tessaly::platform {
namespace {

// The hidden names of the temporary files in use, for RemovePendingTempFiles, which a signal
// handler runs. A slot is claimed, filled, then marked ready, so that the handler never reads a
// half-written name, and only its ReplacementFile frees it.
struct PendingName {
  static constexpr int kFree = 0, kFilling = 1, kReady = 2;
  std::atomic<int> state{kFree};
  char path[4096];
};
static_assert(std::atomic<int>::is_always_lock_free);
// Room for an export on every core, and a few more.
PendingName g_pending[256];

// The naming steps under way, and whether the program is ending (see BeginNamingStep).
std::atomic<int> g_naming{0};
std::atomic<bool> g_ending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr std::string_view kTempPrefix = ".tessaly-";
constexpr std::size_t kTempDigits = 12;
constexpr char kDigits[] = "0123456789abcdef";

}  // namespace

int temp_files::List(const std::string& path) {
  if (path.size() >= sizeof(PendingName::path)) return -1;
  for (int k = 0; k < static_cast<int>(std::size(g_pending)); ++k) {
    PendingName& slot = g_pending[k];
    int free = PendingName::kFree;
    if (slot.state.compare_exchange_strong(free, PendingName::kFilling)) {
      std::memcpy(slot.path, path.c_str(), path.size() + 1);
      slot.state.store(PendingName::kReady);
      return k;
    }
  }
  return -1;
}

void temp_files::Unlist(int slot) {
  if (slot >= 0) g_pending[slot].state.store(PendingName::kFree);
}

bool temp_files::IsListed(const std::string& path) {
  for (PendingName& slot : g_pending) {
    if (slot.state.load() == PendingName::kReady && path == slot.path) return true;
  }
  return false;
}

// Hidden, and short, so that it fits beside a target whose name is as long as the file system
// allows.
std::string temp_files::NameIn(const std::string& folder) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string name(kTempPrefix);
  std::uint64_t bits = random();
  for (std::size_t i = 0; i < kTempDigits; ++i, bits >>= 4) name += kDigits[bits & 0xF];
  return InFolder(folder, name);
}

bool temp_files::IsName(std::string_view name) {
  return name.size() == kTempPrefix.size() + kTempDigits && name.starts_with(kTempPrefix) &&
         name.find_first_not_of(kDigits, kTempPrefix.size()) == std::string_view::npos;
}

std::string temp_files::FolderOf(const std::string& path) {
  std::size_t cut = path.size();
  while (cut > 0 && !IsPathSeparator(path[cut - 1])) --cut;
  if (cut == 0) return ".";
  // A root keeps its separator ("/", "C:\"): without it a drive letter names a working folder.
  if (cut == 1 || (cut >= 2 && path[cut - 2] == ':')) return path.substr(0, cut);
  return path.substr(0, cut - 1);
}

std::string temp_files::InFolder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || !IsPathSeparator(path.back())) path += kPathSeparator;
  path += name;
  return path;
}

void temp_files::BeginNamingStep() noexcept {
  ++g_naming;
  while (g_ending.load()) {  // the program is ending: this thread waits for it
    --g_naming;
    Nap(1000);
    ++g_naming;
  }
}

void temp_files::EndNamingStep() noexcept {
  --g_naming;
}

void RemovePendingTempFiles() noexcept {
  g_ending.store(true);
  // A step on another thread ends within a few system calls; one stuck longer is not waited for.
  for (int waited = 0; g_naming.load() > 0 && waited < 200; ++waited) temp_files::Nap(5);
  for (PendingName& slot : g_pending) {
    if (slot.state.load() == PendingName::kReady) temp_files::RemoveNow(slot.path);
  }
}

}  // namespace tessaly::platform
