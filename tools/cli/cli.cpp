#include "cli/cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include "archive/duplicate_sprites.h"
#include "archive/pcx_export.h"
#include "archive/sff_loader.h"
#include "archive/text_helpers.h"
#include "build/build_batch.h"
#include "build/build_sff.h"
#include "cli/png_file.h"
#include "platform/paths.h"
#include "viewer/pcx_decoder.h"

namespace tessaly::cli {
namespace {

using mdlGlobal::Msg;

// Export and build show a progress line for more sprites than this.
constexpr int kProgressAbove = 1000;

constexpr const char* kKeys[kColumnCount] = {"SortNo", "GroupNo",  "ItemNo", "PalType", "SortKey",
                                             "P.Pos",  "PCX Name", "axisX",  "axisY",   "PcxPath"};

struct Options {
  std::string command;
  std::vector<std::string> operands;
  bool yes = false;
  bool quiet = false;
  bool png = false;
  std::string format = "tsv";
  bool formatGiven = false;
  bool help = false;
  bool version = false;
};

// Which operands each command takes, and its own options.
struct CommandShape {
  const char* name;
  std::size_t operands;
  bool takesPng;
  bool takesFormat;
};
constexpr CommandShape kCommands[] = {{"check", 1, false, false},
                                      {"list", 1, false, true},
                                      {"export", 2, true, false},
                                      {"make-text", 2, false, false},
                                      {"build", 2, false, false}};

std::optional<std::string> Parse(const std::vector<std::string>& arguments, Options& options) {
  bool optionsEnd = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
      if (options.command.empty()) {
        options.command = a;
      } else {
        options.operands.push_back(a);
      }
    } else if (a == "--") {
      optionsEnd = true;
    } else if (a == "--yes" || a == "-y") {
      options.yes = true;
    } else if (a == "--quiet" || a == "-q") {
      options.quiet = true;
    } else if (a == "--png") {
      options.png = true;
    } else if (a == "--format" || a.starts_with("--format=")) {
      options.formatGiven = true;
      if (a == "--format") {
        if (++i == arguments.size()) return "--format needs tsv or json";
        options.format = arguments[i];
      } else {
        options.format = a.substr(9);
      }
      if (options.format != "tsv" && options.format != "json") {
        return "--format takes tsv or json, not \"" + options.format + "\"";
      }
    } else if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else {
      return "unknown option " + a;
    }
  }
  if (options.help || options.version) return std::nullopt;
  if (options.command.empty()) return "no command given";
  for (const CommandShape& shape : kCommands) {
    if (options.command != shape.name) continue;
    if (options.operands.size() != shape.operands) {
      return options.command + " takes " + (shape.operands == 1 ? "FILE.sff" : "FILE.sff DIR");
    }
    if (options.png && !shape.takesPng) return "--png belongs to export";
    if (options.formatGiven && !shape.takesFormat) return "--format belongs to list";
    return std::nullopt;
  }
  return "unknown command " + options.command;
}

// A folder given on the command line, ending with the separator as the work folder does.
std::string AsFolder(std::string folder) {
  if (folder.empty() || folder.back() != platform::kPathSeparator) {
    folder += platform::kPathSeparator;
  }
  return folder;
}

std::string Hex(std::int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// Whether the file can be opened for reading at all, before the loader judges its content.
std::optional<std::string> Unreadable(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!regular) return "not a regular file";
  return std::nullopt;
}

class Session {
 public:
  Session(const Options& options, const Environment& environment, std::ostream& out,
          std::ostream& err)
      : options_(options), env_(environment), out_(out), err_(err) {}

