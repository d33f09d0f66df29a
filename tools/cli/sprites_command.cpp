// tessaly-cli sprites: each sprite's facts as typed values, in the file's own order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/sprite_facts.h"
#include "cli/command.h"
#include "cli/opened_archive.h"
#include "cli/output.h"
#include "cli/script_text.h"

namespace tessaly::cli {
namespace {

// A sprite's facts as the typed record that sprites prints; a subfile never reached is null but
// for its index.
ScriptRecord ScriptRecordOf(const SpriteFacts& s) {
  // For facts held as plain numbers, which cannot show by themselves that they are unset: without
  // the reached test, an unreached subfile would print its placeholder values as if they were
  // real.
  auto known = [&](std::int64_t value) -> ScriptValue {
    if (!s.reached) return nullptr;
    return value;
  };
  // These facts carry their own absence, so an empty optional becomes null whether or not the
  // subfile was reached.
  auto optional = [&](const std::optional<std::int32_t>& value) -> ScriptValue {
    if (!value) return nullptr;
    return std::int64_t{*value};
  };
  ScriptValue palette = nullptr;
  ScriptValue format = nullptr;
  // The column's type depends on the version: an index or null in version 2, a word otherwise. An
  // unreached subfile of the older kind stays null and is not called "own".
  if (s.version == 2) {
    palette = optional(s.paletteIndex);
  } else if (s.reached) {
    palette = std::string(s.sharedPalette ? "shared" : "own");
  }
  if (s.reached) format = s.format;
  // This order is both the TSV column order and the JSON key order, so moving a field changes the
  // output for scripts that read columns by position.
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

// EachFile is given the function that turns one opened archive into text, and that function adds a
// single finished piece to results for each archive it is called with.
int RunSprites(Context& c) {
  const bool several = c.options.operands.size() > 1;
  Results results(c, c.Format() == "json");
  return EachFile(c, results, [&](const Opened& opened) {
    const std::vector<SpriteFacts> all = SpriteFactsOf(opened.archive);
    if (!results.Json()) {
      std::string tsv = several ? "file: " + TsvField(opened.path) + "\n" : "";
      // Only the keys of this default record are used, so its values do not matter, and an archive
      // without sprites still gets its header line.
      tsv += TsvKeys(ScriptRecordOf(SpriteFacts{})) + "\n";
      for (const SpriteFacts& facts : all) tsv += TsvValues(ScriptRecordOf(facts)) + "\n";
      results.AddText(tsv);
      return;
    }
    std::string json = "{\"file\": " + JsonString(opened.path) + ", \"sprites\": [";
    for (const SpriteFacts& facts : all) {
      // The first sprite is recognised by its address, so sprites with equal facts are still
      // separated by commas.
      json += (&facts == &all.front() ? "\n    " : ",\n    ") + JsonObject(ScriptRecordOf(facts));
    }
    // With no sprites the array closes on the same line, as "sprites": []}; otherwise the brackets
    // go on a line of their own.
    results.AddRecord(json + (all.empty() ? "]}" : "\n  ]}"));
  });
}

}  // namespace

CommandSpec SpritesCommand() {
  return {"sprites",
          "FILE.sff...",
          1,
          kAnyNumber,
          {"json", "tsv"},
          {"--format"},
          "print each sprite's facts as typed values, in the file's own order",
          "Prints one record a sprite of each file, in the file's order, with typed values:\n"
          "index, group, item, axis_x, axis_y, width, height, linked_to (null or an index),\n"
          "palette (\"shared\" or \"own\"; in a version-2 archive the palette's index, null for\n"
          "a sprite of colours), format (\"pcx\", or the version-2 format), data_offset and\n"
          "data_length (the sprite's data as its header gives it). A subfile the chain never\n"
          "reaches has null for all but its index. In TSV a null is an empty field, and for\n"
          "several files each block starts with a line \"file: PATH\". --format json gives one\n"
          "array with an object for each file, {\"file\": PATH, \"sprites\": [...]}, or its\n"
          "\"error\" (code and message). It only reads, like check.\n",
          RunSprites};
}

}  // namespace tessaly::cli
