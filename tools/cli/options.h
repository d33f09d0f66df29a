// The command line as tessaly-cli parses it: the options every command or some commands take,
// and the check of a command's operands and options against its entry in the command table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::cli {

// The command line as parsed; each option of Options() sets its own field.
struct Options {
  std::string command;
  std::vector<std::string> operands;
  bool yes = false;
  bool quiet = false;
  bool png = false;
  bool pcx = false;
  bool replace = false;
  bool opaque = false;
  std::optional<std::string> palette;     // FILE.act, or N for palN of the definition file
  std::optional<std::string> sffVersion;  // as given: "1" or "2"; the file's own when absent
  std::optional<std::string> format;      // as given; the command's default when absent
  std::optional<std::string> images;      // FOLDER of image files named as export names sprites
  std::optional<std::string> axes;        // FILE.tsv of group, item, axis x, axis y
  std::optional<std::string> sprite;      // GROUP,ITEM
  std::optional<std::string> air;         // the animation file of render
  std::optional<std::string> apng;        // render's animated PNG file
  bool help = false;
  bool version = false;
  std::vector<std::string_view> given;  // the long names of the options given, for the check
};

// One option. A command takes the general ones and those its entry in Commands() names. Adding
// an option is a field in Options, an entry in the table of options.cpp and its name in the
// commands that take it.
struct OptionSpec {
  std::string_view name;    // "--format"
  std::string_view letter;  // "-y", or empty; only a switch has one, so that letters combine
  std::string_view value;   // the value it takes as the help shows it; empty for a switch
  std::string_view help;
  bool general;  // taken by every command
  void (*take)(Options&, const std::string& value);
};

// Every option, in the order the help lists them.
std::span<const OptionSpec> AllOptions();

// The option of that long name or letter, or null.
const OptionSpec* FindOption(std::string_view name);

// The number N of --palette N (palN of the definition file): any value of digits alone, 0 for
// one of more than two digits; nothing for a palette file's name.
std::optional<int> PaletteNumber(std::string_view value);

// Parses arguments (without the program's name) into options; returns the usage mistake, or
// nothing when the command line can run. Short options may be given together ("-qy").
std::optional<std::string> Parse(const std::vector<std::string>& arguments, Options& options);

}  // namespace tessaly::cli
