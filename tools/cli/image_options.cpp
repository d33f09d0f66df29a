/*
 * Changes the rows of an opened archive from an image folder and a table of axes, in that order,
 * before the caller writes anything. Both steps work on the same Opened in memory and report
 * through the Context; the first code other than kOk ends the work and is handed back to the
 * caller.
 */
#include "cli/image_options.h"

#include <variant>
#include <vector>

#include "archive/axes_table.h"
#include "archive/replaced_images.h"
#include "platform/file_io.h"

namespace tessaly::cli {
namespace {

// The longest table of axes read: far more lines than an archive has sprites.
constexpr std::uint64_t kLargestAxesTable = 16 * platform::kMiB;

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

int TakeImages(const Context& c, Opened& opened, const std::string& folder) {
  const mdlMain::FolderTaken taken = mdlMain::TakeImageFolder(opened.archive, opened.rows, folder);
  // Each refusal is printed before giving up, so one run shows them all. Error does not record a
  // reason; only the counting line passed to Fail below can become the one TakeFailure returns.
  for (const auto& [name, why] : taken.refused) c.Error(folder + name + ": " + why);
  if (!taken.refused.empty()) {
    return c.Fail(kDamaged, std::to_string(taken.refused.size()) + " of the images of " + folder +
                                " refused; nothing was written");
  }
  if (!taken.passedOver.empty()) {
    c.Warn("passed over in " + folder +
           " (not named NAME_GROUP_ITEM.png or .pcx): " + Joined(taken.passedOver));
  }
  if (!taken.ownPalette.empty()) {
    c.Warn(
        "these sprites use colours outside the shared palette and now have palettes of their "
        "own (PalType 0): " +
        Joined(taken.ownPalette));
  }
  // Counts and notices go through Warn, so --quiet drops them, while the refusals above still
  // appear.
  c.Warn("images of " + folder + ": " + std::to_string(taken.replaced) + " replaced, " +
         std::to_string(taken.added) + " added, " + std::to_string(taken.unchanged.size()) +
         " unchanged");
  return kOk;
}

int TakeAxes(const Context& c, Opened& opened, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (auto failure = platform::ReadWholeFile(path, bytes, kLargestAxesTable)) {
    return c.Fail(kUnreadable, path + ": " + failure->reason);
  }
  auto entries = mdlMain::ParseAxesTable(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Parsing and applying can each refuse the table; both leave their reason here and end in the
  // same kDamaged message. An unreadable file has already returned kUnreadable.
  std::optional<std::string> why;
  if (auto* refused = std::get_if<std::string>(&entries)) {
    why = *refused;
  } else {
    why = mdlMain::SetAxes(opened.rows, std::get<std::vector<mdlMain::AxisEntry>>(entries));
  }
  if (why) return c.Fail(kDamaged, path + ": " + *why + "; nothing was written");
  return kOk;
}

}  // namespace

int TakeImagesAndAxes(const Context& c, Opened& opened) {
  if (c.options.images) {
    // Images go first so that the axes are set on the rows as the images left them; in the other
    // order the table would meet the rows before any image was added.
    if (const int code = TakeImages(c, opened, AsFolder(*c.options.images)); code != kOk) {
      return code;
    }
  }
  if (c.options.axes) return TakeAxes(c, opened, *c.options.axes);
  return kOk;
}

}  // namespace tessaly::cli
