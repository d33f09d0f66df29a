#include "cli/cli.h"

#include <algorithm>
#include <new>

#include "cli/command.h"
#include "cli/help.h"
#include "cli/options.h"
#include "mainwin/program_version.h"

namespace tessaly::cli {
namespace {

int RunParsed(const Options& options, const Environment& environment, std::ostream& out,
              std::ostream& err) {
  if (options.help) {
    const CommandSpec* command = FindCommand(options.command);
    out << (command != nullptr ? CommandHelp(*command) : HelpText());
    return kOk;
  }
  if (options.version) {
    out << "tessaly-cli " << mdlGlobal::VersionText() << "\n";
    return kOk;
  }
  Context context{options, environment, out, err};
  try {
    return FindCommand(options.command)->run(context);
  } catch (const std::bad_alloc&) {
    // Loading refuses a file that the memory cannot hold, and the export a sprite; this is a
    // step beyond those that needed more memory than there is. Nothing here allocates.
    err << "tessaly-cli: not enough memory to finish " << options.command << "\n";
    return options.command == "build" ? kNoSffMade : kWriteFailed;
  }
}

}  // namespace

int Run(const std::vector<std::string>& arguments, const Environment& environment,
        std::ostream& out, std::ostream& err) {
  Options options;
  try {
    if (auto problem = Parse(arguments, options)) {
      err << "tessaly-cli: " << *problem << "; see tessaly-cli --help\n";
      return kUsage;
    }
  } catch (const std::bad_alloc&) {
    err << "tessaly-cli: not enough memory to read the command line\n";
    return kWriteFailed;
  }
  const int code = RunParsed(options, environment, out, err);
  // A write to a full disk or a closed pipe leaves the stream failed, and would else pass for a
  // success: the output is checked once, when all of it has been handed over, and counts as one
  // more result in the worst code.
  if (out.flush()) return code;
  err << "tessaly-cli: the results could not be written to the standard output\n";
  return std::max(code, int{kWriteFailed});
}

}  // namespace tessaly::cli
