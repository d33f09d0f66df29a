// tessaly-cli sprites: each sprite's facts as typed values, in the file's own order.
#include <cstdint>
#include <optional>

#include "archive/sprite_facts.h"
#include "cli/command.h"
#include "cli/opened_archive.h"
#include "cli/script_text.h"

namespace tessaly::cli {
namespace {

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

int RunSprites(Context& c) {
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

}  // namespace

CommandSpec SpritesCommand() {
  return {"sprites",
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
          RunSprites};
}

}  // namespace tessaly::cli
