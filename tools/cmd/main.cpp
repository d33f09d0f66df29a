// tessaly-cmd: runs the build batches that Tessaly writes, on a system without their command
// interpreter. Usage: tessaly-cmd [--folder FOLDER] BATCH
//
// The batch is read in the system's code page and its lines are carried out one by one. Programs
// are started directly, their standard input and output redirected here, never through a shell.
// A line that cannot be carried out is reported with its number and the run goes on, as a batch
// would; the exit code is 1 when any line failed.
//
// Names in the batch are in the code page; files are opened under the names the file system
// holds them by (UTF-8), so a file is found under the name Tessaly created it with. Each program
// runs in a process group of its own. Asked to end (SIGINT, SIGTERM, SIGHUP), the interpreter
// passes the signal on to that group, waits until the program has ended, leaves CreateLog.txt as
// it was and then ends by the same signal: once it has ended, nothing it started still runs.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "cmd/batch_line.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/end_signals.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

using tessaly::cmd::BatchLine;
using tessaly::cmd::LineKind;
using tessaly::platform::CodePage;

// The end signal received, or 0.
volatile sig_atomic_t g_end_signal = 0;

void NoteEndSignal(int signal) {
  g_end_signal = signal;
}

// Far more than any batch Tessaly writes.
constexpr std::uint64_t kLargestBatch = 16 * tessaly::platform::kMiB;

// A regular file opened for reading, closed with its scope.
struct Opened {
  Opened() = default;
  Opened(Opened&& other) noexcept : fd(std::exchange(other.fd, -1)), reason(other.reason) {}
  Opened& operator=(Opened&& other) noexcept {
    std::swap(fd, other.fd);
    reason = other.reason;
    return *this;
  }
  ~Opened() {
    if (fd >= 0) close(fd);
  }
  int fd = -1;
  std::string reason;  // why fd is -1
};

// Anything but a regular file (a FIFO would block) is refused.
Opened OpenToRead(const std::string& path) {
  Opened opened;
  auto result = tessaly::platform::OpenRegularFile(path);
  if (auto* failure = std::get_if<tessaly::platform::FileFailure>(&result)) {
    opened.reason = failure->reason;
  } else {
    opened.fd = std::get<int>(result);
  }
  return opened;
}

