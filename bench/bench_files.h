// The synthetic SFF files the benchmarks share.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace tessaly::bench {

// An SFF file of that many sprites of about 3 KB each (60 MB for 20,000), made once per count
// in the run's scratch folder. Subfile 0 owns the shared palette; every fifth sprite has its
// own; every fiftieth is linked; no two sprites have the same group and item, so every sprite
// is exported under a name of its own.
const std::string& SffPath(int sprites);

// A version-2 archive of that many LZ5 sprites, figures of 64 x 64 pixels in four poses (about
// 700 bytes each), made once per count: one palette of 32 colours; every fiftieth sprite is linked
// to the one before; no two sprites have the same group and item.
const std::string& Sff2Path(int sprites);

// An animation file of about 5 MB, 17,000 actions of VariedAnimationText without its damaged
// lines, made once.
const std::string& AirPath();

// The floor of reading a file: the file at path read into a buffer of its size allocated once,
// before the timing, with one read call after another.
void ReadFloor(benchmark::State& state, const std::string& path);

}  // namespace tessaly::bench
