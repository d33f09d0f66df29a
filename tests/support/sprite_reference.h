// The RLE8 and LZ5 formats followed one packet at a time, as the format describes them: the
// models that the real decoders are compared with, in the tests and in the fuzz targets.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tessaly::testing {

// The first cells indices coded after the 4-byte length field of data. Cells the data does not
// reach (a code cut short included) are 0.
std::vector<std::uint8_t> Rle8OnePacketAtATime(std::span<const std::uint8_t> data,
                                               std::size_t cells);

// What the LZ5 stream held, packet kind by kind, for tests that a stream uses every kind.
struct Lz5Packets {
  int shortRuns = 0, longRuns = 0, shortCopies = 0, longCopies = 0;
  // Fours of short copies whose first and fourth lie under different control bytes, and fours
  // with a long copy among them.
  int foursAcrossControlBytes = 0, foursAroundLongCopies = 0;
};

struct Lz5Decoding {
  bool copiesBeforeStart = false;  // a copy reached before the first pixel: refused
  std::vector<std::uint8_t> cells;
  Lz5Packets packets;
};

// The LZ5 stream after the length field of data into the first cells indices, as Rle8 above.
Lz5Decoding Lz5OnePacketAtATime(std::span<const std::uint8_t> data, std::size_t cells);

}  // namespace tessaly::testing
