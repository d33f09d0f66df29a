/*
 * Turns image files given by the user into entries of the sprite list, and later into PCX data. A
 * row keeps only the folder, the name and the palette type, so the pixels are read from disk again
 * whenever they are needed. Taking a file runs from reading it, through fitting its colours to a
 * palette, to writing the row's columns; converting for the build repeats the same fitting from
 * those columns, so both must go through IndicesForRow to agree. Taking a folder first settles a
 * target row for each file, then works on a copy of the list that replaces the real one only when
 * nothing was refused.
 */
#include "archive/replaced_images.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <map>
#include <utility>

#include "archive/image_file.h"
#include "archive/palette_mapping.h"
#include "archive/pcx_encoder.h"
#include "archive/sff2_reader.h"
#include "archive/sprite_picture.h"
#include "archive/text_helpers.h"
#include "platform/paths.h"

namespace tessaly::mdlMain {
namespace {

constexpr std::size_t kExtension = 4;  // ".pcx", ".png"

bool IsPcxName(std::string_view name) {
  return name.size() > kExtension &&
         mdlGlobal::UpperAscii(name.substr(name.size() - kExtension)) == ".PCX";
}

// Cuts the last four characters whatever they are. The result is a view into name, so name has to
// outlive it.
std::string_view StemOf(std::string_view name) {
  return name.size() > kExtension ? name.substr(0, name.size() - kExtension) : name;
}

bool IsShared(const SpriteList& rows, int row) {
  return rows.Text(row, Column::PalType) == "1";
}

// The picture of the file at path as the indices a row takes, and whether they are the shared
// palette's. A PCX file goes to the archive maker as it lies, so it is the shared palette's only
// when its own indices already are. A picture of colours that cannot be indices is taken as
// colours of its own (indexed then holds them), whichever the archive's version: a version-2
// archive stores it as it is, and the version-1 road names it as a sprite that cannot be a PCX
// file (ConvertedPcxRefusal).
std::optional<std::string> FittedPicture(const SffArchive& archive, const std::string& path,
                                         bool shared, SpritePicture& indexed, bool& sharedOut) {
  SpritePicture picture;
  if (auto why = ReadImageFile(path, picture)) return why;
  if (auto why = IndicesForRow(archive, picture, shared, indexed, sharedOut)) {
    // IndicesForRow has left sharedOut false here, so a picture moved over with its own colours
    // never counts as shared. A palette picture has no such way out and is refused.
    if (!picture.rgba) return why;
    indexed = std::move(picture);
    return std::nullopt;
  }
  // Colours that all lie in the shared palette are not enough for a PCX file, since its bytes are
  // not rewritten. If a pixel is stored as 5 and the mapping puts its colour at 9, the cells
  // differ and the row has to keep the file's own palette.
  if (sharedOut && IsPcxName(mdlGlobal::FileNameOf(path)) && indexed.cells != picture.cells) {
    sharedOut = false;
    return IndexColors(picture, indexed);
  }
  return std::nullopt;
}

// The row of rows that shows the image of its own sprite, not a link's target's.
bool ShowsItsOwnImage(const SffArchive& archive, const SpriteList& rows, int row) {
  // A link's ImageOf holds the index of another sprite, so only a sprite that points at itself
  // passes.
  const std::optional<std::size_t> index = SpriteOfRow(archive, rows, row);
  return index && archive.SpriteTable[*index].ImageOf == static_cast<std::int32_t>(*index);
}

}  // namespace

// Takes a snapshot: the row numbers and file stamps are those of this moment, so the object has to
// be built anew after rows are inserted or given other files. Folder and name are joined as they
// stand, so PcxPath must end with its separator. A row whose file yields no stamp is left out.
OwnImageFiles::OwnImageFiles(const SpriteList& rows) {
  for (int row = 0; row < rows.RowCount(); ++row) {
    const std::string folder = rows.Text(row, Column::PcxPath);
    if (folder.empty()) continue;
    const std::string name = rows.Text(row, Column::PcxName);
    if (auto stamp = platform::StampOf(folder + name)) {
      files_.push_back({*stamp, mdlGlobal::UpperAscii(name), row});
    }
  }
  // By name, each name's rows in list order.
  std::stable_sort(files_.begin(), files_.end(),
                   [](const File& a, const File& b) { return a.upperName < b.upperName; });
}

std::optional<int> OwnImageFiles::RowOf(const std::string& path) const {
  if (files_.empty()) return std::nullopt;
  // The comparison of the search reads upperName alone, so the other fields can stay unset.
  File named;
  named.upperName = mdlGlobal::UpperAscii(mdlGlobal::FileNameOf(path));
  const auto [first, last] =
      std::equal_range(files_.begin(), files_.end(), named,
                       [](const File& a, const File& b) { return a.upperName < b.upperName; });
  if (first == last) return std::nullopt;
  // The disk is asked only after a name has matched, which keeps the check cheap when it runs for
  // many export paths.
  const std::optional<platform::FileStamp> there = platform::StampOf(path);
  if (!there) return std::nullopt;
  std::optional<int> row;
  for (auto file = first; file != last; ++file) {
    if (platform::IsSameFile(file->stamp, *there) && (!row || file->row < *row)) {
      row = file->row;
    }
  }
  return row;
}

std::optional<int> OwnImageFiles::RowWhoseFile(const SpriteList& rows, const std::string& folder,
                                               int row) const {
  // An empty PcxPath marks a row that still shows the archive's picture; only such a row has an
  // exported file that could coincide with a user's file.
  if (files_.empty() || !rows.Text(row, Column::PcxPath).empty()) return std::nullopt;
  const std::string name = rows.Text(row, Column::PcxName);
  if (name.empty()) return std::nullopt;
  return RowOf(folder + name);
}

std::optional<int> OwnImageFiles::RowFollowed(const SffArchive& archive, const SpriteList& rows,
                                              const std::string& folder, int row) const {
  const std::optional<int> fileRow = RowWhoseFile(rows, folder, row);
  if (!fileRow) return std::nullopt;
  const std::optional<std::size_t> mine = SpriteOfRow(archive, rows, row);
  const std::optional<std::size_t> theirs = SpriteOfRow(archive, rows, *fileRow);
  // Negative values are ruled out first, because two sprites without an image would otherwise
  // compare as equal and one would follow the other.
  if (!mine || !theirs || archive.SpriteTable[*mine].ImageOf < 0 ||
      archive.SpriteTable[*mine].ImageOf != archive.SpriteTable[*theirs].ImageOf) {
    return std::nullopt;
  }
  return fileRow;
}

std::string OwnImageFiles::Refusal(const std::string& kind, const std::string& path) {
  return "its " + kind + " file would replace " + path +
         ", an image file of your own that a sprite takes its picture from";
}

bool IsConvertedImage(const SpriteList& rows, int row) {
  return !rows.Text(row, Column::PcxPath).empty() && !IsPcxName(rows.Text(row, Column::PcxName));
}

// Numbers the distinct pairs of full path and palette type under each PCX Name. With a.png from
// folder x, then a.png from folder y, then the one from x again with the same palette type, the
// names are a.png.pcx, a.png_2.pcx and a.png.pcx. The palette type counts because one picture can
// become different indices for a shared and for an own palette.
std::vector<std::string> ConvertedPcxNames(const SpriteList& rows) {
  std::vector<std::string> names(static_cast<std::size_t>(rows.RowCount()));
  // For each name, the files and palette types given it in list order.
  std::map<std::string, std::vector<std::pair<std::string, bool>>> given;
  for (int row = 0; row < rows.RowCount(); ++row) {
    if (!IsConvertedImage(rows, row)) continue;
    const std::string name = rows.Text(row, Column::PcxName);
    const std::pair<std::string, bool> file{rows.Text(row, Column::PcxPath) + name,
                                            IsShared(rows, row)};
    auto& files = given[name];
    auto at = std::find(files.begin(), files.end(), file);
    // The insertion may move the vector's storage, so the position is taken from its result before
    // the number is worked out.
    if (at == files.end()) at = files.insert(files.end(), file);
    const auto number = at - files.begin() + 1;
    names[static_cast<std::size_t>(row)] =
        name + (number > 1 ? "_" + std::to_string(number) : std::string()) + ".pcx";
  }
  return names;
}

// Tries the shared palette first and falls back to the picture's own colours. A failed mapping is
// no refusal, and its reason is dropped; only a failure of IndexColors reaches the caller.
// sharedOut is true only together with success.
std::optional<std::string> IndicesForRow(const SffArchive& archive, const SpritePicture& picture,
                                         bool shared, SpritePicture& indexed, bool& sharedOut) {
  sharedOut = false;
  if (shared) {
    // The palette of the rows of PalType 1: the shared one, or a version-2 archive's default.
    std::optional<std::pair<Palette, std::int32_t>> colors;
    // When neither case applies, colors stays empty and the picture gets a palette of its own,
    // even though the row asked for the shared one.
    if (archive.Version == 1 && archive.SharedPaletteFrom != SharedPaletteSource::Missing) {
      colors.emplace(archive.SharedPalette, 256);
    } else if (archive.Version == 2 && archive.DefaultPalette >= 0) {
      const auto index = static_cast<std::size_t>(archive.DefaultPalette);
      colors.emplace(Sff2PaletteColors(archive, index), archive.Sff2Palettes.at(index).Colors);
    }
    if (colors && !MapOntoPalette(picture, colors->first, colors->second, indexed)) {
      sharedOut = true;
      return std::nullopt;
    }
  }
  return IndexColors(picture, indexed);
}

std::optional<std::string> ConvertedPcxImage(const SffArchive& archive, const std::string& path,
                                             bool shared, std::vector<std::uint8_t>& file) {
  SpritePicture picture;
  if (auto why = ReadImageFile(path, picture)) return why;
  SpritePicture indexed;
  bool sharedOut = false;
  // Which palette was used does not matter here, since the one in indexed is written into the file
  // either way.
  if (auto why = IndicesForRow(archive, picture, shared, indexed, sharedOut)) return why;
  return EncodePcxImage(indexed.width, indexed.height, indexed.cells, indexed.palette, file);
}

// Goes through the same reading and fitting as ConvertedPcxImage but stops before encoding, so a
// refusal can be told before anything is built.
std::optional<std::string> ConvertedPcxRefusal(const SffArchive& archive, const SpriteList& rows,
                                               int row) {
  if (!IsConvertedImage(rows, row)) return std::nullopt;
  SpritePicture picture, indexed;
  if (auto why = ReadImageFile(rows.Text(row, Column::PcxPath) + rows.Text(row, Column::PcxName),
                               picture)) {
    return why;
  }
  bool shared = false;
  return IndicesForRow(archive, picture, IsShared(rows, row), indexed, shared);
}

std::variant<ImageTaken, std::string> ReplaceImage(const SffArchive& archive, SpriteList& rows,
                                                   int row, const std::string& path) {
  const bool shared = IsShared(rows, row);
  SpritePicture indexed;
  bool staysShared = false;
  // The row is written only after the picture has been read and fitted, which is what leaves it
  // untouched on a refusal.
  if (auto why = FittedPicture(archive, path, shared, indexed, staysShared)) return *why;
  rows.SetText(row, Column::PcxPath, mdlGlobal::FolderOf(path));
  rows.SetText(row, Column::PcxName, mdlGlobal::FileNameOf(path));
  ImageTaken taken{row};
  // The change goes one way: a row of PalType 0 is never raised to 1, even if its new colours all
  // lie in the shared palette.
  if (shared && !staysShared) {
    rows.SetText(row, Column::PalType, "0");
    taken.ownPalette = true;
  }
  return taken;
}

std::variant<ImageTaken, std::string> AddImage(const SffArchive& archive, SpriteList& rows,
                                               SpriteNumbers numbers, const std::string& path) {
  SpritePicture indexed;
  bool shared = false;
  if (auto why = FittedPicture(archive, path, true, indexed, shared)) return *why;
  const auto palType = static_cast<std::uint8_t>(shared ? 1 : 0);
  const std::string key = SortKeyOf(palType, numbers.group, numbers.item);
  // Walking up from the end leaves at on the topmost row with a greater key. For keys A, C, E and
  // a new C it ends at 2, behind the equal key; with no greater key the row goes to the end.
  int at = rows.RowCount();
  int sortNoWidth = 1;
  int lastSortNo = 0;
  for (int row = rows.RowCount() - 1; row >= 0; --row) {
    if (rows.Text(row, Column::SortKey) > key) at = row;
    const std::string sortNo = rows.Text(row, Column::SortNo);
    int value = 0;
    // Text that is no number leaves value at 0, so it does not affect the largest number, though
    // its length still counts for the width.
    std::from_chars(sortNo.data(), sortNo.data() + sortNo.size(), value);
    lastSortNo = std::max(lastSortNo, value);
    sortNoWidth = std::max(sortNoWidth, static_cast<int>(sortNo.size()));
  }
  // The values stand in the order of the list's columns. Rows from at onward move down by one, so
  // row numbers held by a caller are stale after this.
  rows.InsertRow(at, SpriteRow(std::array<std::string, kColumnCount>{
                         SortNoOf(lastSortNo + 1, sortNoWidth), std::to_string(numbers.group),
                         std::to_string(numbers.item), std::to_string(palType), key, std::string(),
                         mdlGlobal::FileNameOf(path), "0", "0", mdlGlobal::FolderOf(path)}));
  return ImageTaken{at, true, false};
}

std::optional<ImageTarget> TargetOfImageName(const SffArchive& archive, const SpriteList& rows,
                                             std::string_view name) {
  const std::optional<SpriteNumbers> numbers = SpriteNumbersOfName(name);
  if (!numbers) return std::nullopt;
  const std::string_view stem = StemOf(name);
  // Remembers the first row of that name in case all the rows bearing it turn out to be links.
  int named = -1;
  for (int row = 0; row < rows.RowCount(); ++row) {
    // Stems are compared letter for letter, so case matters here, but a .png file still finds a
    // row that names a .pcx file.
    if (StemOf(rows.Text(row, Column::PcxName)) != stem) continue;
    if (ShowsItsOwnImage(archive, rows, row)) return ImageTarget{row, *numbers};
    if (named < 0) named = row;
  }
  if (named >= 0) return ImageTarget{named, *numbers};
  const std::string group = std::to_string(numbers->group);
  const std::string item = std::to_string(numbers->item);
  for (int row = 0; row < rows.RowCount(); ++row) {
    if (rows.Text(row, Column::GroupNo) == group && rows.Text(row, Column::ItemNo) == item) {
      return ImageTarget{row, *numbers};
    }
  }
  return ImageTarget{-1, *numbers};
}

namespace {

// Whether two pictures draw alike: the same cells, and for indices the same colours of every
// index used.
bool SamePicture(const SpritePicture& a, const SpritePicture& b) {
  if (a.width != b.width || a.height != b.height || a.rgba != b.rgba || a.cells != b.cells) {
    return false;
  }
  // Cells of a colour picture hold the colours themselves, so equal cells settle it. Indices need
  // the palette check below, which passes over entries that no pixel uses.
  if (a.rgba) return true;
  std::array<bool, 256> used{};
  for (const std::uint8_t index : a.cells) used[index] = true;
  for (std::size_t i = 0; i < used.size(); ++i) {
    // Each colour takes three bytes: index 7 is compared at bytes 21 to 23.
    if (used[i] && !std::equal(&a.palette[3 * i], &a.palette[3 * i + 3], &b.palette[3 * i])) {
      return false;
    }
  }
  return true;
}

// Whether the file at path holds the picture that row shows: then taking it changes nothing.
bool ShowsAlready(const SffArchive& archive, const SpriteList& rows, int row,
                  const std::string& path) {
  SpritePicture shown, file;
  // Both calls return a reason on failure, so a picture that cannot be read counts as different.
  // The file then goes on to ReplaceImage, which reports why it is refused.
  return !PictureOfRow(archive, rows, row, shown) && !ReadImageFile(path, file) &&
         SamePicture(shown, file);
}

bool IsImageName(std::string_view name) {
  if (name.size() <= kExtension) return false;
  const std::string extension = mdlGlobal::UpperAscii(name.substr(name.size() - kExtension));
  return extension == ".PCX" || extension == ".PNG";
}

}  // namespace

FolderTaken TakeImageFolder(const SffArchive& archive, SpriteList& rows,
                            const std::string& folder) {
  FolderTaken result;
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(platform::PathOf(folder), error), end;
       !error && it != end; it.increment(error)) {
    std::string name = platform::Utf8Of(it->path().filename());
    // Kept apart from error so that one entry whose type cannot be found is skipped without ending
    // the listing. Folders and other entries that are no regular files are not reported at all.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    if (IsImageName(name)) {
      names.push_back(std::move(name));
    } else {
      result.passedOver.push_back(std::move(name));
    }
  }
  if (error) {
    result.refused.push_back({folder, "the folder cannot be listed: " + error.message()});
    return result;
  }
  // Directory order is unspecified; sorting fixes which of two files for one sprite comes first
  // and which is refused.
  std::sort(names.begin(), names.end());
  std::sort(result.passedOver.begin(), result.passedOver.end());

  // Where each file goes, from the rows as they are; the new rows are added after the rows are
  // replaced, so that the rows' places hold until then.
  struct Change {
    std::string name;
    ImageTarget target;
  };
  std::vector<Change> changes;
  // These two maps hold the first file to claim each new sprite or existing row.
  std::map<std::pair<std::int32_t, std::int32_t>, std::string> newSprites;
  std::map<int, std::string> changedRows;
  for (std::string& name : names) {
    const std::optional<ImageTarget> target = TargetOfImageName(archive, rows, name);
    if (!target) {
      result.passedOver.push_back(std::move(name));
      continue;
    }
    const std::string path = folder + name;
    std::string* first = nullptr;
    if (target->row >= 0) {
      // Checked before the row is claimed, so an unedited hero.pcx does not stand in the way of an
      // edited hero.png for the same row.
      if (ShowsAlready(archive, rows, target->row, path)) {
        result.unchanged.push_back(std::move(name));
        continue;
      }
      // try_emplace keeps an earlier entry, so first points to this file's own name only if no
      // other file claimed the row before.
      first = &changedRows.try_emplace(target->row, name).first->second;
    } else {
      first = &newSprites.try_emplace({target->numbers.group, target->numbers.item}, name)
                   .first->second;
    }
    if (*first != name) {
      result.refused.push_back({name, "it is for the same sprite as " + *first});
      continue;
    }
    changes.push_back({std::move(name), *target});
  }

  SpriteList taken = rows;
  // Replacements run first because an insertion shifts rows: a new row at 3 would turn a target of
  // 7 into 8.
  for (const bool adding : {false, true}) {
    for (const Change& change : changes) {
      if ((change.target.row < 0) != adding) continue;
      const std::string path = folder + change.name;
      std::variant<ImageTaken, std::string> done =
          adding ? AddImage(archive, taken, change.target.numbers, path)
                 : ReplaceImage(archive, taken, change.target.row, path);
      if (auto* why = std::get_if<std::string>(&done)) {
        result.refused.push_back({change.name, std::move(*why)});
        // Carries on after a refusal, so that one run reports every file that cannot be taken.
        continue;
      }
      // Counts steps done on the copy, so replaced and added describe rows only when refused is
      // empty.
      ++(adding ? result.added : result.replaced);
      if (std::get<ImageTaken>(done).ownPalette) result.ownPalette.push_back(change.name);
    }
  }
  // The single place where the caller's list changes. Refusals from the claiming loop above count
  // too, so a clash between two files also holds back all the others.
  if (result.refused.empty()) rows = std::move(taken);
  return result;
}

}  // namespace tessaly::mdlMain
