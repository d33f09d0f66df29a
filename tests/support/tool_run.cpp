/*
 * Starts programs for tests and prepares the environment and files they use. RunTool opens the
 * redirections, hands their descriptors to the platform layer and blocks until the program ends.
 * ScopedVariable changes the test process's own environment, so nested ones for the same name must
 * end in reverse order to bring the first value back.
 */
#include "support/tool_run.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <variant>

#include "platform/file_io.h"
#include "platform/process.h"

namespace tessaly::testing {

std::string BuiltProgramFolder() {
  return TESSALY_BIN_DIR;
}

std::string BuiltProgram(const std::string& name) {
  return BuiltProgramFolder() + "/" + name;
}

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // Copied before the change, because setenv may invalidate getenv's pointer. A variable set to
  // empty text still counts as set and is restored as such.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedVariable::~ScopedVariable() {
  if (old_) {
    ::setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

int RunTool(const std::vector<std::string>& arguments, const std::string& folder,
            const std::string& inputPath, const std::string& outputPath,
            const std::vector<std::string>& environment) {
  using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;
  // Both files stay open until RunTool returns, so the descriptors in start outlast the program.
  // The "e" closes them in programs that are executed.
  File input(inputPath.empty() ? nullptr : std::fopen(inputPath.c_str(), "rbe"), &std::fclose);
  File output(outputPath.empty() ? nullptr : std::fopen(outputPath.c_str(), "wbe"), &std::fclose);
  platform::ProgramStart start;
  start.arguments = arguments;
  start.folder = folder;
  start.input = input ? fileno(input.get()) : -1;
  start.input_from_null = !input;
  start.output = output ? fileno(output.get()) : -1;
  start.environment = environment;
  platform::StartResult started = platform::StartProgram(start);
  auto* process = std::get_if<platform::Process>(&started);
  if (process == nullptr) return -1;
  process->Wait();
  // A program that ended without an exit code gives -1 too.
  return process->ExitCode().value_or(-1);
}

void WriteScript(const std::string& path, const std::string& body) {
  // The joined text lives until this statement ends, which is long enough for the view.
  platform::WriteWholeFile(path, std::string_view("#!/bin/sh\n" + body));
  ::chmod(path.c_str(), 0755);
}

std::string ReadText(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  // A true result means an error, here giving empty text.
  if (platform::ReadWholeFile(path, bytes, 64 * platform::kMiB)) return {};
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace tessaly::testing
