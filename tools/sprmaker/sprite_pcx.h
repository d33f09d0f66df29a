// Reading the PCX file of one sprite for the archive maker.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tessaly::sprmaker {

struct PcxProblem {
  std::string reason;  // names the file
};

// The whole file, once it has passed the viewer's header check (one plane of 8 bits per pixel,
// run-length coded) and ends with a 256-colour palette: the byte 12 and 768 palette bytes after
// the pixel data.
std::variant<std::vector<std::uint8_t>, PcxProblem> ReadSpritePcx(const std::string& path);

}  // namespace tessaly::sprmaker
