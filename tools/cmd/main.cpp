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
#include <termios.h>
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
#include <variant>
#include <vector>

#include "cmd/batch_line.h"
#include "platform/code_page.h"
#include "platform/end_signals.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

using tessaly::cmd::BatchLine;
using tessaly::cmd::LineKind;
using tessaly::platform::CodePage;
using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// The end signal received, or 0.
volatile sig_atomic_t g_end_signal = 0;

void NoteEndSignal(int signal) {
  g_end_signal = signal;
}

// Far more than any batch Tessaly writes.
constexpr std::uint64_t kLargestBatch = 16 * tessaly::platform::kMiB;

struct Opened {
  File file;
  std::string reason;  // why file is null
};

// A regular file opened for reading; anything else (a FIFO would block) is refused.
Opened OpenToRead(const std::string& path) {
  auto opened = tessaly::platform::OpenRegularFile(path);
  if (auto* failure = std::get_if<tessaly::platform::FileFailure>(&opened)) {
    return {File(nullptr, &std::fclose), failure->reason};
  }
  const int fd = std::get<int>(opened);
  File file(fdopen(fd, "rb"), &std::fclose);
  if (!file) {
    std::string reason = std::strerror(errno);
    close(fd);
    return {std::move(file), reason};
  }
  return {std::move(file), {}};
}

void Print(const std::string& utf8, const CodePage& page) {
  std::string bytes = tessaly::platform::ToCodePage(utf8, page);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// A Windows executable begins with "MZ".
bool IsWindowsProgram(const std::string& path) {
  File file = OpenToRead(path).file;
  char magic[2] = {};
  return file && std::fread(magic, 1, 2, file.get()) == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

void Pause() {
  std::fputs("Press any key to continue . . . ", stdout);
  std::fflush(stdout);
  termios saved{};
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char key = 0;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR && g_end_signal == 0) {
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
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
  if (program.find(tessaly::platform::kPathSeparator) == std::string::npos) {
    // A bare name is looked for in the working folder first, then on PATH.
    if (OpenToRead(program).file) {
      program = std::string(".") + tessaly::platform::kPathSeparator + program;
    } else if (auto found = tessaly::platform::FindOnPath(program)) {
      program = *found;
    } else {
      return "\"" + line.program + "\" is neither in the working folder nor on PATH";
    }
  }
  if (Opened opened = OpenToRead(program); !opened.file) {
    return "cannot open \"" + line.program + "\": " + opened.reason;
  }

  std::vector<std::string> arguments{program};
  if (IsWindowsProgram(program)) {
    std::optional<std::string> wine = tessaly::platform::FindOnPath("wine");
    if (!wine) {
      return "\"" + line.program + "\" is a Windows program, and wine is not on PATH to run it";
    }
    arguments.insert(arguments.begin(), *wine);
  }

  Opened input{File(nullptr, &std::fclose), {}};
  if (!line.input.empty()) {
    input = OpenToRead(line.input);
    if (!input.file) return "cannot read \"" + line.input + "\": " + input.reason;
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
  start.input = input.file ? fileno(input.file.get()) : -1;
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
  tessaly::platform::OnEndSignals(NoteEndSignal);
  const CodePage page = CodePage::System();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 3 && arguments[0] == "--folder") {
    if (chdir(arguments[1].c_str()) != 0) {
      std::fprintf(stderr, "tessaly-cmd: cannot change to %s: %s\n", arguments[1].c_str(),
                   std::strerror(errno));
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
        if (isatty(STDOUT_FILENO)) std::fputs("\033[H\033[2J", stdout);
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
