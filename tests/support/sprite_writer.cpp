#include "support/sprite_writer.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace tessaly::testing {

std::vector<std::uint8_t> WithDecodedLength(std::uint32_t decodedLength,
                                            std::span<const std::uint8_t> stream) {
  // Sized exactly, so that a decoder reading past the data reads past the allocation, which
  // AddressSanitizer sees.
  std::vector<std::uint8_t> out(4 + stream.size());
  // Lowest byte first: 300 becomes 2C 01 00 00.
  for (int k = 0; k < 4; ++k) out[k] = static_cast<std::uint8_t>(decodedLength >> (8 * k));
  std::copy(stream.begin(), stream.end(), out.begin() + 4);
  return out;
}

std::vector<std::uint8_t> FigurePixels(int width, int height) {
  struct Part {
    double x0, y0, x1, y1, radius;  // a capsule, in fractions of the picture's size
    int firstShade;                 // 8 indices of shading from here
  };
  const Part parts[] = {
      {0.50, 0.18, 0.50, 0.18, 0.11, 24},                                      // head
      {0.50, 0.32, 0.50, 0.60, 0.14, 8},                                       // body
      {0.40, 0.34, 0.22, 0.58, 0.05, 16},                                      // arms
      {0.60, 0.34, 0.80, 0.50, 0.05, 16}, {0.44, 0.62, 0.38, 0.95, 0.06, 16},  // legs
      {0.56, 0.62, 0.64, 0.95, 0.06, 16},
  };
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Radii follow the shorter side, so the head stays round in a picture that is not square.
  const double scale = std::min(width, height);
  // The part a point lies in (-1 for none) and how deep inside it, 0 at the edge to 1 on its axis.
  auto inside = [&](double x, double y, double& depth) {
    // The first part that holds the point wins, so the order of parts decides what lies in front:
    // head, body, then limbs.
    for (int k = 0; k < 6; ++k) {
      const Part& p = parts[k];
      const double ax = p.x0 * width, ay = p.y0 * height, bx = p.x1 * width, by = p.y1 * height;
      const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
      // Position of the nearest axis point, clamped to the segment to round the ends. The head's
      // axis has no length, so t is 0 there instead of a division by zero.
      const double t = len2 == 0 ? 0 : std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0);
      const double d = std::hypot(x - (ax + t * dx), y - (ay + t * dy));
      const double r = p.radius * scale;
      if (d < r) {
        depth = 1 - d / r;
        return k;
      }
    }
    return -1;
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double depth = 0;
      const int part = inside(x + 0.5, y + 0.5, depth);
      if (part < 0) continue;
      double neighbour = 0;
      // Tests the shape at the four neighbouring pixel centres rather than reading px, so the
      // picture's border needs no bounds check. Where two parts meet there is no outline, since
      // only points outside the whole figure count.
      const bool edge =
          inside(x - 0.5, y + 0.5, neighbour) < 0 || inside(x + 1.5, y + 0.5, neighbour) < 0 ||
          inside(x + 0.5, y - 0.5, neighbour) < 0 || inside(x + 0.5, y + 1.5, neighbour) < 0;
      // Lit from the upper left: the shade falls off with depth and with the distance to it,
      // dithered between bands as pixel art is.
      static constexpr int kBayer[4][4] = {
          {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
      const double light = 0.6 * depth + 0.4 * (1 - (x + y) / double(width + height));
      const double dither = (kBayer[y % 4][x % 4] + 0.5) / 16 - 0.5;
      // Dither lies between -0.47 and 0.47, so light 0.5 gives shade 3 or 4 by position. The clamp
      // keeps bright spots at 7, and the head's highest index at 24 + 7 = 31.
      const int shade = std::clamp(static_cast<int>(light * 8 + dither), 0, 7);
      px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x] =
          static_cast<std::uint8_t>(edge ? 1 : parts[part].firstShade + shade);
    }
  }
  return px;
}

std::vector<std::uint8_t> GeneratedPixels(std::uint32_t seed, std::size_t count, int colours) {
  std::mt19937 random(seed);
  auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::vector<std::uint8_t> px;
  px.reserve(count);
  while (px.size() < count) {
    const std::size_t left = count - px.size();
    const std::size_t kind = below(3);
    if (kind == 0) {
      const auto index = static_cast<std::uint8_t>(below(static_cast<std::size_t>(colours)));
      px.insert(px.end(), std::min(left, 1 + below(600)), index);
    } else if (kind == 1 || px.empty()) {
      for (std::size_t k = std::min(left, 1 + below(40)); k > 0; --k) {
        px.push_back(static_cast<std::uint8_t>(below(static_cast<std::size_t>(colours))));
      }
    } else {
      const std::size_t back = 1 + below(std::min<std::size_t>(px.size(), 1100));
      for (std::size_t k = std::min(left, 1 + below(300)); k > 0; --k) {
        px.push_back(px[px.size() - back]);
      }
    }
  }
  return px;
}

}  // namespace tessaly::testing
