#include "cli/cli.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <variant>

#include "archive/duplicate_sprites.h"
#include "archive/palette_file.h"
#include "archive/parallel_writes.h"
#include "archive/pcx_export.h"
#include "archive/png_image.h"
#include "archive/sff_loader.h"
#include "archive/sprite_facts.h"
#include "archive/sprite_picture.h"
#include "archive/text_helpers.h"
#include "build/build_batch.h"
#include "build/build_sff.h"
#include "cli/script_text.h"
#include "mainwin/character_palettes.h"
#include "mainwin/program_version.h"
#include "platform/paths.h"

namespace tessaly::cli {
namespace {

using mdlGlobal::Msg;

// The most sprites named when a build is refused for them, as the window names them.
constexpr std::size_t kSpritesNamed = 10;
// Export and build show a progress line for more sprites than this.
constexpr int kProgressAbove = 1000;

constexpr const char* kKeys[kColumnCount] = {"SortNo", "GroupNo",  "ItemNo", "PalType", "SortKey",
                                             "P.Pos",  "PCX Name", "axisX",  "axisY",   "PcxPath"};

// The command line as parsed; each option of kOptions sets its own field.
struct Options {
  std::string command;
  std::vector<std::string> operands;
  bool yes = false;
  bool quiet = false;
  bool png = false;
  bool replace = false;
  bool opaque = false;
  std::optional<std::string> palette;  // FILE.act, or N for palN of the definition file
  std::optional<std::string> format;   // as given; the command's default when absent
  bool help = false;
  bool version = false;
  std::vector<std::string_view> given;  // the long names of the options given, for the check
};

// One option. A command takes the general ones and those its entry in Commands() names. Adding
// an option is a field in Options, an entry here and its name in the commands that take it.
struct OptionSpec {
  std::string_view name;    // "--format"
  std::string_view letter;  // "-y", or empty
  std::string_view value;   // the value it takes as the help shows it; empty for a switch
  std::string_view help;
  bool general;  // taken by every command
  void (*take)(Options&, const std::string& value);
};

const OptionSpec kOptions[] = {
    {"--format", "", "FORMAT", "the form of the output", false,
     [](Options& o, const std::string& v) { o.format = v; }},
    {"--png", "", "", "also write an 8-bit indexed PNG file per sprite", false,
     [](Options& o, const std::string&) { o.png = true; }},
    {"--replace", "", "", "let the new SFF file replace FILE.sff when DIR is its folder", false,
     [](Options& o, const std::string&) { o.replace = true; }},
    {"--opaque", "", "", "with --png: colour 0 opaque, not marked transparent", false,
     [](Options& o, const std::string&) { o.opaque = true; }},
    {"--palette", "", "FILE.act|N", "a palette file, or N for palN of the definition file", false,
     [](Options& o, const std::string& v) { o.palette = v; }},
    {"--yes", "-y", "", "go on with a file that is not in shared-palette mode", true,
     [](Options& o, const std::string&) { o.yes = true; }},
    {"--quiet", "-q", "", "print nothing but errors", true,
     [](Options& o, const std::string&) { o.quiet = true; }},
    {"--help", "-h", "", "print the help; after a command, the command's own", true,
     [](Options& o, const std::string&) { o.help = true; }},
    {"--version", "", "", "print the version", true,
     [](Options& o, const std::string&) { o.version = true; }},
};

const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    if (name == option.name || (!option.letter.empty() && name == option.letter)) return &option;
  }
  return nullptr;
}

// What a command works with while it runs.
struct Context {
  const Options& options;
  const Environment& env;
  std::ostream& out;
  std::ostream& err;

  void Error(const std::string& text) const { err << "tessaly-cli: " << text << "\n"; }
  void Say(const std::string& text) const {
    if (!options.quiet) out << text << "\n";
  }
  std::string Format() const;
};

using Handler = int (*)(Context&);

// One command: how it is called, what it takes and what runs it.
struct CommandSpec {
  std::string_view name;
  std::string_view operands;  // as the usage line shows them
  std::size_t least;          // operands
  std::size_t most;
  // The values --format takes, the default first; empty when the command takes no --format.
  std::vector<std::string_view> formats;
  std::vector<std::string_view> options;  // its own options, besides the general ones
  std::string_view summary;               // its line in the general help
  std::string_view help;                  // its own help, below its usage line
  Handler run;
};

constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

const std::vector<CommandSpec>& Commands();

const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& command : Commands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::string Context::Format() const {
  return options.format.value_or(std::string(FindCommand(options.command)->formats.front()));
}

