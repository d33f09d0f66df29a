/*
 * Checks that DecodeRawPixels copies bytes straight into a grid of the given size, whether the
 * data is exact, too long, too short or empty.
 */
#include "archive/raw_pixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaly {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DecodeRawPixels, TakesTheFirstCellsAndLeavesWhatDataLacks0) {
  struct Case {
    Bytes data;
    Bytes cells;
  } cases[] = {
      {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6}},  // bytes after the grid are not read
      {{1, 2, 3}, {1, 2, 3, 0, 0, 0}},
      {{}, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    DecodedSprite out;
    // Short data is no failure: 3 bytes fill the first row of 3.
    EXPECT_FALSE(DecodeRawPixels(c.data, 3, 2, out));
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(out.height, 2);
    EXPECT_EQ(out.cells, c.cells);
  }
}

}  // namespace
}  // namespace tessaly
