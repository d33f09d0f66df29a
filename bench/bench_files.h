// The synthetic SFF files the benchmarks share.
#pragma once

#include <string>

namespace tessaly::bench {

// An SFF file of that many sprites of about 3 KB each (60 MB for 20,000), made once per count
// and removed when the program ends. Subfile 0 owns the shared palette; every fifth sprite has
// its own; every fiftieth is linked.
const std::string& SffPath(int sprites);

}  // namespace tessaly::bench
