#include <sys/mman.h>

#include <new>

#include "platform/file_bytes.h"

namespace tessaly::platform {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

}  // namespace

void* AllocateFileBlock(std::size_t bytes) {
  void* block = ::operator new(bytes);
  // The whole huge pages inside the block. The advice is only advice: without transparent huge
  // pages, or for the parts at either end, the block is ordinary memory.
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
  const std::uintptr_t end = (start + bytes) / kHugePage * kHugePage;
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  return block;
}

void FreeFileBlock(void* block) noexcept {
  ::operator delete(block);
}

}  // namespace tessaly::platform
