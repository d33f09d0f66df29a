// tessaly-cli's help: the general one (HelpText in cli.h) and each command's own, both made from
// the tables of options and commands, so that a new entry shows up in them by itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace tessaly::cli {

// The command's usage line, its help, its options and the exit codes.
std::string CommandHelp(const CommandSpec& command);

// words with between between each two.
std::string Joined(const std::vector<std::string_view>& words, std::string_view between);

}  // namespace tessaly::cli
