// tessaly-cli: the commands of the main window for scripts, over the same core, without Qt.
//
//   tessaly-cli check FILE.sff... [--format text|json]
//   tessaly-cli list FILE.sff... [--format tsv|json]
//   tessaly-cli sprites FILE.sff [--format json|tsv]
//   tessaly-cli export FILE.sff DIR [--png [--pcx] [--opaque]] [--palette FILE.act|N]
//   tessaly-cli make-text FILE.sff DIR
//   tessaly-cli build FILE.sff DIR [--replace] [--palette FILE.act|N]
//
// with --yes (go on with a file that is not in shared-palette mode), --quiet, --help (after a
// command, its own) and --version. The options are a table in options.cpp, the commands a table
// in commands.cpp, each command in a file of its own (command.h). The exit code says how it
// ended (ExitCode); over several files, the worst (highest) one's.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "mainwin/message_catalog.h"
#include "platform/code_page.h"

namespace tessaly::cli {

enum ExitCode : int {
  kOk = 0,
  kUsage = 1,
  kUnreadable = 2,   // the input file cannot be read
  kDamaged = 3,      // the input file was refused as damaged
  kDeclined = 4,     // not in shared-palette mode, and no --yes
  kWriteFailed = 5,  // a file could not be written
  kNoSffMade = 6,    // the build made no SFF file
};

// What a run needs from outside, so that a test can hand in its own.
struct Environment {
  std::string programFolder;  // the companions' folder, without a trailing separator
  platform::CodePage page = platform::CodePage::System();  // of the build files
  // The palette-mode question's text and the others from the catalogue (locale_catalog.h).
  mdlGlobal::MessageCatalog catalog;
  bool errorIsTerminal = false;  // the progress line goes only to a terminal
};

// Runs the command line (without the program's name) and returns its exit code. Results go to
// out, errors, the palette-mode question and the progress line to err.
int Run(const std::vector<std::string>& arguments, const Environment& environment,
        std::ostream& out, std::ostream& err);

// The help text, also printed by --help.
std::string HelpText();

}  // namespace tessaly::cli
