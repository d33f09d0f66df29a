// The rows of the sprite list: ten texts per sprite, in list order, and the selected row.
//
// The rows, not the sprite table, carry the user's edits, and every output (export, the
// parameter file) is written from them. The window's list is a view over this model.
//
// A row as loaded keeps its values as numbers and makes its texts when asked (sprite_rows.h has
// the formats); only a text the user changed is kept as text, exactly as given. So a file of
// millions of sprites costs a few dozen bytes a row.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The list's columns. Column n (n >= 1) is the row's sub-item n; SortNo is the row's own text.
enum class Column : int {
  SortNo = 0,  // position in sort-key order as loaded, zero-padded
  GroupNo,
  ItemNo,
  PalType,  // "0" or "1"
  SortKey,
  PPos,  // index of the sprite in SpriteTable, 0-based
  PcxName,
  AxisX,
  AxisY,
  PcxPath,  // folder of a replacement PCX file, ending with the separator, or empty
};
inline constexpr int kColumnCount = 10;

// The palette at the end of the image that a row exports from the SFF file.
enum class ImagePalette : std::uint8_t {
  Appended,  // its data has none: the export appends SharedPalette (palette flag 1)
  Shared,    // its data is the one SharedPalette was taken from, which it still ends with
  Own,       // its data ends with a palette of its own (palette flag 0)
};

// The values a row's texts are made from as loaded.
struct LoadedRow {
  std::int32_t SortPosition = 0;  // 1-based place in sort-key order
  std::int32_t GroupNo = 0;
  std::int32_t ItemNo = 0;
  std::int32_t AxisX = 0;
  std::int32_t AxisY = 0;
  std::int32_t PPos = 0;
  std::int32_t NameGroupNo = 0;  // group and item in the PCX name: a linked sprite's target's
  std::int32_t NameItemNo = 0;
  // Above 1: the PCX name ends with "_" and this number, since an image before it in list order
  // has the same group and item.
  std::int32_t NameNumber = 1;
  std::uint8_t PalType = 0;
  std::uint8_t SortNoWidth = 0;  // digits of SortNo
  bool Named = false;            // false: the PCX name is empty (a subfile never reached)
  ImagePalette Palette = ImagePalette::Appended;
};

class SpriteRow {
 public:
  explicit SpriteRow(const LoadedRow& loaded) : loaded_(loaded) {}
  // A row of the given texts, each kept as it stands.
  explicit SpriteRow(const std::array<std::string, kColumnCount>& texts);
  SpriteRow(const SpriteRow& other);
  SpriteRow& operator=(const SpriteRow& other);
  SpriteRow(SpriteRow&&) noexcept = default;
  SpriteRow& operator=(SpriteRow&&) noexcept = default;
  ~SpriteRow() = default;

  // pcxBase is the SFF file's base name that the loaded PCX name starts with.
  std::string Text(Column column, std::string_view pcxBase) const;
  void SetText(Column column, std::string text, std::string_view pcxBase);
  ImagePalette Palette() const { return loaded_.Palette; }

 private:
  struct Edits {
    std::array<std::string, kColumnCount> texts;
    std::uint16_t columns = 0;  // bit n: column n holds an edited text
  };
  bool Edited(Column column) const;
  std::string LoadedText(Column column, std::string_view pcxBase) const;

  LoadedRow loaded_;
  std::unique_ptr<Edits> edits_;  // none until a text differs from the loaded one
};

class SpriteList {
 public:
  int RowCount() const { return static_cast<int>(rows_.size()); }
  std::string Text(int index, Column column) const { return At(index).Text(column, pcxBase_); }
  std::array<std::string, kColumnCount> Texts(int index) const;
  void SetText(int index, Column column, std::string text) {
    rows_.at(static_cast<std::size_t>(index)).SetText(column, std::move(text), pcxBase_);
  }
  // Whether the row names no image at all, neither a PCX name nor a replacement file: the row of
  // a subfile the chain never reached. There is nothing to export or build from it.
  bool NamesNoImage(int index) const {
    return Text(index, Column::PcxName).empty() && Text(index, Column::PcxPath).empty();
  }
  // The palette that the row's image from the SFF file ends with; nothing for a row that takes
  // its image from a replacement PCX file. Edits of PalType do not change it.
  std::optional<ImagePalette> ExportedPalette(int index) const {
    if (!Text(index, Column::PcxPath).empty()) return std::nullopt;
    return At(index).Palette();
  }

  // Replaces every row; nothing is selected afterwards. pcxBase is what the rows' loaded PCX
  // names start with.
  void Replace(std::vector<SpriteRow> rows, std::string pcxBase = {}) {
    rows_ = std::move(rows);
    pcxBase_ = std::move(pcxBase);
    selected_ = -1;
    ++generation_;
  }
  void Clear() { Replace({}); }
  // Puts row in at index (0 to RowCount()), the rows from there on moving down one; the
  // selection is cleared.
  void InsertRow(int index, SpriteRow row) {
    rows_.insert(rows_.begin() + index, std::move(row));
    selected_ = -1;
    ++generation_;
  }
  // Removes count rows from index on; the selection is cleared.
  void RemoveRows(int index, int count) {
    rows_.erase(rows_.begin() + index, rows_.begin() + index + count);
    selected_ = -1;
    ++generation_;
  }
  // Removes one row; the selection is cleared (the caller chooses the next row).
  void RemoveRow(int index) {
    rows_.erase(rows_.begin() + index);
    selected_ = -1;
    ++generation_;
  }

  // The selected row's 0-based index, or -1 when none is selected.
  int Selected() const { return selected_; }
  void Select(int index) { selected_ = index; }

  // Changes whenever rows are added or removed (not when a text changes), so that a long walk
  // over the rows that lets the event loop run can tell that the rows it counted are gone.
  std::uint64_t Generation() const { return generation_; }

 private:
  const SpriteRow& At(int index) const { return rows_.at(static_cast<std::size_t>(index)); }

  std::vector<SpriteRow> rows_;
  std::string pcxBase_;
  int selected_ = -1;
  std::uint64_t generation_ = 0;
};

}  // namespace tessaly
