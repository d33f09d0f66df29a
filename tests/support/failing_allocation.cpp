/*
 * Replaces the global operator new and delete with forms over malloc and free, and makes one
 * chosen allocation throw. The FailingAllocation constructor sets the countdown and arms it,
 * Allocate counts down and fails once, and the destructor disarms. The state is global, so two of
 * these objects alive together would overwrite each other's countdown.
 */
#include "support/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Code under test may allocate on several threads: exactly one allocation fails, the one that
// counts down to 0 first.
std::atomic<bool> armed{false};
std::atomic<bool> failed{false};
std::atomic<std::size_t> countdown{0};

void* Allocate(std::size_t size) {
  // fetch_sub gives the value before the subtraction: with a countdown of 2, calls see 2, 1 and 0,
  // and the third fails. The exchange then disarms, so no later call fails.
  if (armed.load(std::memory_order_relaxed) && countdown.fetch_sub(1) == 0 &&
      armed.exchange(false)) {
    failed = true;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like a lack of memory, so a size of 0 asks for one
  // byte.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

namespace tessaly::testing {

FailingAllocation::FailingAllocation(std::size_t nth) {
  failed = false;
  countdown = nth;
  armed = true;
}

FailingAllocation::~FailingAllocation() {
  armed = false;
}

bool FailingAllocation::Failed() const {
  return failed;
}

}  // namespace tessaly::testing

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
