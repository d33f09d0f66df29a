// The synthetic SFF files the benchmarks share.
#pragma once

#include <string>

namespace tessaly::bench {

// An SFF file of that many sprites of about 3 KB each (60 MB for 20,000), made once per count
// in the run's scratch folder. Subfile 0 owns the shared palette; every fifth sprite has its
// own; every fiftieth is linked; no two sprites have the same group and item, so every sprite
// is exported under a name of its own.
const std::string& SffPath(int sprites);

}  // namespace tessaly::bench
