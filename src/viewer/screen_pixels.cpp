#include "viewer/screen_pixels.h"

#include "viewer/pixel_surface.h"

namespace tessaly::viewer {
namespace {

// One loop for every instruction set: the compiler converts several pixels at once, four with the
// baseline's 128-bit registers, eight with 256-bit ones.
[[gnu::always_inline]] inline void Convert(std::uint32_t* __restrict to,
                                           const std::uint32_t* __restrict from, std::size_t count,
                                           std::uint32_t window) {
  for (std::size_t x = 0; x < count; ++x) {
    const std::uint32_t p = from[x];
    // Swapping the two halves puts red and blue in place; green stays.
    const std::uint32_t rgb = 0xFF000000u | ((p << 16 | p >> 16) & 0x00FF00FFu) | (p & 0x0000FF00u);
    to[x] = p == kUnsetPixel ? window : rgb;
  }
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void ConvertAvx2(std::uint32_t* to, const std::uint32_t* from,
                                         std::size_t count, std::uint32_t window) {
  Convert(to, from, count, window);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

void ToScreenBaseline(std::uint32_t* to, const std::uint32_t* from, std::size_t count,
                      std::uint32_t window) {
  Convert(to, from, count, window);
}

void ToScreen(std::uint32_t* to, const std::uint32_t* from, std::size_t count,
              std::uint32_t window) {
#if defined(__x86_64__)
  if (HasAvx2()) {
    ConvertAvx2(to, from, count, window);
    return;
  }
#endif
  Convert(to, from, count, window);
}

}  // namespace tessaly::viewer
