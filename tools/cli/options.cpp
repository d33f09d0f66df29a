/*
 * Turns the arguments into Options and checks them against the command's table entry. Parse first
 * splits grouped letters, then walks the arguments once: FindOption looks each option up in
 * kOptions, and the entry's take function stores the value. The checks come after the walk,
 * because the command may stand behind its options. Parse returns the first mistake as text, and
 * nothing both for a command line that can run and for a request for help or the version.
 */
#include "cli/options.h"

#include <algorithm>

#include "archive/character_palettes.h"
#include "cli/command.h"
#include "cli/help.h"

namespace tessaly::cli {
namespace {

// The third text decides how Parse reads an option: empty makes it a switch, anything else makes
// it demand a value. The flag before the function marks the options that every command takes. An
// option given twice runs its function twice, so the last value stays.
const OptionSpec kOptions[] = {
    {"--format", "", "FORMAT", "the form of the output", false,
     [](Options& o, const std::string& v) { o.format = v; }},
    {"--png", "", "", "write an 8-bit indexed PNG file per sprite, not a PCX file", false,
     [](Options& o, const std::string&) { o.png = true; }},
    {"--pcx", "", "", "with --png: the PCX files as well", false,
     [](Options& o, const std::string&) { o.pcx = true; }},
    {"--replace", "", "", "let the new SFF file replace FILE.sff when DIR is its folder", false,
     [](Options& o, const std::string&) { o.replace = true; }},
    {"--opaque", "", "", "with --png: colour 0 opaque, not marked transparent", false,
     [](Options& o, const std::string&) { o.opaque = true; }},
    {"--palette", "", "FILE.act|N", "a palette file, or N for palN of the definition file", false,
     [](Options& o, const std::string& v) { o.palette = v; }},
    {"--sff-version", "", "1|2", "the version of the SFF file built; the file's own by default",
     false, [](Options& o, const std::string& v) { o.sffVersion = v; }},
    {"--images", "", "FOLDER", "PNG and PCX files that replace or add sprites", false,
     [](Options& o, const std::string& v) { o.images = v; }},
    {"--axes", "", "FILE.tsv", "the axes of sprites, a line each (see the command)", false,
     [](Options& o, const std::string& v) { o.axes = v; }},
    {"--sprite", "", "GROUP,ITEM", "only the sprite of that group and item", false,
     [](Options& o, const std::string& v) { o.sprite = v; }},
    {"--air", "", "FILE.air", "the animation file, in place of the character's own", false,
     [](Options& o, const std::string& v) { o.air = v; }},
    {"--apng", "", "FILE.png", "also write the action's loop as one animated PNG file", false,
     [](Options& o, const std::string& v) { o.apng = v; }},
    {"--yes", "-y", "", "go on with a file that is not in shared-palette mode", true,
     [](Options& o, const std::string&) { o.yes = true; }},
    {"--quiet", "-q", "", "print nothing but errors", true,
     [](Options& o, const std::string&) { o.quiet = true; }},
    {"--help", "-h", "", "print the help; after a command, the command's own", true,
     [](Options& o, const std::string&) { o.help = true; }},
    {"--version", "", "", "print the version", true,
     [](Options& o, const std::string&) { o.version = true; }},
};

}  // namespace

std::span<const OptionSpec> AllOptions() {
  return kOptions;
}

const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    // Without the test for an empty letter, an empty name would match the first option that has
    // none.
    if (name == option.name || (!option.letter.empty() && name == option.letter)) return &option;
  }
  return nullptr;
}