std::string Joined(const std::vector<std::string_view>& words, std::string_view between) {
  std::string joined;
  for (std::string_view word : words) {
    if (!joined.empty()) joined += between;
    joined += word;
  }
  return joined;
}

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
      continue;
    }
    if (a == "--") {
      optionsEnd = true;
      continue;
    }
    const std::size_t equals = a.starts_with("--") ? a.find('=') : std::string::npos;
    const std::string name = a.substr(0, equals);
    const OptionSpec* option = FindOption(name);
    if (option == nullptr) return "unknown option " + name;
    std::string value;
    if (option->value.empty()) {
      if (equals != std::string::npos) return name + " takes no value";
    } else if (equals != std::string::npos) {
      value = a.substr(equals + 1);
    } else if (++i < arguments.size()) {
      value = arguments[i];
    } else {
      return name + " needs a value";
    }
    option->take(options, value);
    options.given.push_back(option->name);
  }
  if (options.help && options.command.empty()) return std::nullopt;
  if (options.version) return std::nullopt;
  if (options.command.empty()) return "no command given";
  const CommandSpec* command = FindCommand(options.command);
  if (command == nullptr) return "unknown command " + options.command;
  if (options.help) return std::nullopt;
  for (std::string_view name : options.given) {
    const OptionSpec* option = FindOption(name);
    if (!option->general && std::find(command->options.begin(), command->options.end(), name) ==
                                command->options.end()) {
      return std::string(name) + " is not an option of " + options.command;
    }
  }
  const std::size_t count = options.operands.size();
  if (count < command->least || count > command->most) {
    return options.command + " takes " + std::string(command->operands);
  }
  if (options.format && std::find(command->formats.begin(), command->formats.end(),
                                  *options.format) == command->formats.end()) {
    return options.command + " --format takes " + Joined(command->formats, " or ") + ", not \"" +
           *options.format + "\"";
  }
  // Alone it would change nothing, and the PNG files asked for would silently not be made.
  if (options.opaque && !options.png) return "--opaque goes with --png";
  return std::nullopt;
}

// A folder given on the command line, ending with the separator as the work folder does.
std::string AsFolder(std::string folder) {
  if (folder.empty() || folder.back() != platform::kPathSeparator) {
    folder += platform::kPathSeparator;
  }
  return folder;
}

// An SFF file loaded as Open SFF loads it.
struct Opened {
  std::string path;
  std::string name;  // the file's name as the main window shows it
  SffArchive archive;
  SpriteList rows;
  // The character's palette files; one of them stands in for a missing shared palette.
  mdlGlobal::CharacterPalettes palettes;
};

std::string PaletteQuestion(const mdlGlobal::MessageCatalog& c) {
  return c.Text(Msg::MSG_009_001) + "\n" + c.Text(Msg::MSG_009_002) + "\n\n" +
         c.Text(Msg::MSG_009_003) + "\n" + c.Text(Msg::MSG_009_004);
}

// Whether a file that is not in shared-palette mode is taken only after the palette question
// (answered by --yes), or at once, by a command that only reads it.
enum class Question { Ask, Skip };

// Loads path into opened and returns kOk, or says why not and returns the exit code.
int Open(const Context& c, const std::string& path, Question question, Opened& opened) {
  opened.path = path;
  opened.name = mdlGlobal::FileNameOf(path);
  bool declined = false;
  mdlMain::LoadResult loaded =
      mdlMain::LoadSff(path, opened.name, opened.archive, opened.rows, [&] {
        if (question == Question::Skip || c.options.yes) return true;
        declined = true;
        return false;
      });
  if (loaded.outcome == mdlMain::LoadOutcome::Refused) {
    c.Error(loaded.reason);
    return loaded.unreadable ? kUnreadable : kDamaged;
  }
  if (declined) {
    c.err << PaletteQuestion(c.env.catalog) << "\n";
    c.Error(path + ": not in shared-palette mode; --yes goes on");
    return kDeclined;
  }
  opened.palettes = mdlGlobal::TakeCharacterPalettes(path, opened.archive);
  return kOk;
}

// The output of a command over several files: one block a file, set apart by a blank line; in
// JSON the blocks are the values of one array, so that the output stays one document. One file
// gives its block alone.
class Blocks {
 public:
  Blocks(const Context& c, bool json)
      : out_(c.out),
        json_(json),
        several_(c.options.operands.size() > 1),
        shown_(!c.options.quiet) {
    if (shown_ && json_ && several_) out_ << "[";
  }
  ~Blocks() {
    if (shown_ && json_ && several_) out_ << (count_ == 0 ? "]\n" : "\n]\n");
  }
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;

  // block is written whole, with its last line end; JSON blocks come without it.
  void Add(const std::string& block) {
    if (!shown_) return;
    if (json_ && several_) {
      out_ << (count_ == 0 ? "\n" : ",\n") << block;
    } else {
      out_ << (count_ == 0 ? "" : "\n") << block << (json_ ? "\n" : "");
    }
    ++count_;
  }

 private:
  std::ostream& out_;
  bool json_;
  bool several_;
  bool shown_;
  int count_ = 0;
};

// Runs each on every file operand that loads, and returns the worst (highest) exit code.
int EachFile(const Context& c, Question question, const std::function<int(const Opened&)>& each) {
  int worst = kOk;
  for (const std::string& path : c.options.operands) {
    Opened opened;
    int code = Open(c, path, question, opened);
    if (code == kOk) code = each(opened);
    worst = std::max(worst, code);
  }
  return worst;
}

// The formats of version-2 sprites, in the order check names them.
struct FormatKey {
  std::uint8_t format;
  std::string_view key;   // of the count in check's JSON
  std::string_view name;  // in check's lines
};
constexpr FormatKey kSff2Formats[] = {{0, "format_raw", "raw"},
                                      {2, "format_rle8", "RLE8"},
                                      {3, "format_rle5", "RLE5"},
                                      {4, "format_lz5", "LZ5"},
                                      {10, "format_png_indexed", "PNG indexed"},
                                      {11, "format_png_rgb", "PNG RGB"},
                                      {12, "format_png_rgba", "PNG RGBA"}};

