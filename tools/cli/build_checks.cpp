#include "cli/build_checks.h"

#include "archive/duplicate_sprites.h"

namespace tessaly::cli {
namespace {

using mdlGlobal::Msg;

// The most sprites named when a build is refused for them, as the window names them.
constexpr std::size_t kSpritesNamed = 10;

}  // namespace

bool RefusedForSpritesWithoutPcx(const Context& c, const Opened& opened,
                                 const std::vector<mdlMain::RowNotPcx>& left) {
  if (left.empty()) return false;
  c.Error(opened.path +
          ": RGB, RGBA and RLE5 sprites cannot be PCX files, so no SFF file can be "
          "built from it:");
  for (std::size_t i = 0; i < left.size() && i < kSpritesNamed; ++i) {
    c.err << "  " << opened.rows.Text(left[i].row, Column::PcxName) << ": " << left[i].reason
          << "\n";
  }
  if (left.size() > kSpritesNamed) c.err << "  (+" << left.size() - kSpritesNamed << ")\n";
  return true;
}

void WarnOfSharedNumbers(const Context& c, const SpriteList& rows) {
  const std::vector<mdlMain::SharedNumbers> shared = mdlMain::DuplicateSprites(rows);
  if (shared.empty()) return;
  c.err << c.env.catalog.Text(Msg::MSG_018_001) << "\n";
  for (const mdlMain::SharedNumbers& numbers : shared) {
    c.err << "  " << numbers.group << ", " << numbers.item << "\n";
  }
}

}  // namespace tessaly::cli