namespace {

// Short options given together ("-qy") as one argument each ("-q", "-y"); every option that has a
// letter is a switch.
std::vector<std::string> SeparatedShortOptions(const std::vector<std::string>& arguments) {
  std::vector<std::string> separated;
  bool optionsEnd = false;
  for (const std::string& a : arguments) {
    // Stays true from "--" on, so operands such as "-qy" behind it are not split.
    optionsEnd = optionsEnd || a == "--";
    // Passed on whole: anything of up to two characters ("-", "-q"), anything without a leading
    // dash, and long options.
    if (optionsEnd || a.size() <= 2 || a[0] != '-' || a[1] == '-') {
      separated.push_back(a);
      continue;
    }
    for (std::size_t k = 1; k < a.size(); ++k) separated.push_back(std::string("-") + a[k]);
  }
  return separated;
}

// Compares characters directly, so the locale set at the start of the program has no say. An empty
// text does not count as digits.
bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char d) { return d >= '0' && d <= '9'; });
}

}  // namespace

std::optional<int> PaletteNumber(std::string_view value) {
  if (!AllDigits(value)) return std::nullopt;
  // The limit of two digits keeps std::stoi within range. "7" and "07" both give 7; "123" gives 0,
  // which Parse refuses as below 1.
  return value.size() <= 2 ? std::stoi(std::string(value)) : 0;
}

std::optional<std::string> Parse(const std::vector<std::string>& given, Options& options) {
  const std::vector<std::string> arguments = SeparatedShortOptions(given);
  bool optionsEnd = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // An empty argument and a lone "-" count as operands, not options. The first argument of this
    // kind is the command and the rest are its operands, wherever options stand between them.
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
    // Only a long option can carry its value behind "=": "--palette=3" splits into "--palette" and
    // "3". Without "=" the position is npos, and substr then takes the whole argument as the name.
    const std::size_t equals = a.starts_with("--") ? a.find('=') : std::string::npos;
    const std::string name = a.substr(0, equals);
    const OptionSpec* option = FindOption(name);
    if (option == nullptr) return "unknown option " + name;
    std::string value;
    if (option->value.empty()) {
      if (equals != std::string::npos) return name + " takes no value";
    } else if (equals != std::string::npos) {
      // The text behind the first "=" may be empty or hold further "=" signs; it is passed on as
      // it is.
      value = a.substr(equals + 1);
    } else if (++i < arguments.size()) {
      value = arguments[i];
    } else {
      return name + " needs a value";
    }
    option->take(options, value);
    // Stores the long name even when the letter was given, since the command's list is searched
    // for it below. The views point into the static table and so outlive the local arguments.
    options.given.push_back(option->name);
  }
  // Help alone and the version need no command, so they are settled before a missing command is a
  // mistake.
  if (options.help && options.command.empty()) return std::nullopt;
  if (options.version) return std::nullopt;
  if (options.command.empty()) return "no command given";
  const CommandSpec* command = FindCommand(options.command);
  if (command == nullptr) return "unknown command " + options.command;
  // Comes after the lookup of the command and before its checks: help for a known command needs no
  // operands, while help for an unknown one is still a mistake.
  if (options.help) return std::nullopt;
  for (std::string_view name : options.given) {
    // Not null here, because each name in given was copied from a table entry.
    const OptionSpec* option = FindOption(name);
    if (!option->general && std::find(command->options.begin(), command->options.end(), name) ==
                                command->options.end()) {
      return std::string(name) + " is not an option of " + options.command;
    }
  }
  const std::size_t count = options.operands.size();
  // Both bounds are included: with least and most at 2, one operand or three are refused.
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
  if (options.sffVersion && *options.sffVersion != "1" && *options.sffVersion != "2") {
    return "--sff-version takes 1 or 2, not " + *options.sffVersion;
  }
  if (options.pcx && !options.png) return "--pcx goes with --png";
  if (options.palette) {
    const std::optional<int> n = PaletteNumber(*options.palette);
    // A file name gives no number and passes; whether it can be read shows only when the palette
    // is loaded. The 0 that stands for too many digits fails the lower bound.
    if (n && (*n < 1 || *n > mdlGlobal::kCharacterPaletteKeys)) {
      return "--palette takes a palette file or a number from 1 to " +
             std::to_string(mdlGlobal::kCharacterPaletteKeys) + ", not " + *options.palette;
    }
  }
  return std::nullopt;
}

}  // namespace tessaly::cli