// A version-2 archive has no chain and no shared palette: its palettes, and how many sprites
// (linked ones by their target's) are stored in each format.
ScriptRecord Sff2HeaderFacts(const Opened& opened) {
  const SffArchive& archive = opened.archive;
  std::int64_t linked = 0;
  for (const SpriteRecord& record : archive.SpriteTable) linked += record.DataLength == 0 ? 1 : 0;
  ScriptValue default_palette = nullptr;
  if (archive.DefaultPalette >= 0) default_palette = std::int64_t{archive.DefaultPalette};
  ScriptRecord facts = {{"file", opened.path},
                        {"version", mdlMain::SffVersionText(archive.SffBuffer)},
                        {"images", std::int64_t{archive.SffImageCount}},
                        {"palettes", static_cast<std::int64_t>(archive.Sff2Palettes.size())},
                        {"default_palette", default_palette},
                        {"linked", linked}};
  for (const FormatKey& format : kSff2Formats) {
    std::int64_t count = 0;
    for (const Sff2Sprite& sprite : archive.Sff2Sprites) count += sprite.Format == format.format;
    facts.push_back({format.key, count});
  }
  return facts;
}

ScriptRecord HeaderFacts(const Opened& opened) {
  const SffArchive& archive = opened.archive;
  if (archive.Version == 2) return Sff2HeaderFacts(opened);
  const std::vector<SpriteRecord>& table = archive.SpriteTable;
  // Counted as sprites lists them: a subfile that links to 0 and stores nothing is linked too.
  std::int64_t linked = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    linked += table[i].LinkIndex != 0 || (i != 0 && table[i].ImageOf == 0) ? 1 : 0;
  }
  const std::int64_t mode = archive.SffBuffer.at(32);
  ScriptValue endSubfile = nullptr;
  ScriptValue endOffset = nullptr;
  const std::int32_t reached = archive.ChainLength;
  if (reached > 0) {
    // Subfile 0 lies at 512, every later one where its predecessor points.
    endSubfile = std::int64_t{reached - 1};
    endOffset =
        std::int64_t{reached == 1 ? 512 : table[static_cast<std::size_t>(reached - 2)].NextOffset};
  }
  return {{"file", opened.path},
          {"version", mdlMain::SffVersionText(archive.SffBuffer)},
          {"images", std::int64_t{archive.SffImageCount}},
          {"palette_mode", mode},
          {"shared_palette", mode == 1},
          {"palette_owner", std::int64_t{archive.PaletteOwner}},
          {"shared_palette_from", opened.palettes.SharedPaletteText(archive)},
          {"linked", linked},
          {"chain_end_subfile", endSubfile},
          {"chain_end_offset", endOffset},
          {"subfiles_reached", std::int64_t{reached}}};
}

// The header facts as lines for a person to read.
std::string FactsText(const ScriptRecord& facts) {
  auto number = [&](std::string_view key) {
    for (const ScriptField& field : facts) {
      if (field.key == key) return std::get<std::int64_t>(field.value);
    }
    return std::int64_t{0};
  };
  const std::string& version = std::get<std::string>(facts[1].value);
  std::string text = "file: " + std::get<std::string>(facts.front().value) + "\n";
  text += "version: " + version + "\n";
  text += "images: " + std::to_string(number("images")) + "\n";
  if (version.starts_with("2.")) {
    text += "palettes: " + std::to_string(number("palettes"));
    for (const ScriptField& field : facts) {
      if (field.key != "default_palette" || !std::holds_alternative<std::int64_t>(field.value)) {
        continue;
      }
      text += ", the default is palette " + std::to_string(std::get<std::int64_t>(field.value));
    }
    text += "\nlinked: " + std::to_string(number("linked")) + "\nformats:";
    const char* separator = " ";
    for (const FormatKey& format : kSff2Formats) {
      text += separator + std::string(format.name) + " " + std::to_string(number(format.key));
      separator = ", ";
    }
    return text + "\n";
  }
  const std::int64_t mode = number("palette_mode");
  text +=
      "palette mode: " + std::to_string(mode) + (mode == 1 ? " (shared)" : " (not shared)") + "\n";
  text += "palette owner: subfile " + std::to_string(number("palette_owner")) + "\n";
  for (const ScriptField& field : facts) {
    if (field.key == "shared_palette_from") {
      text += "shared palette: " + std::get<std::string>(field.value) + "\n";
    }
  }
  text += "linked: " + std::to_string(number("linked")) + "\n";
  const std::int64_t reached = number("subfiles_reached");
  if (reached == 0) return text + "chain end: no subfile\n";
  return text + "chain end: subfile " + std::to_string(number("chain_end_subfile")) +
         " at offset " + mdlGlobal::Hex(number("chain_end_offset")) + ", " +
         std::to_string(reached) + " of " + std::to_string(number("images")) +
         " subfiles reached\n";
}

// The character's palette files found beside the archive, and the definition files passed over.
std::string PaletteFilesText(const Opened& opened) {
  const mdlGlobal::CharacterPalettes& palettes = opened.palettes;
  std::string text;
  for (const mdlGlobal::PaletteFileEntry& entry : palettes.files) {
    text += "palette file: " + entry.Caption();
    text += entry.palette ? "\n" : " (cannot be read: " + entry.failure + ")\n";
  }
  for (const std::string& note : palettes.notes) text += "note: " + note + "\n";
  return text;
}

