/*
 * Turns what the archive code finds into messages of the command line. A refusal goes through
 * Context::Fail and hands the exit code back to the caller, while a warning goes through
 * Context::Warn and lets the run go on. The refusal needs its list of rows from the caller; the
 * warning searches the rows itself. Nothing is kept between calls.
 */
#include "cli/build_checks.h"

#include "archive/duplicate_sprites.h"

namespace tessaly::cli {
namespace {

// The most sprites named when a build is refused for them, as the window names them.
constexpr std::size_t kSpritesNamed = 10;

}  // namespace

int RefuseSpritesWithoutPcx(const Context& c, const Opened& opened,
                            const std::vector<mdlMain::RowNotPcx>& left, int code) {
  if (left.empty()) return kOk;
  c.Fail(code, opened.path +
                   ": RGB, RGBA and RLE5 sprites cannot be PCX files, so it cannot be built "
                   "as version 1 (build --sff-version 2 keeps them as they are):");
  for (std::size_t i = 0; i < left.size() && i < kSpritesNamed; ++i) {
    c.err << "  " << opened.rows.Text(left[i].row, Column::PcxName) << ": " << left[i].reason
          << "\n";
  }
  // With 12 sprites left, ten are named and this line reads (+2); with exactly ten it is left out.
  if (left.size() > kSpritesNamed) c.err << "  (+" << left.size() - kSpritesNamed << ")\n";
  return code;
}

void WarnOfSharedNumbers(const Context& c, const Opened& opened) {
  const std::vector<mdlMain::SharedNumbers> shared = mdlMain::DuplicateSprites(opened.rows);
  if (shared.empty() || c.options.quiet) return;
  c.Warn(opened.path +
         ": more than one sprite has these group and item numbers, and the engine shows only "
         "the first of each:");
  for (const mdlMain::SharedNumbers& numbers : shared) {
    c.err << "  " << numbers.group << ", " << numbers.item << "\n";
  }
}

mdlMain::BatchTexts EchoTexts(const Context& c) {
  using mdlGlobal::Msg;
  const mdlGlobal::MessageCatalog& catalog = c.env.catalog;
  return {catalog.Text(Msg::MSG_055_001), catalog.Text(Msg::MSG_055_002),
          catalog.Text(Msg::MSG_055_003)};
}

}  // namespace tessaly::cli
