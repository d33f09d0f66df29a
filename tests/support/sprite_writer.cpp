/*
 * Turns palette indices into RLE8 and LZ5 streams and draws a picture to feed them. LZ5 takes two
 * passes: Lz5Packets chooses runs and copies with the help of MatchFinder, then EncodeLz5 writes
 * them, because the first short copy of a group of four already carries bits of the fourth one's
 * offset. The encoders leave out the length field, which WithDecodedLength puts in front.
 * FigurePixels stays below index 32, as LZ5 runs require.
 */
#include "support/sprite_writer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tessaly::testing {
namespace {

// Length of the run of equal pixels starting at i, capped at most. The pixel at i counts without a
// check, so i must lie inside px.
std::size_t RunAt(std::span<const std::uint8_t> px, std::size_t i, std::size_t most) {
  std::size_t count = 1;
  while (i + count < px.size() && count < most && px[i + count] == px[i]) ++count;
  return count;
}

struct Packet {
  bool copy = false;
  std::uint8_t colour = 0;  // runs
  std::size_t count = 0;    // pixels
  std::size_t offset = 0;   // copies
  // Decides the packet's form for both passes of EncodeLz5, which must agree on which copies are
  // short or the groups of four would shift.
  bool isShort() const { return copy ? count <= 64 && offset <= 256 : count <= 7; }
};

// Limits of the long copy: offset less 1 has ten bits, and length less 3 has one byte, so 3 + 255
// = 258.
constexpr std::size_t kWindow = 1024;
constexpr std::size_t kLongestCopy = 258;

// Positions with the same three pixels, newest first, to look for copies.
class MatchFinder {
 public:
  explicit MatchFinder(std::span<const std::uint8_t> px) : px_(px), prev_(px.size(), kNone) {}

  // The longest copy for position i from the positions added so far: {offset, length}.
  std::pair<std::size_t, std::size_t> Longest(std::size_t i) const {
    std::size_t bestOffset = 0, bestLength = 0;
    // The hash reads three pixels, so the last two positions get no copy of their own.
    if (i + 3 > px_.size()) return {0, 0};
    int tries = 48;
    // Every position in the chain must be below i, or i - c would wrap. Distances grow along the
    // chain, so the first one beyond the window ends the search; tries bounds the time spent on
    // long chains in flat areas.
    for (std::size_t c = head_[Hash(i)]; c != kNone && i - c <= kWindow && tries-- > 0;
         c = prev_[c]) {
      std::size_t length = 0;
      // The match may run past i into the pixels being coded, as decoders copy pixel by pixel.
      while (i + length < px_.size() && length < kLongestCopy && px_[c + length] == px_[i + length])
        ++length;
      // Strictly longer, so that among equal lengths the nearest offset stays, which is likelier
      // to fit a short copy.
      if (length > bestLength) {
        bestLength = length;
        bestOffset = i - c;
      }
    }
    return {bestOffset, bestLength};
  }