int CheckCommand(Context& c) {
  const bool json = c.Format() == "json";
  Blocks blocks(c, json);
  return EachFile(c, Question::Skip, [&](const Opened& opened) {
    const ScriptRecord facts = HeaderFacts(opened);
    const std::string indent = c.options.operands.size() > 1 ? "  " : "";
    blocks.Add(json ? indent + JsonObject(facts) : FactsText(facts) + PaletteFilesText(opened));
    return kOk;
  });
}

std::string RowsJson(const SpriteList& rows, std::string_view indent) {
  const int n = rows.RowCount();
  std::string json = "[";
  for (int r = 0; r < n; ++r) {
    json += (r == 0 ? "\n" : ",\n") + std::string(indent) + "  {";
    for (int col = 0; col < kColumnCount; ++col) {
      json += (col == 0 ? "" : ", ") + JsonString(kKeys[col]) + ": " +
              JsonString(rows.Text(r, static_cast<Column>(col)));
    }
    json += "}";
  }
  return json + (n == 0 ? "]" : "\n" + std::string(indent) + "]");
}

std::string RowsTsv(const SpriteList& rows) {
  std::string tsv;
  for (int col = 0; col < kColumnCount; ++col) tsv += (col == 0 ? "" : "\t") + TsvField(kKeys[col]);
  tsv += "\n";
  for (int r = 0; r < rows.RowCount(); ++r) {
    for (int col = 0; col < kColumnCount; ++col) {
      tsv += (col == 0 ? "" : "\t") + TsvField(rows.Text(r, static_cast<Column>(col)));
    }
    tsv += "\n";
  }
  return tsv;
}

int ListCommand(Context& c) {
  const bool json = c.Format() == "json";
  const bool several = c.options.operands.size() > 1;
  Blocks blocks(c, json);
  return EachFile(c, Question::Ask, [&](const Opened& opened) {
    if (c.options.quiet) return kOk;
    if (!json) {
      blocks.Add((several ? "file: " + TsvField(opened.path) + "\n" : "") + RowsTsv(opened.rows));
    } else if (several) {
      blocks.Add("  {\"file\": " + JsonString(opened.path) +
                 ", \"rows\": " + RowsJson(opened.rows, "  ") + "}");
    } else {
      blocks.Add(RowsJson(opened.rows, ""));
    }
    return kOk;
  });
}

// A sprite's facts as the typed record that sprites prints; a subfile never reached is null but
// for its index.
ScriptRecord ScriptRecordOf(const SpriteFacts& s) {
  auto known = [&](std::int64_t value) -> ScriptValue {
    if (!s.reached) return nullptr;
    return value;
  };
  auto optional = [&](const std::optional<std::int32_t>& value) -> ScriptValue {
    if (!value) return nullptr;
    return std::int64_t{*value};
  };
  ScriptValue palette = nullptr;
  ScriptValue format = nullptr;
  if (s.version == 2) {
    palette = optional(s.paletteIndex);
  } else if (s.reached) {
    palette = std::string(s.sharedPalette ? "shared" : "own");
  }
  if (s.reached) format = s.format;
  return {{"index", std::int64_t{s.index}},
          {"group", known(s.group)},
          {"item", known(s.item)},
          {"axis_x", known(s.axisX)},
          {"axis_y", known(s.axisY)},
          {"width", optional(s.width)},
          {"height", optional(s.height)},
          {"linked_to", optional(s.linkedTo)},
          {"palette", palette},
          {"format", format},
          {"data_offset", known(s.dataOffset)},
          {"data_length", known(s.dataLength)}};
}

int SpritesCommand(Context& c) {
  Opened opened;
  if (const int code = Open(c, c.options.operands[0], Question::Skip, opened); code != kOk) {
    return code;
  }
  if (c.options.quiet) return kOk;
  const std::vector<SpriteFacts> all = SpriteFactsOf(opened.archive);
  if (c.Format() == "tsv") {
    c.out << TsvKeys(ScriptRecordOf(SpriteFacts{})) << "\n";
    for (const SpriteFacts& facts : all) c.out << TsvValues(ScriptRecordOf(facts)) << "\n";
    return kOk;
  }
  c.out << "[";
  for (const SpriteFacts& facts : all) {
    c.out << (&facts == &all.front() ? "\n  " : ",\n  ") << JsonObject(ScriptRecordOf(facts));
  }
  c.out << (all.empty() ? "]\n" : "\n]\n");
  return kOk;
}

// The progress line of an export, on a terminal and for a large file only: Show with the files
// written so far while the export runs, End once it is over (a row without a file of its own is
// not counted). A line is written for each hundred files more.
class ProgressLine {
 public:
  ProgressLine(const Context& c, int total)
      : err_(c.err),
        shown_(!c.options.quiet && c.env.errorIsTerminal && total > kProgressAbove),
        total_(total) {}
  void Show(int written) {
    if (!shown_ || written / 100 == done_ / 100) return;
    done_ = written;
    Write();
  }
  void End(int written) {
    if (!shown_) return;
    if (written != done_ || done_ == 0) {
      done_ = written;
      Write();
    }
    err_ << "\n";
    shown_ = false;
  }

