// Things under a file's name that no reader may read, and a child process to try each in: a
// reader that blocks on one, or allocates for a file's size before checking it, then fails the
// test instead of freezing or swapping the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace tessaly::testing {

struct UnreadablePath {
  std::string what;
  std::string path;
  bool too_large;  // a regular file, refused from its size rather than from its kind
};

// In folder: a FIFO that nobody writes to (an ordinary open of it blocks for good; on Windows a
// named pipe), a folder, a device (/dev/zero; on Windows CON), a sparse file one byte longer than
// limit and a sparse one of a terabyte, far more than the memory. Sparse files cost no disk.
std::vector<UnreadablePath> UnreadablePaths(const TempFolder& folder, std::uint64_t limit);

// Runs step in a child process that is ended after 30 seconds and may map only 256 MiB more
// than it has already (on Windows: on a thread, waited for 120 seconds from its start, with no
// bound on its memory). Returns whether step returned true in time; step tells why not on stderr.
bool InBoundedChild(const std::function<bool()>& step);

}  // namespace tessaly::testing
