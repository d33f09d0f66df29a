// tessaly-cli: see cli.h, or run it with --help.
#include <unistd.h>

#include <clocale>
#include <iostream>

#include "archive/text_helpers.h"
#include "cli/cli.h"
#include "cli/locale_catalog.h"
#include "platform/end_signals.h"
#include "platform/executable_path.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // Ctrl+C, a kill or a closed terminal ends a running build first and leaves no temporary file.
  tessaly::platform::EndCleanlyOnEndSignals();
  tessaly::cli::Environment environment;
  environment.page = tessaly::platform::CodePage::System();
  environment.errorIsTerminal = isatty(STDERR_FILENO) == 1;
  if (std::optional<std::string> executable = tessaly::platform::ExecutablePath()) {
    std::string folder = tessaly::mdlGlobal::FolderOf(*executable);
    if (folder.size() > 1) folder.pop_back();  // without the trailing separator
    environment.programFolder = folder;
  }
  environment.catalog = tessaly::cli::LocaleCatalog(tessaly::mdlGlobal::ProcessEnvironment);
  std::ios::sync_with_stdio(false);
  return tessaly::cli::Run(std::vector<std::string>(argv + 1, argv + argc), environment, std::cout,
                           std::cerr);
}