 private:
  void Write() { err_ << "\rexport: " << done_ << " of " << total_ << " sprites" << std::flush; }

  std::ostream& err_;
  bool shown_;
  int total_;
  int done_ = 0;
};

int ReportFailures(const Context& c, const std::vector<platform::FileFailure>& failures) {
  for (const platform::FileFailure& failure : failures) {
    c.Error(failure.path + ": " + failure.reason);
  }
  return kWriteFailed;
}

// The sprite of row r as the viewer decodes it, into a PNG file named like its PCX file.
// shared, when given, stands in for the shared palette of the sprites that take it. Colour 0 is
// marked transparent, as the engine draws it, unless the PNG is to be opaque.
std::optional<platform::FileFailure> SavePng(const Opened& opened, const std::string& folder, int r,
                                             const Palette* shared, bool opaque) {
  const SpriteList& rows = opened.rows;
  // The rows of the PCX export, under the same names.
  const std::optional<std::string> pcxPath = mdlMain::ExportPath(rows, folder, r);
  if (!pcxPath || pcxPath->size() < 4) return std::nullopt;
  const std::string path = pcxPath->substr(0, pcxPath->size() - 4) + ".png";
  SpritePicture picture;
  if (auto why = PictureOfRow(opened.archive, rows, r, picture)) {
    // A sprite that cannot be decoded (RLE5) is named with the sprites that are not exported.
    if (mdlMain::NotPcx(opened.archive, rows, r)) return std::nullopt;
    return platform::FileFailure{path, *why, true};
  }
  if (picture.rgba) return WriteRgbaPng(path, picture.width, picture.height, picture.cells);
  if (shared != nullptr && mdlMain::TakesSharedPalette(opened.archive, rows, r)) {
    picture.palette = *shared;
  }
  return WriteIndexedPng(
      path, {picture.width, picture.height, static_cast<std::size_t>(picture.width), picture.cells,
             picture.palette, !opaque});
}

// The file and the folder of export, make-text and build, or the exit code of a failed load or
// of a folder that cannot be made. A missing folder is made with its missing parents, once the
// file has loaded; one that cannot be is reported once, not once for every file meant for it.
int OpenWithFolder(const Context& c, Opened& opened, std::string& folder) {
  folder = AsFolder(c.options.operands[1]);
  if (const int code = Open(c, c.options.operands[0], Question::Ask, opened); code != kOk) {
    return code;
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    c.Error(folder + ": the folder cannot be made: " + error.message());
    return kWriteFailed;
  }
  return kOk;
}

// The palette --palette names: a file, or palN of the definition file. Says why not and returns
// nothing when it cannot be read.
std::optional<Palette> ChosenPalette(const Context& c, const Opened& opened) {
  const std::string& value = *c.options.palette;
  const bool number =
      !value.empty() && value.size() <= 2 &&
      std::all_of(value.begin(), value.end(), [](char d) { return d >= '0' && d <= '9'; });
  if (number) {
    const int n = std::stoi(value);
    if (n < 1 || n > mdlGlobal::kCharacterPaletteKeys) {
      c.Error("--palette " + value + ": the definition file names pal1 to pal12");
      return std::nullopt;
    }
    const mdlGlobal::CharacterPalettes& palettes = opened.palettes;
    if (const mdlGlobal::PaletteFileEntry* entry = palettes.Key(n)) return entry->palette;
    if (palettes.definitionName.empty()) {
      c.Error(opened.path + ": no definition file beside it names it, so it has no pal" + value);
      return std::nullopt;
    }
    for (const mdlGlobal::PaletteFileEntry& entry : palettes.files) {
      if (entry.key == "pal" + std::to_string(n)) {
        c.Error(entry.path + ": cannot be read: " + entry.failure);
        return std::nullopt;
      }
    }
    c.Error(palettes.definitionName + " names no pal" + std::to_string(n));
    return std::nullopt;
  }
  auto read = mdlMain::ReadPaletteFile(value);
  if (auto* failure = std::get_if<platform::FileFailure>(&read)) {
    c.Error(failure->path + ": cannot be read: " + failure->reason);
    return std::nullopt;
  }
  return std::get<Palette>(read);
}

// The palette --palette names, into chosen. Without a shared palette of its own the archive
// takes it everywhere (UseStandInPalette); with one, the archive stays as it is. Returns the exit
// code of a palette that cannot be read, else kOk.
int TakeChosenPalette(const Context& c, Opened& opened, std::optional<Palette>& chosen) {
  if (!c.options.palette) return kOk;
  chosen = ChosenPalette(c, opened);
  if (!chosen) return kUnreadable;
  if (opened.archive.SharedPaletteFrom != SharedPaletteSource::File) {
    mdlMain::UseStandInPalette(opened.archive, *chosen);
  }
  return kOk;
}

