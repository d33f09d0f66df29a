// Surface pixels as the screen takes them: a surface colour 0x00BBGGRR becomes 0xFFRRGGBB, the
// layout of an opaque 32-bit image, and an unset pixel takes the colour of the window behind.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaly::viewer {

// to[i] = the screen pixel of from[i] for i < count; the two rows do not overlap. Uses the
// processor's 256-bit vector instructions where it has them.
void ToScreen(std::uint32_t* to, const std::uint32_t* from, std::size_t count,
              std::uint32_t window);

// The same with the instructions every processor of the build's kind has: what ToScreen does
// without the wide instructions, kept callable so that both are tested alike.
void ToScreenBaseline(std::uint32_t* to, const std::uint32_t* from, std::size_t count,
                      std::uint32_t window);

}  // namespace tessaly::viewer
