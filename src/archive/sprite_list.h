// The rows of the sprite list: ten texts per sprite, in list order, and the selected row.
//
// The rows, not the sprite table, carry the user's edits, and every output (export, the
// parameter file) is written from them. The window's list is a view over this model.
#pragma once

#include <array>
#include <cstdint>
#include <string>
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

struct SpriteRow {
  std::array<std::string, kColumnCount> texts;

  const std::string& operator[](Column c) const { return texts[static_cast<int>(c)]; }
  std::string& operator[](Column c) { return texts[static_cast<int>(c)]; }
};

class SpriteList {
 public:
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const SpriteRow& Row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
  const std::string& Text(int index, Column column) const { return Row(index)[column]; }
  void SetText(int index, Column column, std::string text) {
    rows_.at(static_cast<std::size_t>(index))[column] = std::move(text);
  }

  // Replaces every row; nothing is selected afterwards.
  void Replace(std::vector<SpriteRow> rows) {
    rows_ = std::move(rows);
    selected_ = -1;
    ++generation_;
  }
  void Clear() { Replace({}); }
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
  std::vector<SpriteRow> rows_;
  int selected_ = -1;
  std::uint64_t generation_ = 0;
};

}  // namespace tessaly
