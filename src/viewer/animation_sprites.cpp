/*
 * Finds the sprite a frame names among the rows and prepares it for drawing. RowOf looks the group
 * and item up in a map that FindRows builds, and rebuilds the map when the row found no longer
 * says the same. Sprite decodes the row's picture, or takes it from kept_ while the texts it came
 * from are unchanged, and adds the axis.
 */
#include "viewer/animation_sprites.h"

#include <charconv>

#include "viewer/viewer_inputs.h"

namespace tessaly::viewer {
namespace {

// Pictures kept at most; beyond, the kept ones are let go and decoded again when next drawn.
constexpr std::size_t kMostKept = 256;

std::int64_t Key(std::int32_t group, std::int32_t item) {
  // The item goes through an unsigned type so that a negative one does not spread into the group's
  // half: group 1, item -1 gives 0x00000001FFFFFFFF.
  return (std::int64_t{group} << 32) | static_cast<std::uint32_t>(item);
}

}  // namespace

std::optional<std::int32_t> RowNumber(const SpriteList& rows, int row, Column column) {
  const std::string text = rows.Text(row, column);
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // The whole text must be a number: "12a" and an empty text both give nothing.
  if (error != std::errc() || at != end) return std::nullopt;
  return value;
}

void AnimationSprites::Reset() {
  found_ = false;
  rowOf_.clear();
  kept_.clear();
}

void AnimationSprites::FindRows(const SpriteList& rows) {
  rowOf_.clear();
  for (int row = 0; row < rows.RowCount(); ++row) {
    const std::optional<std::int32_t> group = RowNumber(rows, row, Column::GroupNo);
    const std::optional<std::int32_t> item = RowNumber(rows, row, Column::ItemNo);
    // try_emplace leaves an existing entry alone, so the first of several rows with the same group
    // and item wins.
    if (group && item) rowOf_.try_emplace(Key(*group, *item), row);
  }
  generation_ = rows.Generation();
  found_ = true;
}

int AnimationSprites::RowOf(const SpriteList& rows, std::int32_t group, std::int32_t item) {
  if (!found_ || generation_ != rows.Generation()) FindRows(rows);
  auto found = rowOf_.find(Key(group, item));
  if (found == rowOf_.end()) return -1;
  const int row = found->second;
  // A row whose group or item was edited since: look again.
  if (row >= rows.RowCount() || RowNumber(rows, row, Column::GroupNo) != group ||
      RowNumber(rows, row, Column::ItemNo) != item) {
    FindRows(rows);
    found = rowOf_.find(Key(group, item));
    return found == rowOf_.end() ? -1 : found->second;
  }
  return row;
}

std::optional<FrameSprite> AnimationSprites::Sprite(const SffArchive& archive,
                                                    const SpriteList& rows, int row,
                                                    std::string& why) {
  const std::string source = rows.Text(row, Column::PPos) + "\n" + rows.Text(row, Column::PcxPath) +
                             "\n" + rows.Text(row, Column::PcxName);
  auto kept = kept_.find(row);
  if (kept == kept_.end() || kept->second.source != source) {
    if (kept_.size() >= kMostKept) kept_.clear();
    Kept fresh;
    fresh.source = source;
    // A refusal is kept like a picture, so a row that cannot be decoded is not tried again at each
    // drawing.
    fresh.refusal = PictureOfRow(archive, rows, row, fresh.picture);
    if (!fresh.refusal && !fresh.picture.rgba) PalletSet(fresh.picture.palette, fresh.colors);
    kept = kept_.insert_or_assign(row, std::move(fresh)).first;
  }
  const Kept& k = kept->second;
  if (k.refusal) {
    why = *k.refusal;
    return std::nullopt;
  }
  FrameSprite sprite;
  sprite.width = k.picture.width;
  sprite.height = k.picture.height;
  sprite.rgba = k.picture.rgba;
  sprite.cells = k.picture.cells;
  // Points into the kept entry: use the sprite before the next call of Sprite or Reset, which may
  // replace or drop that entry.
  sprite.colors = &k.colors;
  // Read as the viewer reads its axis boxes, which write these texts.
  sprite.axisX = AxisValue(rows.Text(row, Column::AxisX));
  sprite.axisY = AxisValue(rows.Text(row, Column::AxisY));
  return sprite;
}

}  // namespace tessaly::viewer