int ExportCommand(Context& c) {
  Opened opened;
  std::string folder;
  if (const int code = OpenWithFolder(c, opened, folder); code != kOk) return code;
  std::optional<Palette> chosen;
  if (const int code = TakeChosenPalette(c, opened, chosen); code != kOk) return code;
  SffArchive& archive = opened.archive;
  if (chosen && archive.SharedPaletteFrom == SharedPaletteSource::File && !c.options.png) {
    c.Error(
        "--palette recolours only the PNG files of an archive with a shared palette of its "
        "own; add --png; see tessaly-cli --help");
    return kUsage;
  }
  if (archive.SharedPaletteFrom == SharedPaletteSource::Missing && !c.options.yes) {
    c.err << c.env.catalog.Text(Msg::MSG_031_001) << "\n";
    c.Error(opened.path +
            ": the archive keeps its shared palette outside the file and no palette file stands "
            "in for it; --palette FILE.act gives one, --yes goes on");
    return kDeclined;
  }
  const Palette* recolour =
      chosen && archive.SharedPaletteFrom == SharedPaletteSource::File ? &*chosen : nullptr;
  ProgressLine progress(c, opened.rows.RowCount());
  mdlMain::ExportControl control;
  std::vector<platform::FileFailure> failures = mdlMain::SaveAllPcx(
      opened.archive, opened.rows, folder, [&] { progress.Show(control.written); }, control);
  progress.End(control.written);
  if (c.options.png) {
    // From several threads too: nothing changes the rows or the archive meanwhile.
    std::vector<std::string> paths;
    std::vector<int> rowOf;
    for (int r = 0; r < opened.rows.RowCount(); ++r) {
      const std::optional<std::string> pcxPath = mdlMain::ExportPath(opened.rows, folder, r);
      if (!pcxPath || pcxPath->size() < 4) continue;
      paths.push_back(pcxPath->substr(0, pcxPath->size() - 4) + ".png");
      rowOf.push_back(r);
    }
    mdlMain::ExportControl pngControl;
    mdlMain::WritesDone png = mdlMain::WriteInParallel(
        paths,
        [&](std::size_t k, std::vector<std::uint8_t>&) {
          return SavePng(opened, folder, rowOf[k], recolour, c.options.opaque);
        },
        [] {}, pngControl);
    failures.insert(failures.end(), std::make_move_iterator(png.failures.begin()),
                    std::make_move_iterator(png.failures.end()));
  }
  // Named once, after every file that could be written.
  for (const mdlMain::RowNotPcx& left : mdlMain::RowsNotPcx(opened.archive, opened.rows)) {
    c.Error(folder + opened.rows.Text(left.row, Column::PcxName) +
            ": not exported: " + left.reason);
  }
  if (!failures.empty()) return ReportFailures(c, failures);
  // The rows that got a PCX file: not those named above, nor those that name no image.
  int exported = 0;
  for (int r = 0; r < opened.rows.RowCount(); ++r) {
    exported += mdlMain::ExportPath(opened.rows, folder, r) &&
                !mdlMain::NotPcx(opened.archive, opened.rows, r);
  }
  c.Say(std::to_string(exported) + " sprites exported into " + folder);
  return kOk;
}

// The sprites that keep a version-2 archive from being built as a version-1 one, or false.
bool RefusedForSpritesWithoutPcx(const Context& c, const Opened& opened,
                                 const std::vector<mdlMain::RowNotPcx>& left) {
  if (left.empty()) return false;
  c.Error(opened.path +
          ": RGB, RGBA and RLE5 sprites cannot be PCX files, so no SFF file can be "
          "built from it:");
  for (std::size_t i = 0; i < left.size() && i < kSpritesNamed; ++i) {
    c.err << "  " << opened.rows.Text(left[i].row, Column::PcxName) << ": " << left[i].reason
          << "\n";
  }
  if (left.size() > kSpritesNamed) c.err << "  (+" << left.size() - kSpritesNamed << ")\n";
  return true;
}

// The warning that the window asks with before Make Text and Build SFF; the command goes on.
void WarnOfSharedNumbers(const Context& c, const SpriteList& rows) {
  const std::vector<mdlMain::SharedNumbers> shared = mdlMain::DuplicateSprites(rows);
  if (shared.empty()) return;
  c.err << c.env.catalog.Text(Msg::MSG_018_001) << "\n";
  for (const mdlMain::SharedNumbers& numbers : shared) {
    c.err << "  " << numbers.group << ", " << numbers.item << "\n";
  }
}

int MakeTextCommand(Context& c) {
  Opened opened;
  std::string folder;
  if (const int code = OpenWithFolder(c, opened, folder); code != kOk) return code;
  if (RefusedForSpritesWithoutPcx(c, opened, mdlMain::RowsNotPcx(opened.archive, opened.rows))) {
    return kWriteFailed;
  }
  WarnOfSharedNumbers(c, opened.rows);
  mdlMain::BuildFileNames names =
      mdlMain::MakeTextFileNames(folder + opened.archive.SffBaseName + "_SFF.txt", c.env.page);
  if (auto failure = mdlMain::WriteBuildFiles(names, opened.rows, opened.name, c.env.programFolder,
                                              c.env.page)) {
    return ReportFailures(c, {*failure});
  }
  c.Say("wrote " + names.parameterPath + " and " + names.BatchPath());
  return kOk;
}

