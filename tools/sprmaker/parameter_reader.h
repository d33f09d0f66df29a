// Reading the parameter file that Tessaly writes for the archive maker.
//
// Layout, one value a line: "#" and two option numbers, then the name of the SFF file to make;
// then per sprite an optional option block ("#" and two numbers), the PCX file, group, item,
// axis X and axis Y; then one empty line. The option numbers are checked to be whole numbers and
// have no effect here: the maker decides the palette flags from the images themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::sprmaker {

struct SpriteEntry {
  int line = 0;  // the line of its PCX file name, for messages
  std::string pcx;
  std::uint16_t group = 0;
  std::uint16_t item = 0;
  std::int16_t axis_x = 0;
  std::int16_t axis_y = 0;
};

struct ParameterFile {
  std::string sff_name;
  std::vector<SpriteEntry> sprites;
};

struct ParameterRead {
  ParameterFile file;
  // Each names its line. A malformed layout ends the reading; a value that does not fit its
  // field is reported and the reading goes on, so that one run shows every such value.
  std::vector<std::string> errors;
};

// text is UTF-8; lines end with LF or CR LF.
ParameterRead ReadParameterFile(std::string_view text);

}  // namespace tessaly::sprmaker
