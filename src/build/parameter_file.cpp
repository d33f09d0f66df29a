#include "build/parameter_file.h"

#include "archive/number_helpers.h"
#include "archive/replaced_images.h"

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
  std::optional<ImagePalette> before;
  int entries = 0;
  for (int row = 0; row < n; ++row) {
    // An entry without a PCX file would end the archive maker's run with no SFF file at all.
    if (rows.NamesNoImage(row)) continue;
    // A converted image file is the PCX file the export writes for it beside the others.
    const std::string& convertedName = converted[static_cast<std::size_t>(row)];
    const std::string pcx = convertedName.empty()
                                ? rows.Text(row, Column::PcxPath) + rows.Text(row, Column::PcxName)
                                : convertedName;
    const std::string what = "the PCX file of row " + std::to_string(row + 1);
    if (HoldsLineBreak(pcx)) return refuse(what);
    if (auto why = platform::RoundTripRefusal(pcx, page)) return refuse_name(what, pcx, *why);
    // A converted image carries the shared palette for a row of PalType 1, else its own.
    std::optional<ImagePalette> image = rows.ExportedPalette(row);
    if (!convertedName.empty()) {
      image = rows.Text(row, Column::PalType) == "1" ? ImagePalette::Appended : ImagePalette::Own;
    }
    if (NeedsOptionBlock(++entries, rows.Text(row, Column::PalType), image, before)) {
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
