#include "archive/duplicate_sprites.h"

#include <map>
#include <utility>

namespace tessaly::mdlMain {

std::vector<SharedNumbers> DuplicateSprites(const SpriteList& rows) {
  // The texts are the numbers as the loader and the viewer write them: decimal, no padding.
  std::map<std::pair<std::string, std::string>, std::size_t> first_seen;
  std::vector<SharedNumbers> all;
  for (int r = 0; r < rows.RowCount(); ++r) {
    if (rows.NamesNoImage(r)) continue;  // never built, so never found by its numbers
    std::pair<std::string, std::string> numbers{rows.Text(r, Column::GroupNo),
                                                rows.Text(r, Column::ItemNo)};
    auto [at, added] = first_seen.try_emplace(numbers, all.size());
    if (added) all.push_back({numbers.first, numbers.second, 0});
    ++all[at->second].rows;
  }
  std::vector<SharedNumbers> shared;
  for (SharedNumbers& numbers : all) {
    if (numbers.rows > 1) shared.push_back(std::move(numbers));
  }
  return shared;
}

}  // namespace tessaly::mdlMain
