// The run-length decoding of a PCX image followed one code at a time, as the format describes
// it: the model that the viewer's decoder is compared with, in the tests and in the fuzz target.
#pragma once

#include <cstdint>
#include <vector>

namespace tessaly::testing {

// The first cells palette indices coded from offset 128 of pcx: a byte 0xC1 to 0xFF repeats the
// next byte (its low six bits) times, any other byte is one pixel; a run is cut at the last cell,
// and cells the data does not reach (data cut short, a run code without its value byte) are 0.
std::vector<std::uint8_t> DecodeOneCodeAtATime(const std::vector<std::uint8_t>& pcx,
                                               std::size_t cells);

}  // namespace tessaly::testing
