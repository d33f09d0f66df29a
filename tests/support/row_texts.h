// Every row's texts of a sprite list at once, so that a test compares a whole list in one
// assertion.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "archive/sprite_list.h"

namespace tessaly::testing {

inline std::vector<std::array<std::string, kColumnCount>> RowTexts(const SpriteList& rows) {
  std::vector<std::array<std::string, kColumnCount>> texts;
  for (int i = 0; i < rows.RowCount(); ++i) texts.push_back(rows.Texts(i));
  return texts;
}

}  // namespace tessaly::testing
