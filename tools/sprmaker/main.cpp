// sprmaker.exe: builds an SFF file from the parameter file on standard input.
//
// The parameter file is read in the system's code page; the SFF file named on its fourth line is
// written into the working folder. One line per sprite and every error go to standard output,
// which the build batch sends to CreateLog.txt. On any error no SFF file is written and the exit
// code is 1. The file is written beside its final name and renamed into place, so an older file
// of that name survives a failed build.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_io.h"
#include "sprmaker/parameter_reader.h"
#include "sprmaker/sff_maker.h"
#include "sprmaker/sprite_pcx.h"

namespace {

using tessaly::platform::CodePage;

void Say(const std::string& utf8, const CodePage& page) {
  std::string bytes = tessaly::platform::ToCodePage(utf8 + "\n", page);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

int Fail(const std::vector<std::string>& errors, const CodePage& page) {
  for (const std::string& error : errors) Say("error: " + error, page);
  Say("no SFF file written", page);
  return 1;
}

// Some hundred bytes a sprite: room for hundreds of thousands of sprites.
constexpr std::uint64_t kLargestParameterFile = 64 * tessaly::platform::kMiB;

// The parameter file, or nothing when it is longer than kLargestParameterFile. A file given as
// standard input is refused from its size before anything is read.
std::optional<std::string> ReadStandardInput() {
  struct stat info {};
  if (fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uint64_t>(info.st_size) > kLargestParameterFile) {
    return std::nullopt;
  }
  std::string text;
  char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
    if (text.size() + n > kLargestParameterFile) return std::nullopt;
    text.append(chunk, n);
  }
  return text;
}

// Writes bytes to a new file beside path and renames it into place.
std::optional<std::string> WriteInPlace(const std::string& path,
                                        const std::vector<std::uint8_t>& bytes) {
  std::string pattern = path + ".XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return "cannot create a file beside " + path + ": " + std::strerror(errno);
  // mkstemp makes the file private; the SFF file gets the permissions of any new file instead.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  if (auto failure = tessaly::platform::WriteWholeFile(pattern, bytes)) {
    std::remove(pattern.c_str());
    return "cannot write " + failure->path + ": " + failure->reason;
  }
  if (std::rename(pattern.c_str(), path.c_str()) != 0) {
    std::string reason = std::strerror(errno);
    std::remove(pattern.c_str());
    return "cannot rename " + pattern + " to " + path + ": " + reason;
  }
  return std::nullopt;
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  const CodePage page = CodePage::System();
  std::optional<std::string> input = ReadStandardInput();
  if (!input) {
    return Fail({"the parameter file is longer than " +
                 std::to_string(kLargestParameterFile / tessaly::platform::kMiB) + " MiB"},
                page);
  }
  std::string text = tessaly::platform::FromCodePage(*input, page);
  tessaly::sprmaker::ParameterRead read = tessaly::sprmaker::ReadParameterFile(text);
  const tessaly::sprmaker::ParameterFile& parameters = read.file;
  std::vector<std::string> errors = std::move(read.errors);

  // Each file is read once, however often it is named.
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<std::vector<std::uint8_t>> images;
  for (const tessaly::sprmaker::SpriteEntry& sprite : parameters.sprites) {
    auto found = files.find(sprite.pcx);
    if (found == files.end()) {
      auto image =
          tessaly::sprmaker::ReadSpritePcx(tessaly::platform::ToCodePage(sprite.pcx, page));
      if (auto* problem = std::get_if<tessaly::sprmaker::PcxProblem>(&image)) {
        errors.push_back("line " + std::to_string(sprite.line) + ": " +
                         tessaly::platform::FromCodePage(problem->reason, page));
        files.emplace(sprite.pcx, std::vector<std::uint8_t>());
        continue;
      }
      found = files.emplace(sprite.pcx, std::get<std::vector<std::uint8_t>>(image)).first;
    }
    images.push_back(found->second);
  }
  if (!errors.empty()) return Fail(errors, page);

  auto made = tessaly::sprmaker::MakeSff(parameters.sprites, images);
  if (auto* failure = std::get_if<tessaly::sprmaker::MakeFailure>(&made)) {
    return Fail({failure->reason}, page);
  }
  const auto& sff = std::get<tessaly::sprmaker::MadeSff>(made);
  for (const std::string& line : sff.log) Say(line, page);
  if (auto failure =
          WriteInPlace(tessaly::platform::ToCodePage(parameters.sff_name, page), sff.bytes)) {
    return Fail({tessaly::platform::FromCodePage(*failure, page)}, page);
  }
  Say(parameters.sff_name + " written: " + std::to_string(parameters.sprites.size()) +
          " sprites, " + std::to_string(sff.bytes.size()) + " bytes",
      page);
  return 0;
}
