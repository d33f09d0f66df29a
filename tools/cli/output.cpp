#include "cli/output.h"

namespace tessaly::cli {

int ReportFailures(const Context& c, const std::vector<platform::FileFailure>& failures) {
  for (const platform::FileFailure& failure : failures) {
    c.Error(failure.path + ": " + failure.reason);
  }
  return kWriteFailed;
}

}  // namespace tessaly::cli