  int Run() {
    const std::string& path = options_.operands[0];
    if (auto why = Unreadable(path)) {
      Error(path + ": cannot be read: " + *why);
      return kUnreadable;
    }
    sffName_ = mdlGlobal::FileNameOf(path);
    bool declined = false;
    mdlMain::LoadResult loaded = mdlMain::LoadSff(path, sffName_, archive_, rows_, [&] {
      if (options_.yes) return true;
      declined = true;
      return false;
    });
    if (loaded.outcome == mdlMain::LoadOutcome::Refused) {
      Error(loaded.reason);
      return loaded.unreadable ? kUnreadable : kDamaged;
    }
    if (declined) {
      err_ << PaletteQuestion() << "\n"
           << "tessaly-cli: " << path << ": not in shared-palette mode; --yes goes on\n";
      return kDeclined;
    }
    const std::string& command = options_.command;
    if (command == "check") return Check(path);
    if (command == "list") return List();
    const std::string folder = AsFolder(options_.operands[1]);
    if (command == "export") return Export(folder);
    if (command == "make-text") return MakeText(folder);
    return Build(folder);
  }

 private:
  void Error(const std::string& text) { err_ << "tessaly-cli: " << text << "\n"; }
  void Say(const std::string& text) {
    if (!options_.quiet) out_ << text << "\n";
  }

  std::string PaletteQuestion() const {
    const mdlGlobal::MessageCatalog& c = env_.catalog;
    return c.Text(Msg::MSG_009_001) + "\n" + c.Text(Msg::MSG_009_002) + "\n\n" +
           c.Text(Msg::MSG_009_003) + "\n" + c.Text(Msg::MSG_009_004);
  }

  int Check(const std::string& path) {
    const std::vector<SpriteRecord>& table = archive_.SpriteTable;
    int linked = 0;
    for (const SpriteRecord& record : table) linked += record.LinkIndex != 0 ? 1 : 0;
    const std::uint8_t mode = archive_.SffBuffer.at(32);
    Say("file: " + path);
    Say("images: " + std::to_string(archive_.SffImageCount));
    Say("palette mode: " + std::to_string(mode) + (mode == 1 ? " (shared)" : " (not shared)"));
    Say("palette owner: subfile " + std::to_string(archive_.PaletteOwner));
    Say("linked: " + std::to_string(linked));
    const std::int32_t reached = archive_.ChainLength;
    if (reached == 0) {
      Say("chain end: no subfile");
    } else {
      // Subfile 0 lies at 512, every later one where its predecessor points.
      const std::int64_t at =
          reached == 1 ? 512 : table[static_cast<std::size_t>(reached - 2)].NextOffset;
      Say("chain end: subfile " + std::to_string(reached - 1) + " at offset " + Hex(at) + ", " +
          std::to_string(reached) + " of " + std::to_string(archive_.SffImageCount) +
          " subfiles reached");
    }
    return kOk;
  }

