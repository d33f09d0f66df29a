// What the commands print besides their results: the blocks of a command over several files, the
// progress line of an export and the files that could not be written.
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

// The output of a command over several files: one block a file, set apart by a blank line; in
// JSON the blocks are the values of one array, so that the output stays one document. One file
// gives its block alone.
class Blocks {
 public:
  Blocks(const Context& c, bool json)
      : out_(c.out),
        json_(json),
        several_(c.options.operands.size() > 1),
        shown_(!c.options.quiet) {
    if (shown_ && json_ && several_) out_ << "[";
  }
  ~Blocks() {
    if (shown_ && json_ && several_) out_ << (count_ == 0 ? "]\n" : "\n]\n");
  }
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;

  // block is written whole, with its last line end; JSON blocks come without it.
  void Add(const std::string& block) {
    if (!shown_) return;
    if (json_ && several_) {
      out_ << (count_ == 0 ? "\n" : ",\n") << block;
    } else {
      out_ << (count_ == 0 ? "" : "\n") << block << (json_ ? "\n" : "");
    }
    ++count_;
  }

 private:
  std::ostream& out_;
  bool json_;
  bool several_;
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

// Names each file that could not be written, and returns kWriteFailed.
int ReportFailures(const Context& c, const std::vector<platform::FileFailure>& failures);

}  // namespace tessaly::cli
