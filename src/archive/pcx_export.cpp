#include "archive/pcx_export.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <variant>

#include "archive/image_file.h"
#include "archive/pcx_encoder.h"
#include "archive/png_image.h"
#include "archive/replaced_images.h"
#include "archive/sprite_picture.h"

namespace tessaly::mdlMain {
namespace {

// Why record index of a version-2 archive cannot be a PCX file, whatever its data holds: an RGB
// or RGBA picture has colours of its own, and RLE5 is not decoded. Nothing for the other formats.
std::optional<std::string> Sff2PcxRefusal(const SffArchive& archive, std::size_t index) {
  const auto format = static_cast<SpriteFormat>(archive.Sff2Sprites.at(index).Format);
  if (format == SpriteFormat::PngRgb || format == SpriteFormat::PngRgba) {
    return "a " + FormatName(static_cast<std::uint8_t>(format)) +
           " picture has colours of its own, which a 256-colour PCX file cannot hold";
  }
  if (format == SpriteFormat::Rle5) return "RLE5 is not supported";
  return std::nullopt;
}

// An image file of the user's own that a row takes its picture from, as the export writes it: the
// file, and (for the PCX file a PNG file becomes) whether the row's PalType is 1.
struct ConvertedImage {
  std::string source;
  bool shared = false;
};

// What a file of the export holds: a sprite of SpriteTable, a converted image file, or why it has
// no image.
using ExportedImage = std::variant<std::size_t, std::string, ConvertedImage>;

// The sprite that row takes its image from, or why there is none.
ExportedImage SpriteOrReason(const SffArchive& archive, const SpriteList& rows, int row) {
  if (const std::optional<std::size_t> index = SpriteOfRow(archive, rows, row)) return *index;
  return "P.Pos \"" + rows.Text(row, Column::PPos) + "\" names no sprite of the SFF file";
}

// PcxBytesOfRow for the record at index of SpriteTable.
std::optional<std::string> PcxBytesOfSprite(const SffArchive& archive, std::size_t index,
                                            std::vector<std::uint8_t>& image) {
  image.clear();
  if (archive.Version == 2) {
    if (auto refused = Sff2PcxRefusal(archive, index)) return refused;
    // Known from the node, before its data is decoded.
    const Sff2Sprite& sprite = archive.Sff2Sprites[index];
    if (auto refused = PcxSizeRefusal(sprite.Width, sprite.Height)) return refused;
    SpritePicture picture;
    if (auto refused = PictureOfSprite(archive, index, picture)) return refused;
    return EncodePcxImage(picture.width, picture.height, picture.cells, picture.palette, image);
  }
  const auto stored = StoredPcxData(archive, index);
  if (const auto* none = std::get_if<std::string>(&stored)) return *none;
  const std::span<const std::uint8_t> data = std::get<std::span<const std::uint8_t>>(stored);
  const auto source = static_cast<std::size_t>(archive.SpriteTable[index].ImageOf);
  const bool sharedPalette = archive.SpriteTable[source].PalType == 1;
  image.reserve(data.size() + (sharedPalette ? kPaletteSize : 0));
  image.assign(data.begin(), data.end());
  if (sharedPalette) {
    image.insert(image.end(), archive.SharedPalette.begin(), archive.SharedPalette.end());
  }
  return std::nullopt;
}

// An export is made again and again into the same folder, where most files are found as they
// would be written: they are kept. The others are swapped into place, where a rename over each
// old file would start its writeback at once.
std::optional<platform::FileFailure> WriteUnlessHeld(const std::string& path,
                                                     const std::vector<std::uint8_t>& bytes) {
  if (platform::HoldsExactly(path, bytes)) return std::nullopt;
  return platform::WriteWholeFile(path, bytes, platform::Replace::BySwap);
}

// Writes the image of sprite (or says why it has none) to path. Running out of memory fails
// this file alone: a sprite too large for the memory left is a file that cannot be written, and
// the smaller ones after it may still be (nor may it leave a writer's thread).
std::optional<platform::FileFailure> SaveSprite(const SffArchive& archive,
                                                const ExportedImage& sprite,
                                                const std::string& path,
                                                std::vector<std::uint8_t>& image) {
  try {
    if (const auto* none = std::get_if<std::string>(&sprite))
      return platform::FileFailure{path, *none};
    if (const auto* converted = std::get_if<ConvertedImage>(&sprite)) {
      if (auto none = ConvertedPcxImage(archive, converted->source, converted->shared, image)) {
        return platform::FileFailure{path, converted->source + ": " + *none};
      }
    } else if (auto none = PcxBytesOfSprite(archive, std::get<std::size_t>(sprite), image)) {
      return platform::FileFailure{path, *none};
    }
    return WriteUnlessHeld(path, image);
  } catch (const std::bad_alloc&) {
    image = {};
    return platform::FileFailure{path, "not enough memory for the sprite's image"};
  }
}

// The PNG file of sprite (or why it has none) to path, its bytes made in file: an indexed
// picture with shared in place of its palette when given, or its colours of its own. The picture
// of a row's image file is the file's. Running out of memory fails this file alone, as for a PCX
// file.
std::optional<platform::FileFailure> SavePngSprite(const SffArchive& archive,
                                                   const ExportedImage& sprite,
                                                   const Palette* shared, bool opaque,
                                                   const std::string& path,
                                                   std::vector<std::uint8_t>& file) {
  try {
    if (const auto* none = std::get_if<std::string>(&sprite))
      return platform::FileFailure{path, *none};
    SpritePicture picture;
    if (const auto* own = std::get_if<ConvertedImage>(&sprite)) {
      if (auto none = ReadImageFile(own->source, picture)) {
        return platform::FileFailure{path, own->source + ": " + *none};
      }
    } else if (auto none = PictureOfSprite(archive, std::get<std::size_t>(sprite), picture)) {
      return platform::FileFailure{path, *none};
    }
    if (shared != nullptr) picture.palette = *shared;
    const std::optional<std::string> unencoded =
        picture.rgba ? EncodeRgbaPng(picture.width, picture.height, picture.cells, file)
                     : EncodeIndexedPng(
                           {picture.width, picture.height, static_cast<std::size_t>(picture.width),
                            picture.cells, picture.palette, !opaque},
                           file);
    if (unencoded) return platform::FileFailure{path, *unencoded};
    return WriteUnlessHeld(path, file);
  } catch (const std::bad_alloc&) {
    file = {};
    return platform::FileFailure{path, "not enough memory for the sprite's picture"};
  }
}

// The rows an export writes, as taken from the rows before the first file: the writers must not
// read rows that the window may edit meanwhile.
struct Planned {
  std::vector<std::string> paths;
  std::vector<int> rowOf;
  std::vector<ExportedImage> sprites;
  std::vector<bool> shared;  // whether the sprite takes the shared palette
};

// Writes planned's files with save(k, scratch) from several threads, as SaveAllPcx says, then
// flushes the folder's file system when the control asks for it.
// What writing the file of sprite holds at most, known before it is begun: its picture and the
// file's bytes, about as many, when it is decoded; else the copy of its data that a version-1
// sprite's PCX file is. An image file's picture is known only once the file is read: it is
// written while no other file is.
std::uint64_t MemoryToWrite(const SffArchive& archive, const ExportedImage& sprite, bool decoded) {
  if (std::holds_alternative<ConvertedImage>(sprite)) return kWritersMemory;
  const auto* index = std::get_if<std::size_t>(&sprite);
  if (index == nullptr) return 0;
  if (decoded) return 2 * PictureBytesBound(archive, *index);
  const SpriteRecord& record = archive.SpriteTable[*index];
  return static_cast<std::uint64_t>(std::max(0, record.DataEnd - record.DataStart + 1)) +
         kPaletteSize;
}

// Writes the planned files with save, the sprites decoded for them (decoded) or not.
std::vector<platform::FileFailure> SavePlanned(
    const SffArchive& archive, const SpriteList& rows, const std::string& folder,
    const Planned& planned, bool decoded,
    const std::function<std::optional<platform::FileFailure>(std::size_t,
                                                             std::vector<std::uint8_t>&)>& save,
    const std::function<void()>& yield, ExportControl& control) {
  const std::uint64_t generation = rows.Generation();
  bool changed = false;
  // The files the export keeps go to the disk as they are written, and the last flush below
  // waits only for the last of them.
  std::optional<platform::EarlyFlush> early;
  if (control.durable) early.emplace(folder);
  WritesDone done = WriteInParallel(
      planned.paths, save,
      [&] {
        yield();
        // The window may have replaced or removed rows meanwhile: the rows counted above are
        // gone.
        if (rows.Generation() != generation) {
          changed = true;
          control.stop = true;
        }
      },
      control, [&](std::size_t k) { return MemoryToWrite(archive, planned.sprites[k], decoded); });
  early.reset();
  std::vector<platform::FileFailure>& failures = done.failures;
  if (changed && done.firstNotBegun < planned.paths.size()) {
    failures.push_back(
        {folder, "the sprite list changed during the export; the sprites after row " +
                     std::to_string(planned.rowOf[done.firstNotBegun]) + " were not written"});
  }
  // The flush that keeps the whole export, as the files are swapped into place without one of
  // their own.
  if (control.durable && control.written > 0) {
    if (auto failure = platform::SyncFileSystem(folder)) failures.push_back(std::move(*failure));
  }
  return failures;
}

// Why row gets no PNG file at path: it would replace an image file of the user's own, or its
// sprite is RLE5, which is not decoded. A row's image file of its own gives its picture.
std::optional<std::string> NotPng(const SffArchive& archive, const SpriteList& rows, int row,
                                  const std::string& path, const OwnImageFiles& own) {
  if (own.RowOf(path)) return OwnImageFiles::Refusal("PNG", path);
  if (!rows.Text(row, Column::PcxPath).empty()) return std::nullopt;
  std::optional<std::string> notPcx = NotPcx(archive, rows, row);
  if (!notPcx) return std::nullopt;
  const std::size_t index = *SpriteOfRow(archive, rows, row);
  if (archive.Sff2Sprites.at(index).Format == static_cast<std::uint8_t>(SpriteFormat::Rle5)) {
    return notPcx;
  }
  return std::nullopt;
}

// Calls take(row, path, why) for each row that the PNG export into folder names, in list order:
// its PNG file, and why it gets none (nothing when it gets one). Rows of the archive that share a
// PNG file show one image; a row of a file of the user's own whose PNG file is also that of a row
// of another picture gets none, so that neither picture silently takes the other's place.
void ForEachPngRow(const SffArchive& archive, const SpriteList& rows, const std::string& folder,
                   const std::function<void(int, std::string, std::optional<std::string>)>& take) {
  const OwnImageFiles own(rows);
  // Each PNG file's picture: the user's file it comes from, or "" for the archive's image.
  std::map<std::string, std::set<std::string>> sourcesOf;
  auto sourceOf = [&](int row) {
    const std::string folderOf = rows.Text(row, Column::PcxPath);
    return folderOf.empty() ? folderOf : folderOf + rows.Text(row, Column::PcxName);
  };
  for (int row = 0; row < rows.RowCount(); ++row) {
    if (std::optional<std::string> path = PngExportPath(rows, folder, row)) {
      sourcesOf[*path].insert(sourceOf(row));
    }
  }
  for (int row = 0; row < rows.RowCount(); ++row) {
    std::optional<std::string> path = PngExportPath(rows, folder, row);
    if (!path) continue;
    std::optional<std::string> why = NotPng(archive, rows, row, *path, own);
    if (!why && !sourceOf(row).empty() && sourcesOf[*path].size() > 1) {
      why = "its PNG file would be " + *path + ", the PNG file of another sprite's picture too";
    }
    take(row, std::move(*path), std::move(why));
  }
}

}  // namespace

std::optional<std::string> ExportPath(const SpriteList& rows, const std::string& folder, int row) {
  std::string name = rows.Text(row, Column::PcxName);
  if (name.empty() || !rows.Text(row, Column::PcxPath).empty()) return std::nullopt;
  return folder + name;
}

std::optional<std::string> NotPcx(const SffArchive& archive, const SpriteList& rows, int row) {
  if (IsConvertedImage(rows, row)) return ConvertedPcxRefusal(archive, rows, row);
  if (archive.Version != 2 || !rows.Text(row, Column::PcxPath).empty()) return std::nullopt;
  const std::optional<std::size_t> index = SpriteOfRow(archive, rows, row);
  if (!index) return std::nullopt;
  return Sff2PcxRefusal(archive, *index);
}

std::vector<RowNotPcx> RowsNotPcx(const SffArchive& archive, const SpriteList& rows) {
  std::vector<RowNotPcx> found;
  std::set<std::string> named;
  for (int row = 0; row < rows.RowCount(); ++row) {
    std::optional<std::string> reason = NotPcx(archive, rows, row);
    if (reason && named.insert(rows.Text(row, Column::PcxName)).second) {
      found.push_back({row, std::move(*reason)});
    }
  }
  return found;
}

std::vector<RowNotPcx> RowsNotPng(const SffArchive& archive, const SpriteList& rows,
                                  const std::string& folder) {
  std::vector<RowNotPcx> found;
  std::set<std::string> named;
  ForEachPngRow(archive, rows, folder,
                [&](int row, std::string path, std::optional<std::string> why) {
                  if (why && named.insert(std::move(path)).second) {
                    found.push_back({row, std::move(*why)});
                  }
                });
  return found;
}

bool TakesSharedPalette(const SffArchive& archive, const SpriteList& rows, int row) {
  const std::optional<std::size_t> index = SpriteOfRow(archive, rows, row);
  if (!index) return false;
  // Version 2: the sprites drawn with the default palette, as loaded.
  if (archive.Version == 2) return archive.SpriteTable[*index].PalType == 1;
  const std::int32_t source = archive.SpriteTable[*index].ImageOf;
  return source >= 0 && static_cast<std::size_t>(source) < archive.SpriteTable.size() &&
         archive.SpriteTable[static_cast<std::size_t>(source)].PalType == 1;
}

std::optional<std::string> PcxBytesOfRow(const SffArchive& archive, const SpriteList& rows, int row,
                                         std::vector<std::uint8_t>& image) {
  const ExportedImage sprite = SpriteOrReason(archive, rows, row);
  if (const auto* none = std::get_if<std::string>(&sprite)) {
    image.clear();
    return *none;
  }
  return PcxBytesOfSprite(archive, std::get<std::size_t>(sprite), image);
}

bool LoadSpriteImage(const SffArchive& archive, const SpriteList& rows, int row,
                     std::vector<std::uint8_t>& PcxBuffer, Palette& PcxPalette,
                     const std::function<void()>& PalletSet) {
  const bool found = !PcxBytesOfRow(archive, rows, row, PcxBuffer);
  if (PcxBuffer.size() >= kPaletteSize) {
    std::copy(PcxBuffer.end() - kPaletteSize, PcxBuffer.end(), PcxPalette.begin());
  } else {
    PcxPalette.fill(0);
  }
  PalletSet();
  return found;
}

std::optional<platform::FileFailure> SavePcxFile(const SffArchive& archive, const SpriteList& rows,
                                                 const std::string& folder, int row) {
  const std::optional<std::string> path = ExportPath(rows, folder, row);
  if (!path) return std::nullopt;
  const OwnImageFiles own(rows);
  if (own.RowFollowed(archive, rows, folder, row)) return std::nullopt;
  if (own.RowOf(*path)) return platform::FileFailure{*path, OwnImageFiles::Refusal("PCX", *path)};
  std::vector<std::uint8_t> image;
  return SaveSprite(archive, SpriteOrReason(archive, rows, row), *path, image);
}

std::vector<platform::FileFailure> SaveAllPcx(const SffArchive& archive, const SpriteList& rows,
                                              const std::string& folder,
                                              const std::function<void()>& yield) {
  ExportControl control;
  return SaveAllPcx(archive, rows, folder, yield, control);
}

std::vector<platform::FileFailure> SaveAllPcx(const SffArchive& archive, const SpriteList& rows,
                                              const std::string& folder,
                                              const std::function<void()>& yield,
                                              ExportControl& control) {
  Planned planned;
  const std::vector<std::string> converted = ConvertedPcxNames(rows);
  const OwnImageFiles own(rows);
  for (int row = 0; row < rows.RowCount(); ++row) {
    if (const std::string& name = converted[static_cast<std::size_t>(row)]; !name.empty()) {
      // A picture of colours of its own is named by RowsNotPcx, not written.
      if (NotPcx(archive, rows, row)) continue;
      const std::string path = folder + name;
      planned.paths.push_back(path);
      planned.rowOf.push_back(row);
      if (own.RowOf(path)) {
        planned.sprites.push_back(OwnImageFiles::Refusal("PCX", path));
        continue;
      }
      planned.sprites.push_back(
          ConvertedImage{rows.Text(row, Column::PcxPath) + rows.Text(row, Column::PcxName),
                         rows.Text(row, Column::PalType) == "1"});
      continue;
    }
    std::optional<std::string> path = ExportPath(rows, folder, row);
    if (!path || NotPcx(archive, rows, row)) continue;
    // The user's own file, which a row of the same image takes as the row whose file it is does
    // (the parameter file names it for both): kept as it is.
    if (own.RowFollowed(archive, rows, folder, row)) continue;
    const bool ownFile = own.RowOf(*path).has_value();
    planned.paths.push_back(std::move(*path));
    planned.rowOf.push_back(row);
    planned.sprites.push_back(ownFile ? OwnImageFiles::Refusal("PCX", planned.paths.back())
                                      : SpriteOrReason(archive, rows, row));
  }
  return SavePlanned(
      archive, rows, folder, planned, archive.Version == 2,
      [&](std::size_t k, std::vector<std::uint8_t>& image) {
        return SaveSprite(archive, planned.sprites[k], planned.paths[k], image);
      },
      yield, control);
}

std::optional<std::string> PngExportPath(const SpriteList& rows, const std::string& folder,
                                         int row) {
  std::string name = rows.Text(row, Column::PcxName);
  if (name.empty()) return std::nullopt;
  // The extension (".pcx", ".png"), whatever its letter case, becomes ".png".
  constexpr std::size_t kExtension = 4;
  if (name.size() > kExtension && name[name.size() - kExtension] == '.') {
    name.resize(name.size() - kExtension);
  }
  return folder + name + ".png";
}

std::vector<platform::FileFailure> SaveAllPng(const SffArchive& archive, const SpriteList& rows,
                                              const std::string& folder,
                                              const std::function<void()>& yield,
                                              ExportControl& control, const PngChoices& choices) {
  Planned planned;
  ForEachPngRow(
      archive, rows, folder, [&](int row, std::string path, std::optional<std::string> why) {
        if (why) return;
        planned.paths.push_back(std::move(path));
        planned.rowOf.push_back(row);
        // A row's image file of its own is drawn in its own colours.
        if (const std::string own = rows.Text(row, Column::PcxPath); !own.empty()) {
          planned.sprites.push_back(ConvertedImage{own + rows.Text(row, Column::PcxName), false});
          planned.shared.push_back(false);
          return;
        }
        planned.sprites.push_back(SpriteOrReason(archive, rows, row));
        planned.shared.push_back(choices.sharedPalette != nullptr &&
                                 TakesSharedPalette(archive, rows, row));
      });
  return SavePlanned(
      archive, rows, folder, planned, true,
      [&](std::size_t k, std::vector<std::uint8_t>& file) {
        return SavePngSprite(archive, planned.sprites[k],
                             planned.shared[k] ? choices.sharedPalette : nullptr, choices.opaque,
                             planned.paths[k], file);
      },
      yield, control);
}

}  // namespace tessaly::mdlMain