  int List() {
    if (options_.quiet) return kOk;
    const int n = rows_.RowCount();
    if (options_.format == "json") {
      out_ << "[";
      for (int r = 0; r < n; ++r) {
        out_ << (r == 0 ? "\n" : ",\n") << "  {";
        for (int c = 0; c < kColumnCount; ++c) {
          out_ << (c == 0 ? "" : ", ") << Json(kKeys[c]) << ": "
               << Json(rows_.Text(r, static_cast<Column>(c)));
        }
        out_ << "}";
      }
      out_ << (n == 0 ? "]\n" : "\n]\n");
      return kOk;
    }
    for (int c = 0; c < kColumnCount; ++c) out_ << (c == 0 ? "" : "\t") << kKeys[c];
    out_ << "\n";
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < kColumnCount; ++c) {
        out_ << (c == 0 ? "" : "\t") << Tsv(rows_.Text(r, static_cast<Column>(c)));
      }
      out_ << "\n";
    }
    return kOk;
  }

  static std::string Json(std::string_view text) {
    std::string quoted = "\"";
    for (char ch : text) {
      const auto byte = static_cast<unsigned char>(ch);
      if (ch == '"' || ch == '\\') {
        quoted += '\\';
        quoted += ch;
      } else if (byte < 0x20) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", byte);
        quoted += escape;
      } else {
        quoted += ch;
      }
    }
    return quoted + '"';
  }

  // A tab or a line break in a value (a file name may hold one) would break the table.
  static std::string Tsv(std::string_view text) {
    std::string escaped;
    for (char ch : text) {
      switch (ch) {
        case '\t':
          escaped += "\\t";
          break;
        case '\n':
          escaped += "\\n";
          break;
        case '\r':
          escaped += "\\r";
          break;
        case '\\':
          escaped += "\\\\";
          break;
        default:
          escaped += ch;
      }
    }
    return escaped;
  }

  // The progress line of an export, on a terminal and for a large file only: Step after each
  // exported file, End once the export is over (a row without a file of its own takes no step).
  class ProgressLine {
   public:
    ProgressLine(std::ostream& err, bool shown, int total)
        : err_(err), shown_(shown), total_(total) {}
    void Step() {
      if (!shown_) return;
      ++done_;
      if (done_ % 100 == 0) Show();
    }
    void End() {
      if (!shown_) return;
      if (done_ % 100 != 0) Show();
      err_ << "\n";
      shown_ = false;
    }

   private:
    void Show() { err_ << "\rexport: " << done_ << " of " << total_ << " sprites" << std::flush; }

    std::ostream& err_;
    bool shown_;
    int total_;
    int done_ = 0;
  };

  ProgressLine Progress() {
    const int total = rows_.RowCount();
    return ProgressLine(err_, !options_.quiet && env_.errorIsTerminal && total > kProgressAbove,
                        total);
  }

  int ReportFailures(const std::vector<platform::FileFailure>& failures) {
    for (const platform::FileFailure& failure : failures) {
      Error(failure.path + ": " + failure.reason);
    }
    return kWriteFailed;
  }

  int Export(const std::string& folder) {
    ProgressLine progress = Progress();
    std::vector<platform::FileFailure> failures =
        mdlMain::SaveAllPcx(archive_, rows_, folder, [&] { progress.Step(); });
    progress.End();
    if (options_.png) {
      for (int r = 0; r < rows_.RowCount(); ++r) {
        if (auto failure = SavePng(folder, r)) failures.push_back(std::move(*failure));
      }
    }
    if (!failures.empty()) return ReportFailures(failures);
    Say(std::to_string(rows_.RowCount()) + " sprites exported into " + folder);
    return kOk;
  }

  // The sprite of row r as the viewer decodes it, into a PNG file named like its PCX file.
  std::optional<platform::FileFailure> SavePng(const std::string& folder, int r) {
    const std::string& pcxName = rows_.Text(r, Column::PcxName);
    if (pcxName.size() < 4) return std::nullopt;  // a subfile the chain never reached
    const std::string path = folder + pcxName.substr(0, pcxName.size() - 4) + ".png";
    std::vector<std::uint8_t> image;
    if (auto why = mdlMain::BuildSpriteImage(archive_, rows_, r, image)) {
      return platform::FileFailure{path, *why, true};
    }
    viewer::PcxHeader header;
    viewer::PcxHeaderCopy copy;
    if (viewer::SetPcx(image, header, copy)) {
      return platform::FileFailure{path, "the sprite is not an 8-bit run-length PCX image", true};
    }
    viewer::PixelGrid grid;
    viewer::PcxRle(image, header, grid);
    Palette palette{};
    if (image.size() >= kPaletteSize) {
      std::copy(image.end() - kPaletteSize, image.end(), palette.begin());
    }
    // The grid may carry the padding byte of an odd line as a column; the picture does not.
    const std::int32_t declared =
        viewer::PcxHeader::Value(header.XMax) - viewer::PcxHeader::Value(header.XMin) + 1;
    const std::int32_t width =
        declared >= 1 && declared < grid.GridWidth() ? declared : grid.GridWidth();
    return WritePng(path, width, grid.GridHeight(), static_cast<std::size_t>(grid.GridWidth()),
                    grid.Cells(), palette);
  }

  // The warning that the window asks with before Make Text and Build SFF; the command goes on.
  void WarnOfSharedNumbers() {
    const std::vector<mdlMain::SharedNumbers> shared = mdlMain::DuplicateSprites(rows_);
    if (shared.empty()) return;
    err_ << env_.catalog.Text(Msg::MSG_018_001) << "\n";
    for (const mdlMain::SharedNumbers& numbers : shared) {
      err_ << "  " << numbers.group << ", " << numbers.item << "\n";
    }
  }

  int MakeText(const std::string& folder) {
    WarnOfSharedNumbers();
    mdlMain::BuildFileNames names =
        mdlMain::MakeTextFileNames(folder + archive_.SffBaseName + "_SFF.txt", env_.page);
    if (auto failure =
            mdlMain::WriteBuildFiles(names, rows_, sffName_, env_.programFolder, env_.page)) {
      return ReportFailures({*failure});
    }
    Say("wrote " + names.parameterPath + " and " + names.BatchPath());
    return kOk;
  }

  int Build(const std::string& folder) {
    WarnOfSharedNumbers();
    mdlMain::BuildRequest request{folder, sffName_, env_.programFolder, env_.page, 0};
    ProgressLine progress = Progress();
    // The export is over once the batch runs.
    mdlMain::BuildReport report = mdlMain::BuildSff(
        archive_, rows_, request, [&] { progress.Step(); }, [&] { progress.End(); });
    progress.End();
    switch (report.stop) {
      case mdlMain::BuildStop::MissingCompanion:
        Error(report.missingCompanion + ": missing; the build needs it beside tessaly-cli");
        return kNoSffMade;
      case mdlMain::BuildStop::SharedPaletteOutside:
        Error(rows_.Text(report.rowWithoutPalette, Column::PcxName) +
              ": this sprite has no palette, since the archive keeps its shared palette outside "
              "the file; no SFF file can be built from it");
        return kNoSffMade;
      case mdlMain::BuildStop::Export:
      case mdlMain::BuildStop::BuildFiles:
        return ReportFailures(report.failures);
      case mdlMain::BuildStop::RunFailed:
        Error("the build batch in " + folder + " could not be run");
        return kNoSffMade;
      case mdlMain::BuildStop::Ended:
        break;
    }
    const mdlMain::BuildOutcome& outcome = report.outcome;
    if (!outcome.made) {
      Error("no SFF file was made; the last lines of " + folder +
            std::string(mdlMain::kBuildLogName) + ":");
      for (const std::string& line : outcome.logTail) err_ << "  " << line << "\n";
      return kNoSffMade;
    }
    Say(outcome.sffPath + ": " + std::to_string(outcome.imageCount) + " images");
    return kOk;
  }

  const Options& options_;
  const Environment& env_;
  std::ostream& out_;
  std::ostream& err_;
  SffArchive archive_;
  SpriteList rows_;
  std::string sffName_;
};

}  // namespace

