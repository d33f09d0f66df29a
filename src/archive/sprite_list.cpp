/*
 * Builds a row's texts on demand from its loaded values and stores only those that differ. Edits
 * holds the replaced texts and a mask with one bit per column; Text checks the bit and otherwise
 * falls back to LoadedText. SetText compares with LoadedText as well, so the caller has to pass
 * the current PCX base name when writing as well as when reading.
 */
#include "archive/sprite_list.h"

#include "archive/sprite_rows.h"

namespace tessaly {
namespace {

// The column's value is both its bit position and its index in texts: value 3 has mask 8.
constexpr std::uint16_t Bit(Column column) {
  return static_cast<std::uint16_t>(1u << static_cast<int>(column));
}

}  // namespace

SpriteRow::SpriteRow(const std::array<std::string, kColumnCount>& texts)
    : loaded_(), edits_(std::make_unique<Edits>()) {
  edits_->texts = texts;
  // Marks every column as edited, so that Text does not fall back to the empty loaded_ values; for
  // 3 columns the mask would be 7.
  edits_->columns = static_cast<std::uint16_t>((1u << kColumnCount) - 1);
}

// Copies the edits themselves, so changing one row leaves its copy alone; a row without edits
// stays without an allocation.
SpriteRow::SpriteRow(const SpriteRow& other)
    : loaded_(other.loaded_),
      edits_(other.edits_ ? std::make_unique<Edits>(*other.edits_) : nullptr) {}

SpriteRow& SpriteRow::operator=(const SpriteRow& other) {
  // The copy is finished before this row changes, so a failed allocation leaves it intact. The
  // temporary must reach a move assignment, or this line would call itself without end.
  if (this != &other) *this = SpriteRow(other);
  return *this;
}

bool SpriteRow::Edited(Column column) const {
  return edits_ != nullptr && (edits_->columns & Bit(column)) != 0;
}

std::string SpriteRow::Text(Column column, std::string_view pcxBase) const {
  if (Edited(column)) return edits_->texts[static_cast<int>(column)];
  return LoadedText(column, pcxBase);
}

void SpriteRow::SetText(Column column, std::string text, std::string_view pcxBase) {
  // A text equal to the loaded one needs no room: the viewer writes its fields back on every
  // selection, and that must not make every row it passes grow.
  if (text == LoadedText(column, pcxBase)) {
    if (!Edited(column)) return;
    edits_->columns &= static_cast<std::uint16_t>(~Bit(column));
    edits_->texts[static_cast<int>(column)] = std::string();
    // Once the last edit is gone, the row gives its block back and is as small as when loaded.
    if (edits_->columns == 0) edits_.reset();
    return;
  }
  if (edits_ == nullptr) edits_ = std::make_unique<Edits>();
  edits_->columns |= Bit(column);
  edits_->texts[static_cast<int>(column)] = std::move(text);
}

std::string SpriteRow::LoadedText(Column column, std::string_view pcxBase) const {
  switch (column) {
    case Column::SortNo:
      return mdlMain::SortNoOf(loaded_.SortPosition, loaded_.SortNoWidth);
    case Column::GroupNo:
      return std::to_string(loaded_.GroupNo);
    case Column::ItemNo:
      return std::to_string(loaded_.ItemNo);
    case Column::PalType:
      return std::to_string(loaded_.PalType);
    case Column::SortKey:
      return mdlMain::SortKeyOf(loaded_.PalType, loaded_.GroupNo, loaded_.ItemNo);
    case Column::PPos:
      return std::to_string(loaded_.PPos);
    case Column::PcxName:
      if (!loaded_.Named) return {};
      return mdlMain::PcxNameOf(pcxBase, loaded_.NameGroupNo, loaded_.NameItemNo,
                                loaded_.NameNumber);
    case Column::AxisX:
      return std::to_string(loaded_.AxisX);
    case Column::AxisY:
      return std::to_string(loaded_.AxisY);
    case Column::PcxPath:
      // No path is loaded, so only an edit can supply one, and setting an empty text removes that
      // edit.
      return {};
  }
  return {};
}

std::array<std::string, kColumnCount> SpriteList::Texts(int index) const {
  std::array<std::string, kColumnCount> texts;
  for (int c = 0; c < kColumnCount; ++c) texts[c] = Text(index, static_cast<Column>(c));
  return texts;
}

}  // namespace tessaly
