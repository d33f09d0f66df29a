#include "sprmaker/sff_maker.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <limits>
#include <new>
#include <numeric>
#include <set>

#include "archive/little_endian.h"
#include "archive/sff_archive.h"
#include "archive/sff_identification.h"

namespace tessaly::sprmaker {
namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kSubfileHeaderSize = 32;
constexpr std::uint64_t kLongestFile = std::numeric_limits<std::int32_t>::max();
// Small subfiles are gathered into writes of about this size.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

// The subfile whose data a reader takes the shared palette from: the one just before the first
// change from flag 0 to flag 1, or else the first.
std::size_t PaletteOwnerOf(const std::vector<SpriteEntry>& sprites) {
  for (std::size_t i = 1; i < sprites.size(); ++i) {
    if (sprites[i - 1].own_palette && !sprites[i].own_palette) return i - 1;
  }
  return 0;
}

// For each sprite the subfile it links to, or itself when it stores data of its own.
std::vector<std::uint32_t> Links(const std::vector<SpriteEntry>& sprites) {
  const std::size_t n = sprites.size();
  // A linked owner would store no palette for the reader to take.
  const std::size_t owner = PaletteOwnerOf(sprites);
  // The first naming of each file, found by sorting the sprites by file: four bytes a sprite,
  // where a map of the names would cost tens.
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return sprites[a].pcx < sprites[b].pcx;
  });
  std::vector<std::uint32_t> links(n, 0);
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t i = order[k];
    const std::uint32_t first =
        k > 0 && sprites[order[k - 1]].pcx == sprites[i].pcx ? links[order[k - 1]] : i;
    links[i] = first;  // for now the first naming; the sprites after it in order see it
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t first = links[i];
    const bool can_link = first != i && i != owner && first <= 0xFFFF &&
                          !(sprites[i].own_palette && !sprites[first].own_palette);
    links[i] = can_link ? first : i;
  }
  return links;
}

std::string Describe(const SpriteEntry& sprite, std::size_t number, std::uint32_t link) {
  std::string text = "sprite " + std::to_string(number) + ": " + std::string(sprite.pcx) +
                     ", group " + std::to_string(sprite.group) + ", item " +
                     std::to_string(sprite.item) + ", axis " + std::to_string(sprite.axis_x) + "," +
                     std::to_string(sprite.axis_y) + ", ";
  if (link != number) text += "linked to sprite " + std::to_string(link) + ", ";
  return text + (sprite.own_palette ? "own palette" : "shared palette");
}

std::array<std::uint8_t, kHeaderSize> Header(const std::vector<SpriteEntry>& sprites,
                                             const mdlMain::SffHeaderStart& headerStart) {
  std::array<std::uint8_t, kHeaderSize> header{};
  std::copy(headerStart.begin(), headerStart.end(), header.begin());
  std::bitset<65536> groups;
  for (const SpriteEntry& sprite : sprites) groups.set(sprite.group);
  WriteU32(header, 16, static_cast<std::uint32_t>(groups.count()));
  WriteU32(header, 20, static_cast<std::uint32_t>(sprites.size()));
  WriteU32(header, 24, kHeaderSize);
  WriteU32(header, 28, kSubfileHeaderSize);
  header[32] = 1;
  return header;
}

// The bytes on their way to write, gathered into large writes; stops taking them at the first
// failure.
class Output {
 public:
  explicit Output(const WriteBytes& write) : write_(write) {}

  bool Failed() const { return failure_.has_value(); }
  const std::optional<std::string>& Failure() const { return failure_; }

  void Put(std::span<const std::uint8_t> bytes) {
    if (!write_ || failure_) return;
    if (pending_.size() + bytes.size() > kWriteChunk) {
      Flush();
      // A large image goes out as it is rather than through a copy.
      if (bytes.size() > kWriteChunk) {
        Send(bytes);
        return;
      }
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  }

  void Flush() {
    Send(pending_);
    pending_.clear();
  }

 private:
  void Send(std::span<const std::uint8_t> bytes) {
    if (!failure_ && !bytes.empty()) failure_ = write_(bytes);
  }

  const WriteBytes& write_;
  std::vector<std::uint8_t> pending_;
  std::optional<std::string> failure_;
};

}  // namespace

