#include <new>

#include "platform/file_bytes.h"

namespace tessaly::platform {

// Windows gives large pages only to a process with the right to lock memory: ordinary memory.
void* AllocateFileBlock(std::size_t bytes) {
  return ::operator new(bytes);
}

void FreeFileBlock(void* block) noexcept {
  ::operator delete(block);
}

}  // namespace tessaly::platform
