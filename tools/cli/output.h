// What the commands print: their results, one for each file operand (Results), the progress line
// of an export and the files that could not be written.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "archive/parallel_writes.h"
#include "cli/command.h"
#include "platform/file_io.h"

namespace tessaly::cli {

// Export and build show a progress line for more sprites than this.
constexpr int kProgressAbove = 1000;

// The results of a command, one for each file operand in order. In JSON they are the records of
// one array, also for one file, so that a script reads every command's output the same way: each
// an object whose "file" is the operand, with the command's result or "error": {"code": N,
// "message": "..."} for a file that gave none. As text, each file's block; for several files the
// blocks are set apart by a blank line, and a file that gave none (said on the error output) has
// no block. --quiet leaves all of it out.
class Results {
 public:
  Results(const Context& c, bool json);
  ~Results();
  Results(const Results&) = delete;
  Results& operator=(const Results&) = delete;

  bool Json() const { return json_; }
  // A text block, written whole with its last line end.
  void AddText(const std::string& block);
  // A JSON record: an object whose first field is "file", on one or more lines (each after the
  // first indented by two blanks more than the array's), without its last line end.
  void AddRecord(const std::string& object);
  // The record of a file that gave no result; nothing as text.
  void AddFailure(const std::string& path, const FileError& error);

 private:
  std::ostream& out_;
  bool json_;
  bool shown_;
  int count_ = 0;
};

// The progress line of an export, on a terminal and for a file of more than kProgressAbove rows
// only: Show while the export runs, End once it is over, each telling the files written of those
// to write (a file that several rows name counts once; a row without a file of its own is not
// counted). A line is written for each hundred files more.
class ProgressLine {
 public:
  ProgressLine(const Context& c, int rows, const mdlMain::ExportControl& control)
      : err_(c.err),
        shown_(!c.options.quiet && c.env.errorIsTerminal && rows > kProgressAbove),
        control_(control) {}
  void Show() {
    if (!shown_ || control_.written / 100 == done_ / 100) return;
    done_ = control_.written;
    Write();
  }
  void End() {
    if (!shown_) return;
    if (control_.written != done_ || done_ == 0) {
      done_ = control_.written;
      Write();
    }
    err_ << "\n";
    shown_ = false;
  }

 private:
  void Write() {
    err_ << "\rexport: " << done_ << " of " << control_.total << " files" << std::flush;
  }

  std::ostream& err_;
  bool shown_;
  const mdlMain::ExportControl& control_;
  int done_ = 0;
};

// Names each file that could not be written, and returns kWriteFailed. Unless a reason was said
// before, they are the reason the file at hand gave no result (Context::TakeFailure).
int ReportFailures(const Context& c, const std::vector<platform::FileFailure>& failures);

}  // namespace tessaly::cli
