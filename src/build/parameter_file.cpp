#include "build/parameter_file.h"

#include <filesystem>
#include <system_error>

#include "archive/number_helpers.h"
#include "archive/replaced_images.h"
#include "archive/text_helpers.h"
#include "platform/file_stamp.h"
#include "platform/paths.h"

namespace tessaly::mdlMain {
namespace {

bool HoldsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

class Lines {
 public:
  void Add(std::string_view line) {
    text_ += line;
    text_ += "\r\n";
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// An option block asks the archive maker to store the PCX file whole, palette included (flag 0);
// an entry without one is stored without its palette and uses the palette in force, that of the
// entry before. Every entry before the fourth and every row whose PalType is 0 gets the block, and
// so does every row whose exported image carries its own palette, whatever its PalType says (a
// sprite of flag 1 linked to one of flag 0 exports its target's palette). The palette owner's
// image ends with the shared palette, which is no palette of its own: a row showing it (the owner,
// or a flag-1 link to it) keeps taking the palette in force, as a player's chosen palette must
// reach it. After a palette other than the shared one, the next row gets the block as well:
// stored whole, it puts the shared palette in force again for the rows after it.
bool NeedsOptionBlock(int position, const std::string& palType, std::optional<ImagePalette> image,
                      std::optional<ImagePalette> before) {
  return position < 4 || mFuncs::ParseNumber(palType) == 0.0 || image == ImagePalette::Own ||
         before == ImagePalette::Own;
}

// The folder at path (ending with its separator, or empty for the current one) as a file stamp,
// which any spelling of it gives alike.
std::optional<platform::FileStamp> FolderStamp(std::string folder) {
  // "C:\" stays whole: "C:" would be the current folder of drive C.
  if (folder.size() > 1 && platform::IsPathSeparator(folder.back()) &&
      folder[folder.size() - 2] != ':') {
    folder.pop_back();
  }
  return platform::StampOf(folder.empty() ? std::string(".") : folder);
}

// A replacement file (its folder, ending with the separator, and its name) as the archive maker
// opens it, running in the parameter file's folder (makerFolder): by its name alone when it lies
// there, else by its full path. A folder given relative to the current folder (as the command
// line's --images may be) is made full from it, since the maker runs elsewhere.
std::string PathForMaker(const std::string& folder, const std::string& name,
                         const std::optional<platform::FileStamp>& makerFolder) {
  if (const auto there = FolderStamp(folder);
      there && makerFolder && platform::IsSameFile(*there, *makerFolder)) {
    return name;
  }
  const std::filesystem::path path = platform::PathOf(folder + name);
  // Rooted ("/art", and on Windows "C:\art" or "\art", the drive of the work folder's) stays as
  // given; "art" and "C:art" do not.
  if (path.has_root_directory()) return folder + name;
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? folder + name : platform::Utf8Of(full);
}

}  // namespace

std::variant<std::string, platform::FileFailure> ParameterFileText(const std::string& path,
                                                                   const SpriteList& rows,
                                                                   std::string_view sffName,
                                                                   const platform::CodePage& page) {
  auto refuse = [&](const std::string& what) {
    return platform::FileFailure{
        path, what + " holds a line break, which would add lines to the parameter file", true};
  };
  // A name is written in the code page and read back by the archive maker to open its file.
  auto refuse_name = [&](const std::string& what, std::string_view name, const std::string& why) {
    return platform::FileFailure{path, what + " " + std::string(name) + ": " + why, true};
  };
  if (HoldsLineBreak(sffName)) return refuse("the SFF file name");
  if (auto why = platform::RoundTripRefusal(sffName, page)) {
    return refuse_name("the SFF file name", sffName, *why);
  }

  static constexpr Column kEntryColumns[] = {Column::GroupNo, Column::ItemNo, Column::AxisX,
                                             Column::AxisY};
  Lines lines;
  lines.Add("#");
  lines.Add("1");
  lines.Add("2");
  lines.Add(sffName);
  const int n = rows.RowCount();
  const std::vector<std::string> converted = ConvertedPcxNames(rows);
  const std::string makerFolderPath = mdlGlobal::FolderOf(path);
  const std::optional<platform::FileStamp> makerFolder = FolderStamp(makerFolderPath);
  const OwnImageFiles own(rows);
  std::optional<ImagePalette> before;
  int entries = 0;
  for (int row = 0; row < n; ++row) {
    // An entry without a PCX file would end the archive maker's run with no SFF file at all.
    if (rows.NamesNoImage(row)) continue;
    // A row whose exported file here is an image file of the user's own (a link to a replaced
    // sprite, whose file the user edited here) takes it as the row whose file it is does: named
    // alike, so that the archive maker links the two, and with that row's palette type.
    const int source = own.RowWhoseFile(rows, makerFolderPath, row).value_or(row);
    // A converted image file is the PCX file the export writes for it beside the others.
    const std::string& convertedName = converted[static_cast<std::size_t>(source)];
    const std::string folder = rows.Text(source, Column::PcxPath);
    const std::string name = rows.Text(source, Column::PcxName);
    const std::string pcx = !convertedName.empty() ? convertedName
                            : folder.empty()       ? name
                                                   : PathForMaker(folder, name, makerFolder);
    const std::string what = "the PCX file of row " + std::to_string(row + 1);
    if (HoldsLineBreak(pcx)) return refuse(what);
    if (auto why = platform::RoundTripRefusal(pcx, page)) return refuse_name(what, pcx, *why);
    // A converted image carries the shared palette for a row of PalType 1, else its own.
    std::optional<ImagePalette> image = rows.ExportedPalette(source);
    const std::string palType = rows.Text(source, Column::PalType);
    if (!convertedName.empty()) {
      image = palType == "1" ? ImagePalette::Appended : ImagePalette::Own;
    }
    if (NeedsOptionBlock(++entries, palType, image, before)) {
      lines.Add("#");
      lines.Add("1");
      lines.Add("1");
    }
    before = image;
    lines.Add(pcx);
    for (Column column : kEntryColumns) {
      const std::string text = rows.Text(row, column);
      if (HoldsLineBreak(text)) return refuse("row " + std::to_string(row + 1));
      lines.Add(text);
    }
  }
  lines.Add("");
  return platform::ToCodePage(lines.Text(), page);
}

std::optional<platform::FileFailure> WriteParameterFile(const std::string& path,
                                                        const SpriteList& rows,
                                                        std::string_view sffName,
                                                        const platform::CodePage& page) {
  auto text = ParameterFileText(path, rows, sffName, page);
  if (auto* refused = std::get_if<platform::FileFailure>(&text)) return *refused;
  return platform::WriteWholeFile(path, std::get<std::string>(text), platform::Replace::Durably);
}

}  // namespace tessaly::mdlMain