void Print(const std::string& utf8, const CodePage& page) {
  std::string bytes = tessaly::platform::ToCodePage(utf8, page);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

#ifndef _WIN32
// A Windows executable begins with "MZ"; elsewhere it runs through wine.
bool IsWindowsProgram(const std::string& path) {
  Opened opened = OpenToRead(path);
  char magic[2] = {};
  return opened.fd >= 0 && read(opened.fd, magic, 2) == 2 && magic[0] == 'M' && magic[1] == 'Z';
}
#endif

void Pause() {
  std::fputs("Press any key to continue . . . ", stdout);
  std::fflush(stdout);
  tessaly::platform::WaitForKey();
  std::fputs("\n", stdout);
}

// Waits until the program has ended. On an end signal, passes it on to the program's group,
// and kills the group when the program takes too long to end.
void WaitEndingOnSignal(tessaly::platform::Process& process) {
  while (process.IsRunning()) {
    if (g_end_signal != 0) {
      tessaly::platform::EndProcessGroup(process.Id(), g_end_signal, tessaly::platform::kEndGrace);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs the program of a line and waits for it; the reason when it could not be run.
std::optional<std::string> Run(const BatchLine& line) {
  std::string program = line.program;
  if (program.find_first_of(tessaly::platform::kPathSeparators) == std::string::npos) {
    // A bare name is looked for in the working folder first, then on PATH.
    if (OpenToRead(program).fd >= 0) {
      program = std::string(".") + tessaly::platform::kPathSeparator + program;
    } else if (auto found = tessaly::platform::FindOnPath(program)) {
      program = *found;
    } else {
      return "\"" + line.program + "\" is neither in the working folder nor on PATH";
    }
  }
  if (Opened opened = OpenToRead(program); opened.fd < 0) {
    return "cannot open \"" + line.program + "\": " + opened.reason;
  }

  std::vector<std::string> arguments{program};
#ifndef _WIN32
  if (IsWindowsProgram(program)) {
    std::optional<std::string> wine = tessaly::platform::FindOnPath("wine");
    if (!wine) {
      return "\"" + line.program + "\" is a Windows program, and wine is not on PATH to run it";
    }
    arguments.insert(arguments.begin(), *wine);
  }
#endif

  Opened input;
  if (!line.input.empty()) {
    input = OpenToRead(line.input);
    if (input.fd < 0) return "cannot read \"" + line.input + "\": " + input.reason;
  }
  // The output replaces its file only when the program has ended.
  tessaly::platform::ReplacementFile output;
  if (!line.output.empty()) {
    if (auto failure = output.Open(line.output)) {
      return "cannot write \"" + line.output + "\": " + failure->reason;
    }
  }

  tessaly::platform::ProgramStart start;
  start.arguments = std::move(arguments);
  start.input = input.fd;
  start.output = output.Descriptor();
  start.own_process_group = true;
  std::fflush(stdout);
  tessaly::platform::StartResult started = tessaly::platform::StartProgram(start);
  if (auto* failure = std::get_if<tessaly::platform::StartFailure>(&started)) {
    return failure->reason;
  }
  WaitEndingOnSignal(std::get<tessaly::platform::Process>(started));
  if (g_end_signal != 0 || line.output.empty()) return std::nullopt;
  if (auto failure = output.Commit()) {
    return "cannot write \"" + line.output + "\": " + failure->reason;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  tessaly::platform::UseBinaryStandardStreams();
  tessaly::platform::OnEndSignals(NoteEndSignal);
  const CodePage page = CodePage::System();
  std::vector<std::string> arguments = tessaly::platform::ProgramArguments(argc, argv);
  if (arguments.size() == 3 && arguments[0] == "--folder") {
    if (auto why = tessaly::platform::ChangeWorkingFolder(arguments[1])) {
      std::fprintf(stderr, "tessaly-cmd: cannot change to %s: %s\n", arguments[1].c_str(),
                   why->c_str());
      return 1;
    }
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  if (arguments.size() != 1) {
    std::fputs("usage: tessaly-cmd [--folder FOLDER] BATCH\n", stderr);
    return 2;
  }
  const std::string& batch = arguments[0];
  std::vector<std::uint8_t> bytes;
  if (auto failure = tessaly::platform::ReadWholeFile(batch, bytes, kLargestBatch)) {
    std::fprintf(stderr, "tessaly-cmd: cannot read %s: %s\n", failure->path.c_str(),
                 failure->reason.c_str());
    return 1;
  }

  bool echo = true;
  bool failed = false;
  std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (int number = 1; !rest.empty() && g_end_signal == 0; ++number) {
    std::size_t end = rest.find('\n');
    std::string_view raw = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string text = tessaly::platform::FromCodePage(raw, page);
    BatchLine line = tessaly::cmd::ParseBatchLine(text);
    if (echo && !line.quiet && line.kind != LineKind::Blank) Print(text + "\n", page);

    std::optional<std::string> failure;
    switch (line.kind) {
      case LineKind::Blank:
      case LineKind::Remark:
        break;
      case LineKind::EchoOff:
        echo = false;
        break;
      case LineKind::EchoOn:
        echo = true;
        break;
      case LineKind::EchoState:
        Print(echo ? "ECHO is on.\n" : "ECHO is off.\n", page);
        break;
      case LineKind::Echo:
        Print(line.text + "\n", page);
        break;
      case LineKind::Cls:
        tessaly::platform::ClearTerminal();
        break;
      case LineKind::Pause:
        Pause();
        break;
      case LineKind::Run:
        failure = Run(line);
        break;
      case LineKind::Error:
        failure = line.text;
        break;
    }
    if (failure) {
      failed = true;
      std::fflush(stdout);
      std::string message =
          batch + ", line " + std::to_string(number) + ": " + *failure + "\n    " + text + "\n";
      std::string encoded = tessaly::platform::ToCodePage(message, page);
      std::fwrite(encoded.data(), 1, encoded.size(), stderr);
    }
  }
  if (g_end_signal != 0) tessaly::platform::EndBySignal(g_end_signal);
  return failed ? 1 : 0;
}