std::string HelpText() {
  return "usage: tessaly-cli COMMAND FILE.sff [DIR] [OPTIONS]\n"
         "\n"
         "Commands:\n"
         "  check FILE.sff            load the file and print its header facts\n"
         "  list FILE.sff             print the sprite rows, in list order, with all ten columns\n"
         "  export FILE.sff DIR       write every sprite as a PCX file into DIR (Save All PCX)\n"
         "  make-text FILE.sff DIR    write NAME_SFF.txt and NAME_SFFBuild.bat into DIR\n"
         "  build FILE.sff DIR        export, write both files and run the batch in DIR\n"
         "\n"
         "Options:\n"
         "  --format tsv|json         list: tab-separated with a header line (default), or JSON\n"
         "  --png                     export: also an indexed PNG file per sprite\n"
         "  -y, --yes                 go on with a file that is not in shared-palette mode\n"
         "  -q, --quiet               print nothing but errors\n"
         "  -h, --help                print this help\n"
         "  --version                 print the version\n"
         "\n"
         "Exit codes:\n"
         "  0 done   1 usage   2 input file unreadable   3 refused as damaged\n"
         "  4 palette-mode question declined (no --yes)   5 a write failed\n"
         "  6 the build made no SFF file\n";
}

int Run(const std::vector<std::string>& arguments, const Environment& environment,
        std::ostream& out, std::ostream& err) {
  Options options;
  if (auto problem = Parse(arguments, options)) {
    err << "tessaly-cli: " << *problem << "\n" << HelpText();
    return kUsage;
  }
  if (options.help) {
    out << HelpText();
    return kOk;
  }
  if (options.version) {
    out << "tessaly-cli " << TESSALY_VERSION << "\n";
    return kOk;
  }
  return Session(options, environment, out, err).Run();
}

}  // namespace tessaly::cli