int BuildCommand(Context& c) {
  Opened opened;
  std::string folder;
  if (const int code = OpenWithFolder(c, opened, folder); code != kOk) return code;
  std::optional<Palette> chosen;
  if (const int code = TakeChosenPalette(c, opened, chosen); code != kOk) return code;
  if (chosen && opened.archive.SharedPaletteFrom == SharedPaletteSource::File) {
    c.Error(
        "--palette changes a build only of an archive that keeps its shared palette outside "
        "the file; see tessaly-cli --help");
    return kUsage;
  }
  const SpriteList& rows = opened.rows;
  WarnOfSharedNumbers(c, rows);
  mdlMain::BuildRequest request{folder,     opened.name, c.env.programFolder,
                                c.env.page, 0,           c.options.replace};
  ProgressLine progress(c, rows.RowCount());
  mdlMain::ExportControl control;
  // The export is over once the batch runs.
  mdlMain::BuildReport report = mdlMain::BuildSff(
      opened.archive, rows, request, control, [&] { progress.Show(control.written); },
      [&] { progress.End(control.written); });
  progress.End(control.written);
  switch (report.stop) {
    case mdlMain::BuildStop::WouldReplaceOpened:
      c.Error(folder + opened.name + ": the new SFF file would replace " + opened.path +
              ", the archive it is built from; --replace lets it");
      return kWriteFailed;
    case mdlMain::BuildStop::NotPcxSprites:
      RefusedForSpritesWithoutPcx(c, opened, report.notPcx);
      return kNoSffMade;
    case mdlMain::BuildStop::MissingCompanion:
      c.Error(report.missingCompanion + ": missing; the build needs it beside tessaly-cli");
      return kNoSffMade;
    case mdlMain::BuildStop::SharedPaletteOutside:
      c.Error(rows.Text(report.rowWithoutPalette, Column::PcxName) +
              ": this sprite has no palette, since the archive keeps its shared palette outside "
              "the file; no SFF file can be built from it");
      return kNoSffMade;
    case mdlMain::BuildStop::Export:
    case mdlMain::BuildStop::BuildFiles:
      return ReportFailures(c, report.failures);
    case mdlMain::BuildStop::RunFailed:
      c.Error("the build batch in " + folder + " could not be run");
      return kNoSffMade;
    case mdlMain::BuildStop::Stopped:  // the command line ends by its signal instead
      c.Error("the export into " + folder + " was stopped; the batch was not run");
      return kNoSffMade;
    case mdlMain::BuildStop::Ended:
      break;
  }
  const mdlMain::BuildOutcome& outcome = report.outcome;
  if (!outcome.made) {
    c.Error("no SFF file was made; the last lines of " + folder +
            std::string(mdlMain::kBuildLogName) + ":");
    for (const std::string& line : outcome.logTail) c.err << "  " << line << "\n";
    return kNoSffMade;
  }
  c.Say(outcome.sffPath + ": " + std::to_string(outcome.imageCount) + " images");
  return kOk;
}

const std::vector<CommandSpec>& Commands() {
  static const std::vector<CommandSpec> commands = {
      {"check",
       "FILE.sff...",
       1,
       kAnyNumber,
       {"text", "json"},
       {"--format"},
       "load each file and print its header facts",
       "Loads each file as Open SFF does and prints its header facts, or why it is refused.\n"
       "It only reads: a file that is not in shared-palette mode is loaded without the\n"
       "palette question, and its palette mode is reported. --format json gives the facts\n"
       "as one object of typed values a file (an array of them for several files).\n",
       CheckCommand},
      {"list",
       "FILE.sff...",
       1,
       kAnyNumber,
       {"tsv", "json"},
       {"--format"},
       "print the sprite rows in list order, with the texts the list shows",
       "Prints each file's rows in list order with all ten columns, as the list shows their\n"
       "texts: tab-separated under a header line (a tab, line break or backslash written\n"
       "\\t, \\n, \\r, \\\\), or a JSON array of objects whose values are all strings. For\n"
       "several files each block starts with a line \"file: PATH\"; in JSON they are an\n"
       "array of objects {\"file\": PATH, \"rows\": [...]}.\n",
       ListCommand},
      {"sprites",
       "FILE.sff",
       1,
       1,
       {"json", "tsv"},
       {"--format"},
       "print each sprite's facts as typed values, in the file's own order",
       "Prints one record a sprite, in the file's order, with typed values: index, group,\n"
       "item, axis_x, axis_y, width, height, linked_to (null or an index), palette\n"
       "(\"shared\" or \"own\"; in a version-2 archive the palette's index, null for a sprite\n"
       "of colours), format (\"pcx\", or the version-2 format), data_offset and data_length\n"
       "(the sprite's data as its header gives it). A subfile the chain never reaches has\n"
       "null for all but its index. In TSV a null is an empty field. It only reads, like\n"
       "check.\n",
       SpritesCommand},
      {"export",
       "FILE.sff DIR",
       2,
       2,
       {},
       {"--png", "--opaque", "--palette"},
       "write every sprite as a PCX file into DIR (Save All PCX)",
       "Writes every sprite as a PCX file into DIR, as Save All PCX does; --png adds an\n"
       "8-bit indexed PNG file per sprite, named like its PCX file, with colour 0 marked\n"
       "transparent as the engine draws it (--opaque leaves it opaque).\n"
       "--palette FILE.act draws the sprites that use the shared palette in the PNG files\n"
       "with the palette file's colours; --palette N (1 to 12) takes palN of the character's\n"
       "definition file beside the archive. For an archive that keeps its shared palette\n"
       "outside the file, the palette chosen goes into the PCX files too. Such an archive\n"
       "uses pal1 of its definition file, or NAME.act beside it, when there is one; without\n"
       "any, export warns that its shared-palette sprites have no colours of their own and\n"
       "ends with code 4 unless --yes is given.\n",
       ExportCommand},
      {"make-text",
       "FILE.sff DIR",
       2,
       2,
       {},
       {},
       "write NAME_SFF.txt and NAME_SFFBuild.bat into DIR (Make Text)",
       "Writes the parameter file NAME_SFF.txt and the batch NAME_SFFBuild.bat into DIR,\n"
       "as Make Text does with its default name.\n",
       MakeTextCommand},
      {"build",
       "FILE.sff DIR",
       2,
       2,
       {},
       {"--replace", "--palette"},
       "export, write both files and run the batch in DIR (Build SFF)",
       "Does what Build SFF does with DIR as the work folder, without a terminal window,\n"
       "and prints the new SFF file and its image count, or the last lines of\n"
       "CreateLog.txt. A new SFF file that would replace FILE.sff itself (DIR is its\n"
       "folder) is refused with exit code 5 unless --replace is given.\n"
       "An archive that keeps its shared palette outside the file is built with pal1 of its\n"
       "definition file, or NAME.act, as its shared palette, or with the palette that\n"
       "--palette FILE.act|N names; with none, no SFF file can be built from it.\n",
       BuildCommand},
  };
  return commands;
}

