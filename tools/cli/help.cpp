/*
 * Puts together the general help and one command's help from the command table and the option
 * table, both ending with the same exit codes. Every entry line goes through HelpLine, which lines
 * up the descriptions, and option lines pass through OptionHelp first, which words --format
 * differently when it knows the command.
 */
#include "cli/help.h"

#include <algorithm>

namespace tessaly::cli {
namespace {

constexpr std::size_t kHelpColumn = 28;

// Two blanks at least between the two sides, which the manual page's maker takes for the
// end of the term it describes.
std::string HelpLine(std::string left, std::string_view text) {
  left = "  " + left;
  // Text starts after 28 characters where the left side leaves room. "list FILE.sff..." is 16
  // long, 18 with the indent, and gets 10 blanks; a left side of 27 reaches 29 and gets just the
  // two, its text starting further right.
  left += left.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - left.size(), ' ') : "  ";
  return left + std::string(text) + "\n";
}

std::string OptionHelp(const OptionSpec& option, const CommandSpec* command) {
  std::string left = option.letter.empty() ? "" : std::string(option.letter) + ", ";
  left += option.name;
  std::string text(option.help);
  // The values and the default of --format differ by command, so they come from its formats: list
  // shows "--format tsv|json" and "; tsv by default". Without a command the option's own value
  // text is used.
  if (command != nullptr && option.name == "--format") {
    left += " " + Joined(command->formats, "|");
    text += "; " + std::string(command->formats.front()) + " by default";
  } else if (!option.value.empty()) {
    left += " " + std::string(option.value);
  }
  return HelpLine(left, text);
}

constexpr std::string_view kExitCodes =
    "Exit codes (the worst of every file's and of the standard output's):\n"
    "  0 done   1 usage   2 input file unreadable   3 refused as damaged\n"
    "  4 palette-mode question declined, or export without a shared palette (no --yes)\n"
    "  5 a write failed (a file, or the standard output)\n"
    "  6 the build made no SFF file\n";

}  // namespace

std::string CommandHelp(const CommandSpec& command) {
  std::string help = "usage: tessaly-cli " + std::string(command.name) + " " +
                     std::string(command.operands) + " [OPTIONS]\n\n" + std::string(command.help) +
                     "\nOptions:\n";
  for (const OptionSpec& option : AllOptions()) {
    // Lines follow the order of the option table, not that of command.options, and a name there
    // that the table lacks shows nothing.
    if (option.general || std::find(command.options.begin(), command.options.end(), option.name) !=
                              command.options.end()) {
      help += OptionHelp(option, &command);
    }
  }
  return help + "\n" + std::string(kExitCodes);
}

std::string Joined(const std::vector<std::string_view>& words, std::string_view between) {
  std::string joined;
  for (std::string_view word : words) {
    // Tests the text so far, not the position, so empty words at the front get no separator after
    // them.
    if (!joined.empty()) joined += between;
    joined += word;
  }
  return joined;
}

std::string HelpText() {
  std::string help = "usage: tessaly-cli COMMAND OPERANDS [OPTIONS]\n\nCommands:\n";
  for (const CommandSpec& command : Commands()) {
    help +=
        HelpLine(std::string(command.name) + " " + std::string(command.operands), command.summary);
  }
  help += "\nOptions of every command:\n";
  for (const OptionSpec& option : AllOptions()) {
    if (option.general) help += OptionHelp(option, nullptr);
  }
  help += "\n`tessaly-cli COMMAND --help` tells a command's operands and its own options.\n\n";
  return help + std::string(kExitCodes);
}

}  // namespace tessaly::cli
