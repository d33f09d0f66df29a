// LZ5 sprite data (format 4), for 32-colour sprites: the 4-byte decoded length, then groups of a
// control byte and up to eight packets; bit n of the control byte (bit 0 first) makes the n-th
// packet a run (0) or a copy (1).
//
// - Run: colour in bits 0-4, count in bits 5-7; a count of 0 takes the next byte + 8 as count.
// - Copy: length field in bits 0-5. Field 0 is a long copy: offset (bits 6-7 above the next
//   byte) + 1, length the byte after + 3. Otherwise a short copy of field + 1 pixels. Short copies
//   come in fours, counted over the whole stream (not restarted by a control byte or a long copy):
//   the first three take their offset from the next byte + 1 and hand their bits 6-7 down; the
//   fourth adds its own bits 6-7 and takes the four pairs (first copy's highest) + 1 as offset.
// A copy repeats the pixels offset back in the output, one at a time, so it may overlap what it
// writes.
#pragma once

#include "archive/sprite_decoder.h"

namespace tessaly {

// The packets after the length field decoded into width x height indices. A run or copy is cut at
// the last cell; data that ends first, within a packet too, leaves the rest 0. A copy from before
// the first pixel is refused.
std::optional<std::string> DecodeLz5(std::span<const std::uint8_t> data, std::int32_t width,
                                     std::int32_t height, DecodedSprite& out);

// The stored data of cells (width x height indices, row by row, each below 32, at most 65,535 x
// 65,535 of them): the decoded length, then the packets, chosen greedily: at each pixel the run or
// copy (from up to 1,024 pixels back) that covers the most pixels for its bytes. Nothing when an
// index is 32 or more, which no LZ5 run can carry. Throws std::bad_alloc when the memory runs out.
std::optional<std::vector<std::uint8_t>> EncodeLz5(std::span<const std::uint8_t> cells);

}  // namespace tessaly
