// tessaly-cli: see cli.h, or run it with --help.
#include <clocale>
#include <iostream>

#include "archive/text_helpers.h"
#include "cli/cli.h"
#include "cli/locale_catalog.h"
#include "platform/console.h"
#include "platform/end_signals.h"
#include "platform/executable_path.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  tessaly::platform::UseBinaryStandardStreams();
  // Ctrl+C, a kill or a closed terminal ends a running build first and leaves no temporary file.
  tessaly::platform::EndCleanlyOnEndSignals();
  tessaly::cli::Environment environment;
  environment.page = tessaly::platform::CodePage::System();
  environment.errorIsTerminal = tessaly::platform::IsTerminal(2);
  if (std::optional<std::string> executable = tessaly::platform::ExecutablePath()) {
    std::string folder = tessaly::mdlGlobal::FolderOf(*executable);
    if (folder.size() > 1) folder.pop_back();  // without the trailing separator
    environment.programFolder = folder;
  }
  environment.catalog = tessaly::cli::LocaleCatalog(tessaly::mdlGlobal::ProcessEnvironment);
  std::ios::sync_with_stdio(false);
  return tessaly::cli::Run(tessaly::platform::ProgramArguments(argc, argv), environment, std::cout,
                           std::cerr);
}