  // Links i in front of the earlier positions with its hash. Positions must be added once each and
  // in rising order, as Longest relies on newest first.
  void Add(std::size_t i) {
    if (i + 3 > px_.size()) return;
    const std::size_t h = Hash(i);
    prev_[i] = head_[h];
    head_[h] = i;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t Hash(std::size_t i) const {
    // Indices below 32 give each triple its own slot, up to 31 * 1024 + 31 * 32 + 31 = 32767.
    // Larger ones can share a slot, which costs only a try, as Longest compares the pixels
    // themselves.
    return (px_[i] * 1024u + px_[i + 1] * 32u + px_[i + 2]) % head_.size();
  }
  std::span<const std::uint8_t> px_;
  std::vector<std::size_t> head_ = std::vector<std::size_t>(1 << 15, kNone);
  std::vector<std::size_t> prev_;
};

std::vector<Packet> Lz5Packets(std::span<const std::uint8_t> px) {
  std::vector<Packet> packets;
  MatchFinder finder(px);
  for (std::size_t i = 0; i < px.size();) {
    // 263 is the longest run a packet holds: 8 plus a byte of 255.
    const std::size_t run = RunAt(px, i, 263);
    auto [offset, length] = finder.Longest(i);
    Packet p;
    // Being longer than a run of at least 1, a copy has 2 pixels or more, so a short copy's length
    // field is never 0, the mark of a long copy. Beyond offset 256 only the long form fits, and
    // that starts at 3 pixels.
    if (length > run && (length >= 3 || offset <= 256)) {
      p.copy = true;
      p.offset = offset;
      // A short copy takes at most 64 pixels from up to 256 back; past either, a long copy.
      p.count = offset <= 256 && length <= 64 ? length : std::min(length, kLongestCopy);
    } else {
      if (px[i] >= 32) throw std::invalid_argument("LZ5 runs carry indices 0 to 31 only");
      p.colour = px[i];
      p.count = run;
    }
    packets.push_back(p);
    // Adds each pixel covered, not just the packet's start, so later copies can begin in the
    // middle of it.
    for (std::size_t k = 0; k < p.count; ++k) finder.Add(i + k);
    i += p.count;
  }
  return packets;
}

}  // namespace

std::vector<std::uint8_t> EncodeRle8(std::span<const std::uint8_t> indices) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < indices.size();) {
    const std::uint8_t value = indices[i];
    const std::size_t count = RunAt(indices, i, 63);
    // A lone 0x45 would read as a run code, so it is written as a run of one: 0x41 0x45.
    if (count == 1 && (value & 0xC0) != 0x40) {
      out.push_back(value);
    } else {
      out.push_back(static_cast<std::uint8_t>(0x40 | count));
      out.push_back(value);
    }
    i += count;
  }
  return out;
}

std::vector<std::uint8_t> EncodeLz5(std::span<const std::uint8_t> indices) {
  const std::vector<Packet> packets = Lz5Packets(indices);
  // The offset of each group of four short copies' last one, less 1: the bits the four carry.
  std::vector<std::uint8_t> fourths;
  std::size_t shortCopies = 0;
  for (const Packet& p : packets) {
    if (!p.copy || !p.isShort()) continue;
    // Starts at 0, so a last group with fewer than four copies carries zero bits.
    if (shortCopies % 4 == 0) fourths.push_back(0);
    if (shortCopies % 4 == 3) fourths.back() = static_cast<std::uint8_t>(p.offset - 1);
    ++shortCopies;
  }
  std::vector<std::uint8_t> out;
  shortCopies = 0;
  for (std::size_t group = 0; group < packets.size(); group += 8) {
    // Kept as an index because push_back may move the buffer before the control bits are set.
    const std::size_t control = out.size();
    out.push_back(0);
    for (std::size_t n = 0; n < 8 && group + n < packets.size(); ++n) {
      const Packet& p = packets[group + n];
      if (!p.copy) {
        if (p.isShort()) {
          // Three pixels of colour 5 become 3 << 5 | 5 = 0x65.
          out.push_back(static_cast<std::uint8_t>(p.count << 5 | p.colour));
        } else {
          out.push_back(p.colour);
          out.push_back(static_cast<std::uint8_t>(p.count - 8));
        }
        continue;
      }
      out[control] = static_cast<std::uint8_t>(out[control] | 1 << n);
      if (!p.isShort()) {
        const std::size_t offset = p.offset - 1;
        // Offset 600 is stored as 599 = 2 * 256 + 87, giving the bytes 0x80 and 0x57. The low six
        // bits stay 0 to mark the long form.
        out.push_back(static_cast<std::uint8_t>((offset >> 8) << 6));
        out.push_back(static_cast<std::uint8_t>(offset & 0xFF));
        out.push_back(static_cast<std::uint8_t>(p.count - 3));
        continue;
      }
      const std::size_t place = shortCopies % 4;
      // Highest pair first: a fourth offset of 76 is stored as 75, binary 01 00 10 11, so the four
      // copies carry 1, 0, 2 and 3.
      const unsigned bits = fourths[shortCopies / 4] >> (6 - 2 * place) & 3;
      out.push_back(static_cast<std::uint8_t>(bits << 6 | (p.count - 1)));
      if (place < 3) out.push_back(static_cast<std::uint8_t>(p.offset - 1));
      ++shortCopies;
    }
  }
  return out;
}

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

}  // namespace tessaly::testing
