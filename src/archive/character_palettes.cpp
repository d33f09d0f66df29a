/*
 * Finds the palette files and the animation file that go with a sprite archive.
 * FindCharacterPalettes goes through the definition files in the archive's folder until one names
 * this archive, takes the paths from it, then looks for files with the archive's own stem.
 * TakeCharacterPalettes runs that search and, when the archive's shared palette is missing, fills
 * it from a palette found. One FolderListings serves a whole search, and standIn is an index into
 * files, so the order of files must not change afterwards.
 */
#include "archive/character_palettes.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <variant>

#include "archive/message_file.h"
#include "archive/palette_file.h"
#include "archive/sff_loader.h"
#include "archive/text_helpers.h"
#include "platform/drives.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace tessaly::mdlGlobal {
namespace {

namespace fs = std::filesystem;

bool SameLoosely(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

// A path as a definition file writes it, with "\" or "/" between its parts.
std::string WithSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The names in each folder that one search looks into, listed once for all its lookups.
class FolderListings {
 public:
  // The returned reference stays good while other folders are added, because a map does not move
  // its elements. A folder that listed as empty is not listed again either.
  const std::vector<std::string>& NamesIn(const fs::path& folder) {
    auto [listing, added] = listings_.try_emplace(platform::Utf8Of(folder));
    if (added) listing->second = platform::FolderNames(listing->first);
    return listing->second;
  }

 private:
  std::map<std::string, std::vector<std::string>> listings_;
};

// relative under folder, each part taken under the name that its folder lists: the one written
// when the folder has it, or else one that differs only in letter case, as the files of a
// character made on Windows are named. A file system blind to case (Windows') would open the part
// as written, but the name shown is the file's own, on every system alike.
fs::path LoosePath(const fs::path& folder, const std::string& relative, FolderListings& listings) {
  const std::string path = WithSlashes(relative);
  fs::path at = folder;
  std::size_t start = 0;
  // For "Data\kfm.sff" the parts are "Data" (start moves to 5) and "kfm.sff" (start moves to 13,
  // past the size of 12, which ends the loop). Doubled, leading and trailing slashes give empty
  // parts, which are skipped.
  while (start <= path.size()) {
    std::size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    const std::string* listed = nullptr;
    if (part != "..") {
      for (const std::string& name : listings.NamesIn(at)) {
        if (name == part) {
          listed = &name;
          break;
        }
        // The first loose match is kept while the search goes on, since an exact match may still
        // follow: with "A.ACT" listed before "a.act", the part "a.act" gets the second.
        if (listed == nullptr && SameLoosely(name, part)) listed = &name;
      }
    }
    // A part that no listing holds is added as written, so a path always comes back and a missing
    // file shows up when it is opened.
    at /= platform::PathOf(listed != nullptr ? *listed : part);
  }
  return at;
}

// An unreadable file still yields an entry, with failure filled in place of palette, so users of
// files must test palette first.
PaletteFileEntry ReadEntry(std::string key, const fs::path& path) {
  PaletteFileEntry entry{
      std::move(key), platform::Utf8Of(path.filename()), platform::Utf8Of(path), {}, {}};
  auto read = mdlMain::ReadPaletteFile(entry.path);
  if (auto* palette = std::get_if<Palette>(&read)) {
    entry.palette = *palette;
  } else {
    entry.failure = std::get<platform::FileFailure>(read).reason;
  }
  return entry;
}

std::vector<fs::path> DefinitionFilesIn(const fs::path& folder, FolderListings& listings) {
  std::vector<fs::path> found;
  for (const std::string& name : listings.NamesIn(folder)) {
    fs::path path = folder / platform::PathOf(name);
    if (SameLoosely(platform::Utf8Of(path.extension()), ".def")) found.push_back(std::move(path));
  }
  // Sorting makes the choice between several definitions of one archive independent of the order
  // in which the folder lists them.
  std::sort(found.begin(), found.end());
  return found;
}

// Whether the definition file at path names the archive at sffPath; a file that cannot be read
// as one is noted.
std::optional<MessageFile> DefinitionFor(const fs::path& path, const fs::path& sffPath,
                                         std::vector<std::string>& notes,
                                         FolderListings& listings) {
  const std::string name = platform::Utf8Of(path.filename());
  std::vector<std::uint8_t> bytes;
  if (auto failure =
          platform::ReadWholeFile(platform::Utf8Of(path), bytes, MessageFile::kLargestFile)) {
    notes.push_back(name + ": passed over: " + failure->reason);
    return std::nullopt;
  }
  // A zero byte marks the file as binary; UTF-16 text is passed over by this test too.
  if (std::find(bytes.begin(), bytes.end(), 0) != bytes.end()) {
    notes.push_back(name + ": passed over: not a text file");
    return std::nullopt;
  }
  MessageFile file = MessageFile::FromBytes(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
      MessageFile::Comments::Anywhere);
  const std::string sprite = file.GetIniString("Files", "sprite", "");
  if (sprite.empty()) return std::nullopt;
  std::error_code error;
  // equivalent compares the files themselves, not the spelling of their paths, so a link or a
  // relative path still matches. With the error argument, a sprite file that does not exist gives
  // false instead of throwing.
  if (!fs::equivalent(LoosePath(path.parent_path(), sprite, listings), sffPath, error))
    return std::nullopt;
  return file;
}

}  // namespace

std::string PaletteFileEntry::Caption() const {
  return key.empty() ? name : key + ": " + name;
}

// The pointers lead into files and are good only until files changes or is destroyed.
std::vector<const PaletteFileEntry*> CharacterPalettes::Readable() const {
  std::vector<const PaletteFileEntry*> readable;
  for (const PaletteFileEntry& entry : files) {
    if (entry.palette) readable.push_back(&entry);
  }
  return readable;
}

// Gives nullptr both when the key is absent and when its file could not be read.
const PaletteFileEntry* CharacterPalettes::Key(int n) const {
  const std::string key = "pal" + std::to_string(n);
  for (const PaletteFileEntry& entry : files) {
    if (entry.key == key && entry.palette) return &entry;
  }
  return nullptr;
}

std::string CharacterPalettes::SharedPaletteText(const SffArchive& archive) const {
  switch (archive.SharedPaletteFrom) {
    case SharedPaletteSource::File:
      return "in the file";
    case SharedPaletteSource::Missing:
      return "missing";
    case SharedPaletteSource::StandIn:
      break;
  }
  // A negative standIn means the palette in use was not taken from files.
  if (standIn < 0) return "a palette file given for it";
  const PaletteFileEntry& entry = files[static_cast<std::size_t>(standIn)];
  return entry.key.empty() ? entry.name : entry.key + " of " + definitionName + ": " + entry.name;
}

CharacterPalettes FindCharacterPalettes(const std::string& sffPath) {
  CharacterPalettes found;
  const fs::path sff = platform::PathOf(sffPath);
  // A bare file name has an empty parent path, so the current folder is named explicitly for the
  // listing.
  const fs::path folder = sff.has_parent_path() ? sff.parent_path() : fs::path(".");
  FolderListings listings;
  for (const fs::path& path : DefinitionFilesIn(folder, listings)) {
    std::optional<MessageFile> definition = DefinitionFor(path, sff, found.notes, listings);
    if (!definition) continue;
    found.definitionName = platform::Utf8Of(path.filename());
    for (int n = 1; n <= kCharacterPaletteKeys; ++n) {
      const std::string key = "pal" + std::to_string(n);
      const std::string value = definition->GetIniString("Files", key, "");
      if (!value.empty()) found.files.push_back(ReadEntry(key, LoosePath(folder, value, listings)));
    }
    const std::string anim = definition->GetIniString("Files", "anim", "");
    if (!anim.empty()) found.animationPath = platform::Utf8Of(LoosePath(folder, anim, listings));
    // The first matching definition settles the search; later ones are not opened and leave no
    // notes.
    break;
  }
  // Without an anim entry, "kfm.sff" is paired with "kfm.air" if the folder has one.
  if (found.animationPath.empty()) {
    const fs::path air = LoosePath(folder, platform::Utf8Of(sff.stem()) + ".air", listings);
    std::error_code error;
    if (fs::exists(fs::symlink_status(air, error))) found.animationPath = platform::Utf8Of(air);
  }
  const fs::path beside = LoosePath(folder, platform::Utf8Of(sff.stem()) + ".act", listings);
  std::error_code error;
  // symlink_status looks at the link and not its target, so a dangling link still gets an entry
  // that shows its failure. The empty key marks a file that no definition named, and it comes
  // after the numbered ones.
  if (fs::exists(fs::symlink_status(beside, error))) found.files.push_back(ReadEntry({}, beside));
  return found;
}

CharacterPalettes TakeCharacterPalettes(const std::string& sffPath, SffArchive& archive) {
  CharacterPalettes found = FindCharacterPalettes(sffPath);
  if (archive.SharedPaletteFrom != SharedPaletteSource::Missing) return found;
  for (std::size_t i = 0; i < found.files.size(); ++i) {
    const PaletteFileEntry& entry = found.files[i];
    // pal1 comes before the file without a key, so it is preferred; if pal1 is unreadable, the
    // file beside the archive steps in. The palettes pal2 and up are not used for this.
    if (entry.palette && (entry.key == "pal1" || entry.key.empty())) {
      mdlMain::UseStandInPalette(archive, *entry.palette);
      found.standIn = static_cast<int>(i);
      return found;
    }
  }
  return found;
}

}  // namespace tessaly::mdlGlobal