const mdlMain::SffHeaderStart kOwnHeaderStart = [] {
  mdlMain::SffHeaderStart start{};
  std::copy(kOwnSffIdentification.begin(), kOwnSffIdentification.end(), start.begin());
  std::copy(kSffVersion101.begin(), kSffVersion101.end(), start.begin() + kSffIdentificationSize);
  return start;
}();

namespace {

MadeSff LayOut(const std::vector<SpriteEntry>& sprites, const mdlMain::SffHeaderStart& headerStart,
               const ReadImage& read, const WriteBytes& write,
               const std::function<void(const std::string&)>& log, std::size_t& at_sprite) {
  MadeSff made;
  const std::vector<std::uint32_t> links = Links(sprites);
  // The files that could not be taken, so that a copy of one does not report it again.
  std::set<std::string_view> refused;
  Output out(write);
  out.Put(Header(sprites, headerStart));
  std::uint64_t at = kHeaderSize;
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    at_sprite = i;
    const SpriteEntry& sprite = sprites[i];
    std::vector<std::uint8_t> image;
    const bool linked = links[i] != i;
    if (!linked) {
      if (refused.contains(sprite.pcx)) continue;
      auto taken = read(std::string(sprite.pcx));
      if (auto* problem = std::get_if<PcxProblem>(&taken)) {
        made.errors.push_back("line " + std::to_string(sprite.line) + ": " + problem->reason);
        refused.insert(sprite.pcx);
        continue;
      }
      image = std::get<std::vector<std::uint8_t>>(std::move(taken));
      if (!sprite.own_palette) image.resize(image.size() - kPaletteSize);
    }
    const std::uint64_t next = at + kSubfileHeaderSize + image.size();
    if (next <= kLongestFile && made.errors.empty() && !out.Failed()) {
      std::array<std::uint8_t, kSubfileHeaderSize> header{};
      WriteU32(header, 0, static_cast<std::uint32_t>(next));
      WriteU32(header, 4, static_cast<std::uint32_t>(image.size()));
      WriteU16(header, 8, static_cast<std::uint16_t>(sprite.axis_x));
      WriteU16(header, 10, static_cast<std::uint16_t>(sprite.axis_y));
      WriteU16(header, 12, sprite.group);
      WriteU16(header, 14, sprite.item);
      WriteU16(header, 16, static_cast<std::uint16_t>(linked ? links[i] : 0));
      header[18] = sprite.own_palette ? 0 : 1;
      out.Put(header);
      out.Put(image);
      if (write && log) log(Describe(sprite, i, links[i]));
    }
    at = next;
  }
  at_sprite = sprites.size();
  out.Flush();
  if (out.Failure()) made.errors.push_back(*out.Failure());
  if (made.errors.empty() && at > kLongestFile) {
    made.errors.push_back("the SFF file would be " + std::to_string(at) +
                          " bytes long, more than its 32-bit offsets can address");
  }
  made.length = at;
  return made;
}

}  // namespace

MadeSff MakeSff(const std::vector<SpriteEntry>& sprites, const mdlMain::SffHeaderStart& headerStart,
                const ReadImage& read, const WriteBytes& write,
                const std::function<void(const std::string&)>& log) {
  std::size_t at_sprite = sprites.size();  // none yet, or none any more
  try {
    return LayOut(sprites, headerStart, read, write, log, at_sprite);
  } catch (const std::bad_alloc&) {
    // What was laid out is given up with the memory it held; one line says where it ran out.
    MadeSff made;
    made.errors.push_back("not enough memory to lay out the SFF file" +
                          (at_sprite < sprites.size() ? ", at the PCX file of line " +
                                                            std::to_string(sprites[at_sprite].line)
                                                      : std::string()));
    return made;
  }
}

}  // namespace tessaly::sprmaker
