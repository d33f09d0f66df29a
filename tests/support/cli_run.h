// tessaly-cli run in the test's process, for the tests of the command line that link its core.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace tessaly::testing {

struct CliResult {
  int code;
  std::string out;
  std::string err;
};

// The exit code of arguments run with environment, and what they wrote to either stream.
inline CliResult RunCli(const std::vector<std::string>& arguments,
                        const cli::Environment& environment) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = cli::Run(arguments, environment, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace tessaly::testing
