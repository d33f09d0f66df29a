#include "viewer/screen_pixels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "viewer/pixel_surface.h"

namespace tessaly::viewer {
namespace {

using Conversion = void (*)(std::uint32_t*, const std::uint32_t*, std::size_t, std::uint32_t);

// Every length up to a few vectors past the widest, from every start within one, so that each
// path meets a row that begins and ends inside a vector.
TEST(ToScreen, EveryPathGivesEachPixelItsScreenColour) {
  constexpr std::uint32_t kWindow = 0xFFF0F0F0u;
  std::mt19937 random(7);
  std::vector<std::uint32_t> from(64);
  for (std::uint32_t& p : from) p = random() % 5 == 0 ? kUnsetPixel : random() & 0x00FFFFFFu;
  from[3] = 0x00FFFFFFu;  // white
  from[4] = 0;            // black
  std::vector<std::uint32_t> expected(from.size());
  for (std::size_t i = 0; i < from.size(); ++i) {
    const std::uint32_t p = from[i];
    const std::uint32_t red = p & 0xFF;
    const std::uint32_t green = (p >> 8) & 0xFF;
    const std::uint32_t blue = (p >> 16) & 0xFF;
    expected[i] = p == kUnsetPixel ? kWindow : 0xFF000000u | red << 16 | green << 8 | blue;
  }
  for (const Conversion convert : {&ToScreen, &ToScreenBaseline}) {
    for (std::size_t start = 0; start < 8; ++start) {
      for (std::size_t count = 0; start + count <= from.size(); ++count) {
        std::vector<std::uint32_t> to(from.size() + 1, 0x12345678u);
        convert(to.data() + start, from.data() + start, count, kWindow);
        for (std::size_t i = 0; i < to.size(); ++i) {
          const bool inside = i >= start && i < start + count;
          ASSERT_EQ(to[i], inside ? expected[i] : 0x12345678u)
              << "start " << start << ", count " << count << ", pixel " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessaly::viewer
