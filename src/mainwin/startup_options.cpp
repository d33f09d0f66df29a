/*
 * Decides from the arguments and the environment alone whether the program should print a text,
 * refuse to start or go on to its window. Each function returns the text to show, or nullopt to go
 * on. PrintOnlyText has to be asked before UsageMistake, which would report --help as an unknown
 * option.
 */
#include "mainwin/startup_options.h"

#include "mainwin/program_version.h"

namespace tessaly::mdlGlobal {

std::optional<std::string> PrintOnlyText(const std::vector<std::string>& arguments) {
  // The first match wins: --version before --help prints the version.
  for (const std::string& argument : arguments) {
    if (argument == "--version") return "Tessaly " + VersionText() + "\n";
    if (argument == "--help" || argument == "-h") {
      return "usage: tessaly [FILE.sff]\n"
             "\n"
             "Opens the window, and FILE.sff in it when one is given, as Open SFF opens it.\n"
             "\n"
             "  -h, --help    print this help\n"
             "  --version     print the version\n"
             "\n"
             "tessaly-cli does the main window's work without a window: tessaly-cli --help.\n";
    }
  }
  return std::nullopt;
}

std::optional<std::string> UsageMistake(const std::vector<std::string>& arguments) {
  std::size_t files = 0;
  for (const std::string& argument : arguments) {
    // The size test also keeps front() off an empty argument. A lone "-" or an empty argument
    // counts as a file.
    if (argument.size() > 1 && argument.front() == '-') return "unknown option " + argument;
    ++files;
  }
  if (files > 1) return "tessaly opens one file at a time, not " + std::to_string(files);
  return std::nullopt;
}

std::optional<std::string> MissingDisplay(const EnvironmentLookup& environment) {
#ifdef _WIN32
  (void)environment;  // the desktop is always there
  return std::nullopt;
#else
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    // A variable that is set but empty counts as unset.
    if (const std::optional<std::string> value = environment(name); value && !value->empty()) {
      return std::nullopt;
    }
  }
  return "there is no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
         "on a machine without one, run it under xvfb-run";
#endif
}

}  // namespace tessaly::mdlGlobal
