// A write that stops part way, as on a full disk, for the tests of the writers.
#pragma once

#include <cstdint>
#include <functional>

namespace tessaly::testing {

// Runs step in a child process whose files may grow to limit bytes at most. killed: SIGXFSZ
// keeps its default action, so the child is killed in the middle of the write that crosses the
// limit; otherwise that write fails with EFBIG and step goes on. The child exits with the code
// that step returns. Returns the child's wait status.
int RunWithFileSizeLimit(std::uint64_t limit, bool killed, const std::function<int()>& step);

}  // namespace tessaly::testing
