#include "archive/lz5.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>

#include "archive/little_endian.h"

namespace tessaly {
namespace {

// Where a decoding stands. The packets are read by two loops: a fast one while a whole group
// (a control byte and eight packets of at most 3 bytes, at most 8 x 263 pixels, and the blocks
// its stores may run past them) fits in both the data and the grid, so that nothing within the
// group needs a bound; then a careful one, packet by packet, for the end.
struct Lz5Decoding {
  const std::uint8_t* bytes;
  std::size_t size;
  std::uint8_t* grid;
  std::size_t n;
  std::size_t s = 4;
  std::size_t t = 0;
  unsigned shortCopies = 0;  // of the current four
  unsigned recycled = 0;
};

constexpr std::size_t kGroupBytes = 1 + 8 * 3;
constexpr std::size_t kGroupPixels = 8 * 263;
// How far the fast loop's stores may run past a packet's last pixel. Later packets, or the
// zeroing at the end, overwrite what they leave there.
constexpr std::size_t kOverrun = 16;

// A short copy's offset: the next byte + 1 for the first three of four, which hand down their bits
// 6-7 from the highest pair; the fourth's bits complete the pairs, which + 1 are its offset.
std::size_t ShortCopyOffset(Lz5Decoding& d, unsigned first, bool& takesByte) {
  d.recycled |= (first >> 6) << (6 - 2 * d.shortCopies);
  takesByte = d.shortCopies < 3;
  if (takesByte) {
    ++d.shortCopies;
    return d.bytes[d.s + 1] + 1u;
  }
  const std::size_t offset = d.recycled + 1;
  d.shortCopies = 0;
  d.recycled = 0;
  return offset;
}

std::string BeforeTheStart(std::size_t offset, std::size_t t) {
  return "the LZ5 data copies from " + std::to_string(offset) + " pixels back at pixel " +
         std::to_string(t) + ", before the first pixel";
}

// Copies length pixels from offset back: in blocks of 16 where each block's source lies wholly
// before it, which may store up to kOverrun - 1 pixels past the copy.
void CopyBack(std::uint8_t* to, std::size_t offset, std::size_t length) {
  const std::uint8_t* from = to - offset;
  if (offset >= 16) {
    for (std::size_t k = 0; k < length; k += 16) std::memcpy(to + k, from + k, 16);
  } else if (offset == 1) {
    std::memset(to, from[0], length);
  } else {
    for (std::size_t k = 0; k < length; ++k) to[k] = from[k];
  }
}

std::optional<std::string> FastGroups(Lz5Decoding& d) {
  while (d.s + kGroupBytes <= d.size && d.t + kGroupPixels + kOverrun <= d.n) {
    const unsigned control = d.bytes[d.s++];
    for (unsigned bit = 0; bit < 8; ++bit) {
      const unsigned first = d.bytes[d.s];
      if ((control >> bit & 1) == 0) {
        const std::uint64_t eight = (first & 0x1Fu) * 0x0101010101010101u;
        if (first >> 5 != 0) {
          std::memcpy(d.grid + d.t, &eight, 8);
          d.t += first >> 5;
          d.s += 1;
        } else {
          const std::size_t count = d.bytes[d.s + 1] + 8u;
          for (std::size_t k = 0; k < count; k += 8) std::memcpy(d.grid + d.t + k, &eight, 8);
          d.t += count;
          d.s += 2;
        }
        continue;
      }
      std::size_t length = first & 0x3F;
      std::size_t offset;
      if (length == 0) {
        offset = ((first & 0xC0u) << 2 | d.bytes[d.s + 1]) + 1;
        length = d.bytes[d.s + 2] + 3u;
        d.s += 3;
      } else {
        length += 1;
        bool takesByte;
        offset = ShortCopyOffset(d, first, takesByte);
        d.s += takesByte ? 2 : 1;
      }
      if (offset > d.t) return BeforeTheStart(offset, d.t);
      CopyBack(d.grid + d.t, offset, length);
      d.t += length;
    }
  }
  return std::nullopt;
}

// The packets after the fast loop, each checked against the data and the grid, up to the end of
// either; data that ends within a packet ends the decoding there.
std::optional<std::string> CarefulGroups(Lz5Decoding& d) {
  while (d.t < d.n && d.s < d.size) {
    const unsigned control = d.bytes[d.s++];
    for (unsigned bit = 0; bit < 8 && d.t < d.n && d.s < d.size; ++bit) {
      const unsigned first = d.bytes[d.s];
      const std::size_t left = d.n - d.t;
      if ((control >> bit & 1) == 0) {
        std::size_t count = first >> 5;
        if (count == 0) {
          if (d.s + 1 >= d.size) return std::nullopt;
          count = d.bytes[d.s + 1] + 8u;
          d.s += 2;
        } else {
          d.s += 1;
        }
        std::memset(d.grid + d.t, static_cast<int>(first & 0x1F), std::min(count, left));
        d.t += std::min(count, left);
        continue;
      }
      std::size_t length = first & 0x3F;
      std::size_t offset;
      if (length == 0) {
        if (d.s + 2 >= d.size) return std::nullopt;
        offset = ((first & 0xC0u) << 2 | d.bytes[d.s + 1]) + 1;
        length = d.bytes[d.s + 2] + 3u;
        d.s += 3;
      } else {
        length += 1;
        if (d.shortCopies < 3 && d.s + 1 >= d.size) return std::nullopt;
        bool takesByte;
        offset = ShortCopyOffset(d, first, takesByte);
        d.s += takesByte ? 2 : 1;
      }
      if (offset > d.t) return BeforeTheStart(offset, d.t);
      length = std::min(length, left);
      for (std::size_t k = 0; k < length; ++k) d.grid[d.t + k] = d.grid[d.t + k - offset];
      d.t += length;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DecodeLz5(std::span<const std::uint8_t> data, std::int32_t width,
                                     std::int32_t height, DecodedSprite& out) {
  std::vector<std::uint8_t> cells;
  if (auto refusal = NewRunGrid(data.size(), width, height, cells)) return refusal;
  Lz5Decoding d{data.data(), data.size(), cells.data(), cells.size()};
  if (auto refusal = FastGroups(d)) return refusal;
  if (auto refusal = CarefulGroups(d)) return refusal;
  // The cells not reached, and what the fast loop's last stores left past the end, are 0.
  std::memset(d.grid + d.t, 0, d.n - d.t);
  out = {width, height, false, std::move(cells)};
  return std::nullopt;
}

namespace {

// The longest and farthest packets of each kind.
constexpr std::size_t kLongestShortRun = 7;
constexpr std::size_t kLongestRun = 263;
constexpr std::size_t kLongestShortCopy = 64;
constexpr std::size_t kFarthestShortCopy = 256;
constexpr std::size_t kLongestCopy = 258;
constexpr std::size_t kFarthestCopy = 1024;

// What each kind of packet costs, in eighths of a byte: its bytes and its bit of a control byte.
// A short copy takes an offset byte in three of four, 6 eighths on average.
constexpr int kShortRunCost = 9;
constexpr int kLongRunCost = 17;
constexpr int kShortCopyCost = 15;
constexpr int kLongCopyCost = 25;
// What a pixel is worth against those costs when packets are compared: a packet covering more
// pixels for the same bytes leaves fewer for the packets after it.
constexpr int kPixelWorth = 4;

enum class Packet : std::uint8_t { ShortRun, LongRun, ShortCopy, LongCopy };

// Which of eight pixels loaded at once is the first where two loads differ: the lowest byte of a
// little-endian load holds the first pixel, the highest of a big-endian one.
std::size_t FirstDifference(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t differ = a ^ b;
  const int bit = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                             : std::countl_zero(differ);
  return static_cast<std::size_t>(bit / 8);
}

struct Choice {
  Packet packet = Packet::ShortRun;
  std::size_t length = 1;
  std::size_t offset = 0;
  int score = kPixelWorth - kShortRunCost;
};

int Score(std::size_t length, int cost) {
  return static_cast<int>(length) * kPixelWorth - cost;
}

// Looks for packets: the stretch of one index at a position, and copies from the positions that
// began with the same three pixels most recently (three indices below 32 make a key of 15 bits),
// and from the offsets of the last two copies.
class PacketFinder {
 public:
  explicit PacketFinder(std::span<const std::uint8_t> px)
      : px_(px), previous_(new std::uint32_t[px.size()]) {}

  // The best packet at i, by score.
  Choice Best(std::size_t i) {
    Choice best;
    const std::size_t n = px_.size();
    const std::size_t run = Run(i);
    if (run > 1) {
      best = run <= kLongestShortRun ? Choice{Packet::ShortRun, run, 0, Score(run, kShortRunCost)}
                                     : Choice{Packet::LongRun, run, 0, Score(run, kLongRunCost)};
    }
    if (i + 2 > n) return best;
    const std::size_t most = std::min(kLongestCopy, n - i);
    auto consider = [&](std::size_t offset) {
      if (offset == 0 || offset > i || offset > kFarthestCopy) return;
      const std::size_t length = MatchLength(i - offset, i, most);
      if (length < 2) return;
      if (offset <= kFarthestShortCopy) {
        const std::size_t shortLength = std::min(length, kLongestShortCopy);
        const int score = Score(shortLength, kShortCopyCost);
        if (score > best.score) best = {Packet::ShortCopy, shortLength, offset, score};
      }
      if (length >= 3) {
        const int score = Score(length, kLongCopyCost);
        if (score > best.score) best = {Packet::LongCopy, length, offset, score};
      }
    };
    consider(lastOffsets_[0]);
    consider(lastOffsets_[1]);
    if (i + 3 <= n) {
      int tries = kTries;
      for (std::uint32_t c = head_[Key(i)]; c != 0 && tries-- > 0; c = previous_[c - 1]) {
        const std::size_t offset = i - (c - 1);
        if (offset > kFarthestCopy || best.length >= kLongestShortCopy) break;
        if (offset != lastOffsets_[0] && offset != lastOffsets_[1]) consider(offset);
      }
    }
    return best;
  }

  // Positions from..to - 1 as places to copy from.
  void Add(std::size_t from, std::size_t to) {
    to = std::min(to, px_.size() >= 2 ? px_.size() - 2 : 0);
    for (std::size_t i = from; i < to; ++i) {
      const std::uint32_t key = Key(i);
      previous_[i] = head_[key];
      head_[key] = static_cast<std::uint32_t>(i + 1);
    }
  }

  // Positions from..to - 1, all of one index, as places to copy from: each but the last two,
  // which begin with what follows, begins with three of it and follows the one before.
  void AddRun(std::size_t from, std::size_t to) {
    const std::size_t same = to >= from + 2 ? to - 2 : from;
    if (same > from) {
      Add(from, from + 1);
      for (std::size_t m = from + 1; m < same; ++m) previous_[m] = static_cast<std::uint32_t>(m);
      head_[Key(from)] = static_cast<std::uint32_t>(same);
    }
    Add(std::max(from, same), to);
  }

  void Copied(std::size_t offset) {
    if (offset == lastOffsets_[0]) return;
    lastOffsets_[1] = lastOffsets_[0];
    lastOffsets_[0] = offset;
  }

 private:
  static constexpr int kTries = 16;

  std::size_t Run(std::size_t i) const {
    const std::size_t most = std::min(kLongestRun, px_.size() - i);
    const std::uint64_t eight = px_[i] * 0x0101010101010101u;
    std::size_t length = 1;
    while (length + 8 <= most) {
      std::uint64_t next;
      std::memcpy(&next, px_.data() + i + length, 8);
      if (next != eight) return length + FirstDifference(next, eight);
      length += 8;
    }
    while (length < most && px_[i + length] == px_[i]) ++length;
    return length;
  }
  std::uint32_t Key(std::size_t i) const {
    return static_cast<std::uint32_t>(px_[i]) << 10 | static_cast<std::uint32_t>(px_[i + 1]) << 5 |
           px_[i + 2];
  }
  // Compared eight pixels at a time.
  std::size_t MatchLength(std::size_t from, std::size_t to, std::size_t most) const {
    std::size_t length = 0;
    while (length + 8 <= most) {
      std::uint64_t a, b;
      std::memcpy(&a, px_.data() + from + length, 8);
      std::memcpy(&b, px_.data() + to + length, 8);
      if (a != b) return length + FirstDifference(a, b);
      length += 8;
    }
    while (length < most && px_[from + length] == px_[to + length]) ++length;
    return length;
  }

  std::span<const std::uint8_t> px_;
  // For each key, the positions + 1 that began with it most recently, newest first; 0: none.
  std::vector<std::uint32_t> head_ = std::vector<std::uint32_t>(1 << 15, 0);
  std::unique_ptr<std::uint32_t[]> previous_;  // written before it is read
  std::array<std::size_t, 2> lastOffsets_{};
};

// Writes packets after the length field, each with its bit in the control byte of its group of
// eight. The offset of every fourth short copy is spread over the top bits of the four.
class PacketWriter {
 public:
  explicit PacketWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void Add(const Choice& choice, std::uint8_t colour) {
    const bool copy = choice.packet == Packet::ShortCopy || choice.packet == Packet::LongCopy;
    if (inGroup_ == 8) {
      control_ = out_.size();
      out_.push_back(0);
      inGroup_ = 0;
    }
    if (copy) out_[control_] = static_cast<std::uint8_t>(out_[control_] | 1u << inGroup_);
    ++inGroup_;
    const std::size_t length = choice.length;
    const auto far = static_cast<unsigned>(choice.offset - 1);
    switch (choice.packet) {
      case Packet::ShortRun:
        out_.push_back(static_cast<std::uint8_t>(length << 5 | colour));
        break;
      case Packet::LongRun:
        out_.push_back(colour);
        out_.push_back(static_cast<std::uint8_t>(length - 8));
        break;
      case Packet::LongCopy:
        out_.push_back(static_cast<std::uint8_t>(far >> 8 << 6));
        out_.push_back(static_cast<std::uint8_t>(far & 0xFF));
        out_.push_back(static_cast<std::uint8_t>(length - 3));
        break;
      case Packet::ShortCopy:
        if (shortCopies_ < 3) {
          firsts_[shortCopies_++] = out_.size();
          out_.push_back(static_cast<std::uint8_t>(length - 1));
          out_.push_back(static_cast<std::uint8_t>(far));
          break;
        }
        for (std::size_t k = 0; k < 3; ++k) {
          const unsigned pair = far >> (6 - 2 * k) & 3;
          out_[firsts_[k]] = static_cast<std::uint8_t>(out_[firsts_[k]] | pair << 6);
        }
        out_.push_back(static_cast<std::uint8_t>((far & 3) << 6 | (length - 1)));
        shortCopies_ = 0;
        break;
    }
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t control_ = 0;
  unsigned inGroup_ = 8;
  std::size_t shortCopies_ = 0;  // of the current four
  std::array<std::size_t, 3> firsts_{};
};

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeLz5(std::span<const std::uint8_t> cells) {
  const std::size_t n = cells.size();
  std::uint8_t bits = 0;  // of every index, so that the check takes whole vectors
  for (std::uint8_t index : cells) bits |= index;
  if (bits >= 32) return std::nullopt;
  std::vector<std::uint8_t> out(4);
  WriteU32(out, 0, static_cast<std::uint32_t>(n));
  PacketWriter writer(out);
  PacketFinder finder(cells);
  // Greedy: at each position the packet of the best score.
  for (std::size_t i = 0; i < n;) {
    const Choice here = finder.Best(i);
    if (here.packet == Packet::LongRun) {
      finder.AddRun(i, i + here.length);
    } else {
      finder.Add(i, i + here.length);
    }
    writer.Add(here, cells[i]);
    if (here.packet == Packet::ShortCopy || here.packet == Packet::LongCopy) {
      finder.Copied(here.offset);
    }
    i += here.length;
  }
  return out;
}

}  // namespace tessaly
