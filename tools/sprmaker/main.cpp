// sprmaker.exe: builds an SFF file from the parameter file on standard input.
//
// The parameter file is read in the system's code page; the SFF file named on its fourth line is
// written into the working folder. Its first 16 bytes are those that Build SFF hands over in the
// environment (TESSALY_SFF_HEADER) when they are well formed, else our own; a line of the log
// says which. That line, one line per sprite and every error go to standard output, which the
// build batch sends to CreateLog.txt. On any error no SFF file is written and the exit code is 1;
// the log then holds the lines of the sprites laid out before the first one that failed.
// The file is written beside its final name as the PCX files are read (only one of them in
// memory at a time) and renamed into place once whole, so an older file of that name survives a
// failed build, and one ended by a signal leaves nothing behind.
//
// Names in the parameter file are in the code page; files are opened under the names the file
// system holds them by (UTF-8), so the PCX files are the ones Tessaly exported.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "build/build_environment.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/end_signals.h"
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

// Reads the parameter file into text. Returns why it cannot be taken: it is longer than
// kLargestParameterFile (a file given as standard input is refused from its size before anything
// is read, and read into a buffer of its size: growing one would hold the old and the new buffer
// at once), or reading it failed, which would otherwise pass for its end and build a cut-off
// file as if it were whole.
std::optional<std::string> ReadStandardInput(std::string& text) {
  const std::string too_long = "the parameter file is longer than " +
                               std::to_string(kLargestParameterFile / tessaly::platform::kMiB) +
                               " MiB";
  struct stat info {};
  if (fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
    if (static_cast<std::uint64_t>(info.st_size) > kLargestParameterFile) return too_long;
    text.reserve(static_cast<std::size_t>(info.st_size));
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::string("cannot read the parameter file: ") + std::strerror(errno);
    if (n == 0) return std::nullopt;
    if (text.size() + static_cast<std::size_t>(n) > kLargestParameterFile) return too_long;
    text.append(chunk, static_cast<std::size_t>(n));
  }
}

// The header start handed over by Build SFF, or our own, with the log line that says which.
tessaly::mdlMain::SffHeaderStart HeaderStart(const CodePage& page) {
  const char* name = tessaly::mdlMain::kSffHeaderVariable;
  const char* value = std::getenv(name);
  if (value != nullptr) {
    if (auto start = tessaly::mdlMain::ReadSffHeaderStart(value)) {
      Say("header: identification and version of the archive being rebuilt", page);
      return *start;
    }
  }
  Say(std::string("header: ") + name +
          (value == nullptr ? " is not set" : " is not 32 hex digits of a version-1 header") +
          "; our own identification and the version bytes 0 1 0 1",
      page);
  return tessaly::sprmaker::kOwnHeaderStart;
}

int Make() {
  std::setlocale(LC_ALL, "");
  tessaly::platform::UseBinaryStandardStreams();
  tessaly::platform::EndCleanlyOnEndSignals();
  const CodePage page = CodePage::System();
  std::string input;
  if (auto refused = ReadStandardInput(input)) return Fail({*refused}, page);
  // Text already in UTF-8 is taken as it is, not copied: the entries point into it.
  const std::string text = page.IsUtf8() && tessaly::platform::IsValidUtf8(input)
                               ? std::move(input)
                               : tessaly::platform::FromCodePage(input, page);
  input = std::string();
  tessaly::sprmaker::ParameterRead read = tessaly::sprmaker::ReadParameterFile(text);
  const tessaly::sprmaker::ParameterFile& parameters = read.file;
  std::vector<std::string> errors = std::move(read.errors);
  const auto readImage = [](const std::string& path) {
    return tessaly::sprmaker::ReadSpritePcx(path);
  };
  const auto check = [&] {
    tessaly::sprmaker::MadeSff checked = tessaly::sprmaker::MakeSff(
        parameters.sprites, tessaly::sprmaker::kOwnHeaderStart, readImage, nullptr, nullptr);
    errors.insert(errors.end(), checked.errors.begin(), checked.errors.end());
    return Fail(errors, page);
  };
  // A malformed parameter file still has each file it names looked at, so that one run shows
  // everything to mend.
  if (!errors.empty()) return check();

  const tessaly::mdlMain::SffHeaderStart start = HeaderStart(page);
  tessaly::platform::ReplacementFile file;
  if (auto failure = file.Open(parameters.sff_name, tessaly::platform::Replace::Durably)) {
    errors.push_back("cannot write " + failure->path + ": " + failure->reason);
    return check();
  }
  tessaly::sprmaker::MadeSff made = tessaly::sprmaker::MakeSff(
      parameters.sprites, start, readImage,
      [&](std::span<const std::uint8_t> bytes) -> std::optional<std::string> {
        if (auto failure = file.Write(bytes)) {
          return "cannot write " + failure->path + ": " + failure->reason;
        }
        return std::nullopt;
      },
      [&](const std::string& line) { Say(line, page); });
  if (!made.errors.empty()) {
    file.Discard();
    return Fail(made.errors, page);
  }
  if (auto failure = file.Commit()) {
    return Fail({"cannot write " + failure->path + ": " + failure->reason}, page);
  }
  Say(parameters.sff_name + " written: " + std::to_string(parameters.sprites.size()) +
          " sprites, " + std::to_string(made.length) + " bytes",
      page);
  return 0;
}

}  // namespace

int main() {
  try {
    return Make();
  } catch (const std::bad_alloc&) {
    // Every step that holds much memory refuses for want of it on its own; this catches the rest.
    // ASCII reads the same in every code page, and writing it needs no memory.
    std::fputs("error: not enough memory to build the SFF file\nno SFF file written\n", stdout);
    return 1;
  }
}
