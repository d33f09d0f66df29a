// Allocation failure on demand, for the tests that running out of memory is a refusal and never
// the end of the program. The library that holds this replaces the global operator new and
// delete of the test program that links it; they hand every allocation to malloc until armed.
#pragma once

#include <cstddef>

namespace tessaly::testing {

// While it lives, allocation number nth from its start (0: the first; counted over all threads)
// fails once with std::bad_alloc. The nothrow forms never fail: code that uses them
// (std::stable_sort, for one) has a way on without memory.
class FailingAllocation {
 public:
  explicit FailingAllocation(std::size_t nth);
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // Whether the allocation came and failed.
  bool Failed() const;
};

}  // namespace tessaly::testing
