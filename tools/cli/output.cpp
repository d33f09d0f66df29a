/*
 * Prints the commands' results as a JSON array or as text blocks, and gathers write failures into
 * one reason. The array opens in the constructor of Results and closes in its destructor, so the
 * object must live until the last record is added.
 */
#include "cli/output.h"

#include "cli/script_text.h"

namespace tessaly::cli {

Results::Results(const Context& c, bool json) : out_(c.out), json_(json), shown_(!c.options.quiet) {
  if (shown_ && json_) out_ << "[";
}

Results::~Results() {
  // No record gives "[]"; after at least one, the bracket gets its own line.
  if (shown_ && json_) out_ << (count_ == 0 ? "]\n" : "\n]\n");
}

void Results::AddText(const std::string& block) {
  if (!shown_) return;
  out_ << (count_ == 0 ? "" : "\n") << block;
  ++count_;
}

void Results::AddRecord(const std::string& object) {
  if (!shown_) return;
  out_ << (count_ == 0 ? "\n  " : ",\n  ") << object;
  ++count_;
}

void Results::AddFailure(const std::string& path, const FileError& error) {
  // Only the JSON form is tested here; AddRecord itself keeps silent under --quiet.
  if (!json_) return;
  AddRecord("{\"file\": " + JsonString(path) + ", \"error\": {\"code\": " +
            std::to_string(error.code) + ", \"message\": " + JsonString(error.message) + "}}");
}

int ReportFailures(const Context& c, const std::vector<platform::FileFailure>& failures) {
  for (const platform::FileFailure& failure : failures) {
    c.Error(failure.path + ": " + failure.reason);
  }
  // A reason set earlier is kept. One failure becomes its path and reason; three become "3 files
  // could not be written, the first" and that file's.
  if (!c.failure && !failures.empty()) {
    const platform::FileFailure& first = failures.front();
    c.failure = FileError{kWriteFailed, failures.size() == 1
                                            ? first.path + ": " + first.reason
                                            : std::to_string(failures.size()) +
                                                  " files could not be written, the first " +
                                                  first.path + ": " + first.reason};
  }
  return kWriteFailed;
}

}  // namespace tessaly::cli
