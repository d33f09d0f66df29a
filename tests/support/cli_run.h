// tessaly-cli run in the test's process, for the tests of the command line that link its core.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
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

// A path as it stands between the quotes of a JSON string: each quote and backslash escaped (a
// Windows path's separators among them).
inline std::string InJson(std::string_view path) {
  std::string escaped;
  for (char c : path) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// A path as it stands in a TSV field: each backslash doubled (a Windows path's separators).
inline std::string InTsv(std::string_view path) {
  std::string escaped;
  for (char c : path) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace tessaly::testing
