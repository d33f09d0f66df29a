#include "build/parameter_file.h"

#include "archive/number_helpers.h"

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

// Every row before the fourth, and every row with its own palette, starts with an option block.
bool NeedsOptionBlock(int position, const std::string& palType) {
  return position < 4 || mFuncs::ParseNumber(palType) == 0.0;
}

}  // namespace

std::optional<platform::FileFailure> WriteParameterFile(const std::string& path,
                                                        const SpriteList& rows,
                                                        std::string_view sffName,
                                                        const platform::CodePage& page) {
  auto refuse = [&](const std::string& what) {
    return platform::FileFailure{
        path, what + " holds a line break, which would add lines to the parameter file", true};
  };
  if (HoldsLineBreak(sffName)) return refuse("the SFF file name");

  static constexpr Column kEntryColumns[] = {Column::GroupNo, Column::ItemNo, Column::AxisX,
                                             Column::AxisY};
  Lines lines;
  lines.Add("#");
  lines.Add("1");
  lines.Add("2");
  lines.Add(sffName);
  const int n = rows.RowCount();
  for (int row = 0; row < n; ++row) {
    const std::string pcx = rows.Text(row, Column::PcxPath) + rows.Text(row, Column::PcxName);
    if (HoldsLineBreak(pcx)) return refuse("the PCX file of row " + std::to_string(row + 1));
    if (NeedsOptionBlock(row + 1, rows.Text(row, Column::PalType))) {
      lines.Add("#");
      lines.Add("1");
      lines.Add("1");
    }
    lines.Add(pcx);
    for (Column column : kEntryColumns) {
      const std::string text = rows.Text(row, column);
      if (HoldsLineBreak(text)) return refuse("row " + std::to_string(row + 1));
      lines.Add(text);
    }
  }
  lines.Add("");
  return platform::WriteWholeFile(path, platform::ToCodePage(lines.Text(), page));
}

}  // namespace tessaly::mdlMain
