/*
 * Builds the command table on first use and finds entries in it by name; the table is a constant
 * local static, so pointers from FindCommand stay valid.
 */
#include "cli/command.h"

namespace tessaly::cli {

const std::vector<CommandSpec>& Commands() {
  static const std::vector<CommandSpec> commands = {
      CheckCommand(),  ListCommand(),     SpritesCommand(), ActionsCommand(),
      ExportCommand(), MakeTextCommand(), BuildCommand(),   RenderCommand(),
  };
  return commands;
}

const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& command : Commands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

FileError Context::TakeFailure(int code) const {
  FileError taken = failure.value_or(FileError{code, "failed with code " + std::to_string(code)});
  // Fail keeps only the first reason until this reset, so a leftover one would be reported for the
  // next file.
  failure.reset();
  return taken;
}

std::string Context::Format() const {
  // value_or's argument is evaluated even when --format was given, so the command must be in the
  // table with at least one format.
  return options.format.value_or(std::string(FindCommand(options.command)->formats.front()));
}

}  // namespace tessaly::cli
