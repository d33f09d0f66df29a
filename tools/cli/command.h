// tessaly-cli's commands: what a command works with while it runs (Context) and its entry in the
// command table (CommandSpec). Each command lives in a file of its own, named after it, which
// defines its entry; the table in commands.cpp lists them in the order the help shows them.
// Adding a command is its file, its declaration below and its line in the table.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/options.h"

namespace tessaly::cli {

// Why a file operand gave no result: the exit code and the line said for it.
struct FileError {
  int code;
  std::string message;
};

// What a command works with while it runs.
struct Context {
  const Options& options;
  const Environment& env;
  std::ostream& out;
  std::ostream& err;
  // The reason the file at hand gave no result, for its JSON record (TakeFailure).
  mutable std::optional<FileError> failure = std::nullopt;

  void Error(const std::string& text) const { err << "tessaly-cli: " << text << "\n"; }
  // A fact that does not stop the command; --quiet leaves it out.
  void Warn(const std::string& text) const {
    if (!options.quiet) Error(text);
  }
  // Says text as the reason the file at hand gave no result, and returns code.
  int Fail(int code, const std::string& text) const {
    Error(text);
    if (!failure) failure = FileError{code, text};
    return code;
  }
  // The reason said by Fail since the last call, or code with a line of its own when none was.
  FileError TakeFailure(int code) const;
  void Say(const std::string& text) const {
    if (!options.quiet) out << text << "\n";
  }
  // The --format given, or the command's default.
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

// Every command, in the order the help lists them.
const std::vector<CommandSpec>& Commands();

// The command of that name, or null.
const CommandSpec* FindCommand(std::string_view name);

// The entries of the table, one a command file. The reading commands:
CommandSpec CheckCommand();
CommandSpec ListCommand();
CommandSpec SpritesCommand();
CommandSpec ActionsCommand();
// The writing commands:
CommandSpec ExportCommand();
CommandSpec MakeTextCommand();
CommandSpec BuildCommand();
CommandSpec RenderCommand();

}  // namespace tessaly::cli