constexpr std::size_t kHelpColumn = 28;

std::string HelpLine(std::string left, std::string_view text) {
  left = "  " + left;
  left += left.size() + 1 < kHelpColumn ? std::string(kHelpColumn - left.size(), ' ') : " ";
  return left + std::string(text) + "\n";
}

std::string OptionHelp(const OptionSpec& option, const CommandSpec* command) {
  std::string left = option.letter.empty() ? "" : std::string(option.letter) + ", ";
  left += option.name;
  std::string text(option.help);
  if (command != nullptr && option.name == "--format") {
    left += " " + Joined(command->formats, "|");
    text += "; " + std::string(command->formats.front()) + " by default";
  } else if (!option.value.empty()) {
    left += " " + std::string(option.value);
  }
  return HelpLine(left, text);
}

constexpr std::string_view kExitCodes =
    "Exit codes (for several files, the worst one's):\n"
    "  0 done   1 usage   2 input file unreadable   3 refused as damaged\n"
    "  4 palette-mode question declined, or export without a shared palette (no --yes)\n"
    "  5 a write failed (a file, or the standard output)\n"
    "  6 the build made no SFF file\n";

std::string CommandHelp(const CommandSpec& command) {
  std::string help = "usage: tessaly-cli " + std::string(command.name) + " " +
                     std::string(command.operands) + " [OPTIONS]\n\n" + std::string(command.help) +
                     "\nOptions:\n";
  for (const OptionSpec& option : kOptions) {
    if (option.general || std::find(command.options.begin(), command.options.end(), option.name) !=
                              command.options.end()) {
      help += OptionHelp(option, &command);
    }
  }
  return help + "\n" + std::string(kExitCodes);
}

}  // namespace

std::string HelpText() {
  std::string help = "usage: tessaly-cli COMMAND OPERANDS [OPTIONS]\n\nCommands:\n";
  for (const CommandSpec& command : Commands()) {
    help +=
        HelpLine(std::string(command.name) + " " + std::string(command.operands), command.summary);
  }
  help += "\nOptions of every command:\n";
  for (const OptionSpec& option : kOptions) {
    if (option.general) help += OptionHelp(option, nullptr);
  }
  help += "\n`tessaly-cli COMMAND --help` tells a command's operands and its own options.\n\n";
  return help + std::string(kExitCodes);
}

namespace {

int RunParsed(const Options& options, const Environment& environment, std::ostream& out,
              std::ostream& err) {
  if (options.help) {
    const CommandSpec* command = FindCommand(options.command);
    out << (command != nullptr ? CommandHelp(*command) : HelpText());
    return kOk;
  }
  if (options.version) {
    out << "tessaly-cli " << mdlGlobal::VersionText() << "\n";
    return kOk;
  }
  Context context{options, environment, out, err};
  try {
    return FindCommand(options.command)->run(context);
  } catch (const std::bad_alloc&) {
    // Loading refuses a file that the memory cannot hold, and the export a sprite; this is a
    // step beyond those that needed more memory than there is. Nothing here allocates.
    err << "tessaly-cli: not enough memory to finish " << options.command << "\n";
    return options.command == "build" ? kNoSffMade : kWriteFailed;
  }
}

}  // namespace

int Run(const std::vector<std::string>& arguments, const Environment& environment,
        std::ostream& out, std::ostream& err) {
  Options options;
  try {
    if (auto problem = Parse(arguments, options)) {
      err << "tessaly-cli: " << *problem << "; see tessaly-cli --help\n";
      return kUsage;
    }
  } catch (const std::bad_alloc&) {
    err << "tessaly-cli: not enough memory to read the command line\n";
    return kWriteFailed;
  }
  const int code = RunParsed(options, environment, out, err);
  // A write to a full disk or a closed pipe leaves the stream failed, and would else pass for a
  // success: the output is checked once, when all of it has been handed over.
  if (out.flush()) return code;
  err << "tessaly-cli: the results could not be written to the standard output\n";
  return code == kOk ? kWriteFailed : code;
}

}  // namespace tessaly::cli
