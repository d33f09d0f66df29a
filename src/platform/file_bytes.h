// The bytes of a whole file held in memory, as a reader fills them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace tessaly::platform {

// Takes a block of memory for bytes bytes from operator new, or throws std::bad_alloc. The parts of
// a large block that can be transparent huge pages are asked for as such: a large file's buffer
// then costs one page fault per 2 MiB instead of one per 4 KiB, and those faults, each taking
// and clearing a fresh page, cost more than copying a file from the page cache (about three
// times as much for a 60 MB file on a virtual machine).
void* AllocateFileBlock(std::size_t bytes);
// Gives back a block of AllocateFileBlock.
void FreeFileBlock(void* block) noexcept;

// An allocator whose elements are left uninitialised when a vector grows without a value: a
// reader overwrites them at once, so zeroing them first would only cost a pass over the memory.
template <class T>
class FileBlockAllocator {
 public:
  using value_type = T;

  FileBlockAllocator() = default;
  template <class U>
  FileBlockAllocator(const FileBlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateFileBlock(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t) noexcept { FreeFileBlock(block); }

  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const FileBlockAllocator<U>&) const noexcept {
    return true;
  }
};

// A whole file's bytes; resize leaves the new bytes as they are for the read to fill.
using FileBytes = std::vector<std::uint8_t, FileBlockAllocator<std::uint8_t>>;

}  // namespace tessaly::platform
