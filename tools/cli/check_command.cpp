// tessaly-cli check: each file's header facts, or why it is refused.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <variant>

#include "archive/sff_loader.h"
#include "archive/text_helpers.h"
#include "cli/command.h"
#include "cli/opened_archive.h"
#include "cli/output.h"
#include "cli/script_text.h"

namespace tessaly::cli {
namespace {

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
          // Whether the sprites that use the shared palette have one, as shared_palette_from says.
          {"shared_palette", archive.SharedPaletteFrom != SharedPaletteSource::Missing},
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

// A palette file found beside the archive, once, with every role it plays: palN of the
// definition file, and "NAME.act" when it is the file named after the archive.
struct FoundPaletteFile {
  const mdlGlobal::PaletteFileEntry* entry;
  std::vector<std::string> roles;
};

std::vector<FoundPaletteFile> FoundPaletteFiles(const mdlGlobal::CharacterPalettes& palettes) {
  std::vector<FoundPaletteFile> found;
  for (const mdlGlobal::PaletteFileEntry& entry : palettes.files) {
    const std::string role = entry.key.empty() ? "NAME.act" : entry.key;
    auto same = std::find_if(found.begin(), found.end(), [&](const FoundPaletteFile& file) {
      return file.entry->path == entry.path;
    });
    if (same == found.end()) {
      found.push_back({&entry, {role}});
    } else {
      same->roles.push_back(role);
    }
  }
  return found;
}

// The palette files as lines ("palette file: pal1, NAME.act: hero.act"), and the definition
// files passed over.
std::string PaletteFilesText(const mdlGlobal::CharacterPalettes& palettes) {
  std::string text;
  for (const FoundPaletteFile& file : FoundPaletteFiles(palettes)) {
    std::string roles;
    for (const std::string& role : file.roles) roles += (roles.empty() ? "" : ", ") + role;
    text += "palette file: " + roles + ": " + file.entry->name;
    text += file.entry->palette ? "\n" : " (cannot be read: " + file.entry->failure + ")\n";
  }
  for (const std::string& note : palettes.notes) text += "note: " + note + "\n";
  return text;
}

// The same as the JSON fields "palette_files" (each {"name", "path", "roles", and "unreadable":
// the reason, or null}) and "notes".
std::string PaletteFilesJson(const mdlGlobal::CharacterPalettes& palettes) {
  std::vector<std::string> files;
  for (const FoundPaletteFile& file : FoundPaletteFiles(palettes)) {
    files.push_back("{\"name\": " + JsonString(file.entry->name) +
                    ", \"path\": " + JsonString(file.entry->path) +
                    ", \"roles\": " + JsonStrings(file.roles) + ", \"unreadable\": " +
                    (file.entry->palette ? "null" : JsonString(file.entry->failure)) + "}");
  }
  return "\"palette_files\": " + JsonArray(files) + ", \"notes\": " + JsonStrings(palettes.notes);
}

int RunCheck(Context& c) {
  Results results(c, c.Format() == "json");
  return EachFile(c, results, [&](const Opened& opened) {
    const ScriptRecord facts = HeaderFacts(opened);
    if (!results.Json()) {
      results.AddText(FactsText(facts) + PaletteFilesText(opened.palettes));
      return;
    }
    std::string object = JsonObject(facts);
    object.insert(object.size() - 1, ", " + PaletteFilesJson(opened.palettes));
    results.AddRecord(object);
  });
}

}  // namespace

CommandSpec CheckCommand() {
  return {"check",
          "FILE.sff...",
          1,
          kAnyNumber,
          {"text", "json"},
          {"--format"},
          "load each file and print its header facts",
          "Loads each file as Open SFF does and prints its header facts, or why it is refused,\n"
          "and the character's palette files found beside it, each once with its roles. It\n"
          "only reads: a file that is not in shared-palette mode is loaded without the palette\n"
          "question, and its palette mode is reported. --format json gives one array with an\n"
          "object of typed values for each file, or its \"error\" (code and message).\n",
          RunCheck};
}

}  // namespace tessaly::cli
