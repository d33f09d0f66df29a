// Reading the parameter file that Tessaly writes for the archive maker.
//
// Layout, one value a line: "#" and two option numbers, then the name of the SFF file to make;
// then per sprite an optional option block, the PCX file, group, item, axis X and axis Y; then
// one empty line. The option block "#", "1", "1" asks for the sprite's own palette; an entry
// without one uses the palette in force. No other option block is known, and one is refused.
// The two numbers of the first block are checked to be whole numbers and have no effect.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::sprmaker {

struct SpriteEntry {
  int line = 0;          // the line of its PCX file name, for messages
  std::string_view pcx;  // a part of the text read
  std::uint16_t group = 0;
  std::uint16_t item = 0;
  std::int16_t axis_x = 0;
  std::int16_t axis_y = 0;
  bool own_palette = false;  // preceded by the option block "#", "1", "1"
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

// text is UTF-8; lines end with LF or CR LF. The entries' file names lie in text, which must
// outlive them: a parameter file of a hundred thousand sprites then costs a few dozen bytes a
// sprite beyond its text.
ParameterRead ReadParameterFile(std::string_view text);

}  // namespace tessaly::sprmaker
