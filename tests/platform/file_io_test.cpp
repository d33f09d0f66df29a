#include "platform/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif
#ifndef _WIN32
#include <sys/inotify.h>
#endif
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "platform/end_signals.h"
#include "platform/paths.h"
#include "support/temp_folder.h"
#ifndef _WIN32
#include "support/file_size_limit.h"
#endif
#include "support/tool_run.h"
#include "support/unreadable_paths.h"

namespace tessaly::platform {
namespace {

TEST(FileIo, WriteReplacesALongerFileAndReadsBack) {
  testing::TempFolder folder;
  std::string path = folder / "a.bin";
  ASSERT_FALSE(WriteWholeFile(path, std::string_view("a much longer old content")));
  ASSERT_FALSE(WriteWholeFile(path, std::string_view("new")));
  // The two bytes already in the buffer must be replaced by the read, not kept in front of the
  // content.
  std::vector<std::uint8_t> bytes{9, 9};
  ASSERT_FALSE(ReadWholeFile(path, bytes, kMiB));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
}

// Large enough that most of the buffer lies in huge pages, and not a multiple of one, so that the
// ends of the block lie in ordinary pages.
TEST(FileIo, ALargeFileReadsBackExactlyIntoAReusedBuffer) {
  testing::TempFolder folder;
  std::vector<std::uint8_t> content((5 << 20) + 123);
  for (std::size_t k = 0; k < content.size(); ++k) {
    // The first term repeats every 256 bytes; the second shifts it, so a piece read from the wrong
    // page is noticed. Byte 3 is 93, but byte 4099, one 4096-byte page later, is 127069 + 1, which
    // is 94 in eight bits.
    content[k] = static_cast<std::uint8_t>(k * 31 + k / 4099);
  }
  const std::string large = folder / "large.sff";
  const std::string small = folder / "small.sff";
  ASSERT_FALSE(WriteWholeFile(large, content));
  ASSERT_FALSE(WriteWholeFile(small, std::string_view("sff")));
  FileBytes bytes;
  // The buffer has to grow for the large file and then go back to three bytes, with nothing of the
  // large one left.
  for (const std::string& path : {small, large, small}) {
    SCOPED_TRACE(path);
    ASSERT_FALSE(ReadWholeFile(path, bytes, 8 * kMiB));
    const std::vector<std::uint8_t> read(bytes.begin(), bytes.end());
    if (path == large) {
      EXPECT_TRUE(read == content);
    } else {
      EXPECT_EQ(std::string(read.begin(), read.end()), "sff");
    }
  }
}

TEST(FileIo, FailuresNameThePathAndReason) {
  testing::TempFolder folder;
  std::vector<std::uint8_t> bytes;
  auto missing = ReadWholeFile(folder / "missing.sff", bytes, kMiB);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->path, folder / "missing.sff");
  EXPECT_FALSE(missing->reason.empty());

  EXPECT_TRUE(ReadWholeFile(folder.Path(), bytes, kMiB));  // a folder is not a file
  EXPECT_TRUE(WriteWholeFile(folder / "no/such/folder.pcx", std::string_view("x")));
}

TEST(FileIo, TheStartOfAFileIsReadWithinItsBound) {
  testing::TempFolder folder;
  ASSERT_FALSE(WriteWholeFile(folder / "header.sff", std::string_view("0123456789")));
  struct Case {
    std::size_t most;
    std::string read;
  } cases[] = {{4, "0123"}, {10, "0123456789"}, {512, "0123456789"}, {0, ""}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes{7};
    ASSERT_FALSE(ReadFileStart(folder / "header.sff", bytes, c.most)) << c.most;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.read) << c.most;
  }
  for (const std::string& path : {folder / "missing.sff", folder.Path()}) {
    std::vector<std::uint8_t> bytes{7};
    const std::optional<FileFailure> failure = ReadFileStart(path, bytes, 512);
    ASSERT_TRUE(failure) << path;
    EXPECT_EQ(failure->path, path);
    EXPECT_TRUE(bytes.empty()) << path;
  }
}

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Whether a refusal of c may have another reason: Wine finds no attributes for a pipe (its reason
// is "Bad device type"), where Windows opens it and finds it is no file.
bool WinePipe(const testing::UnreadablePath& c) {
  return kWindows && c.what == "a pipe";
}

TEST(FileIo, ReadsOnlyRegularFilesWithinTheLimitAndAtOnce) {
  testing::TempFolder folder;
  for (const testing::UnreadablePath& c : testing::UnreadablePaths(folder, kMiB)) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(testing::InBoundedChild([&] {
      std::vector<std::uint8_t> bytes{1, 2};
      const auto failure = ReadWholeFile(c.path, bytes, kMiB);
      if (!failure) return false;
      std::fprintf(stderr, "%s: %s\n", failure->path.c_str(), failure->reason.c_str());
      return failure->path == c.path && failure->too_large == c.too_large &&
             (c.too_large || failure->reason == "not a regular file" || WinePipe(c)) &&
             bytes.empty();
    }));
    // The start of a file of any length is read; nothing else is.
    EXPECT_TRUE(testing::InBoundedChild([&] {
      std::vector<std::uint8_t> bytes{1, 2};
      const auto failure = ReadFileStart(c.path, bytes, 512);
      return c.too_large ? !failure && bytes == std::vector<std::uint8_t>(512, 0)
                         : failure && (failure->reason == "not a regular file" || WinePipe(c)) &&
                               bytes.empty();
    }));
  }
  // Exactly at the limit is within it.
  std::vector<std::uint8_t> bytes;
  ASSERT_FALSE(WriteWholeFile(folder / "full", std::vector<std::uint8_t>(kMiB, 7)));
  ASSERT_FALSE(ReadWholeFile(folder / "full", bytes, kMiB));
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(kMiB, 7));
}

TEST(FileIo, NothingIsWrittenIntoAFifoOrDevice) {
  testing::TempFolder folder;
  const std::string fifo = testing::UnreadablePaths(folder, kMiB).front().path;
#ifdef _WIN32
  const std::string null = "NUL";
#else
  const std::string null = "/dev/null";
#endif
  for (const std::string& path : {fifo, null}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(testing::InBoundedChild([&] {
      const auto failure = WriteWholeFile(path, std::string_view("data"));
      // On Windows refused by its name (NUL), or found to be no file (the pipe).
      return failure && (kWindows || failure->reason == "not a regular file");
    }));
#ifndef _WIN32  // a pipe or a device of Windows has no attributes to be found by
    EXPECT_TRUE(std::filesystem::exists(path));
#endif
  }
}

#ifndef _WIN32  // resource limits, permissions, links and signals, and what /proc has
TEST(FileIo, AFileThatReportsNoSizeIsReadToItsEnd) {
  std::vector<std::uint8_t> bytes;
  ASSERT_FALSE(ReadWholeFile("/proc/self/status", bytes, kMiB));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).rfind("Name:", 0), 0u);
  const auto failure = ReadWholeFile("/proc/self/status", bytes, 16);
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->too_large);
  EXPECT_TRUE(bytes.empty());
}

// A failed read gives a marker instead of an empty text, so it cannot pass for an empty file.
std::string Content(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (ReadWholeFile(path, bytes, kMiB)) return "(unreadable)";
  return std::string(bytes.begin(), bytes.end());
}

// The names are sorted because a folder is listed in no fixed order. Names that begin with a dot
// are included, so a temporary file left behind shows up.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileIo, AWriteKilledOrFailingHalfWayLeavesTheOldFileAndNothingElse) {
  // These are 31 bytes against a limit of 10, so the write cannot finish.
  const std::string kData = "more than ten bytes of new data";
  // The limit stops the write in two ways: the process dies of SIGXFSZ and has no chance to tidy
  // up, or it lives on and has to report the failure.
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "failed");
    testing::TempFolder folder;
    const std::string path = folder / "cut.pcx";
    ASSERT_FALSE(WriteWholeFile(path, std::string_view("old")));
    // Files may grow to 10 bytes: the write stops part way.
    int status = testing::RunWithFileSizeLimit(10, killed, [&] {
      auto failure = WriteWholeFile(path, std::string_view(kData));
      // Exit code 3 means a failure with the right path and a reason; 4 covers everything else, a
      // write that succeeds included.
      return failure && failure->path == path && !failure->reason.empty() ? 3 : 4;
    });
    if (killed) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 3);
    }
    EXPECT_EQ(Content(path), "old");
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"cut.pcx"});
  }
}

constexpr Replace kBothWays[] = {Replace::ByRename, Replace::BySwap};

const char* NameOf(Replace how) {
  return how == Replace::ByRename ? "by rename" : "by swap";
}

TEST(FileIo, WhatLiesUnderTheNameIsReplacedNeverWrittenThrough) {
  for (Replace how : kBothWays) {
    SCOPED_TRACE(NameOf(how));
    testing::TempFolder folder;
    testing::TempFolder outside;
    ASSERT_FALSE(WriteWholeFile(outside / "target", std::string_view("outside")));
    // Writing through the symbolic or the hard link would change the outside target, and writing
    // through the dangling link would create its missing one. The checks after the loop look for
    // both.
    std::filesystem::create_symlink(outside / "target", folder / "linked.pcx");
    std::filesystem::create_hard_link(outside / "target", folder / "hard.pcx");
    std::filesystem::create_symlink(outside / "missing", folder / "dangling.pcx");
    ASSERT_FALSE(WriteWholeFile(folder / "plain.pcx", std::string_view("a longer old file")));

    // The order is the sorted one that NamesIn gives, as the two are compared at the end. Only
    // new.pcx does not exist beforehand.
    const std::vector<std::string> names = {"dangling.pcx", "hard.pcx", "linked.pcx", "new.pcx",
                                            "plain.pcx"};
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      ASSERT_FALSE(WriteWholeFile(folder / name, std::string_view("new"), how));
      EXPECT_EQ(Content(folder / name), "new");
      EXPECT_FALSE(std::filesystem::is_symlink(folder / name));
    }
    EXPECT_EQ(Content(outside / "target"), "outside");
    EXPECT_FALSE(std::filesystem::exists(outside / "missing"));
    EXPECT_EQ(NamesIn(folder.Path()), names);  // and no temporary file
  }
}

TEST(FileIo, ANewFileGetsThePermissionsTheUmaskAllows) {
  testing::TempFolder folder;
  ASSERT_FALSE(WriteWholeFile(folder / "a.txt", std::string_view("old")));
  ::chmod((folder / "a.txt").c_str(), 0600);
  // The umask belongs to the whole process, so it is put back before an assertion can leave the
  // test.
  mode_t old_mask = ::umask(027);
  auto failure = WriteWholeFile(folder / "a.txt", std::string_view("new"));
  ::umask(old_mask);
  ASSERT_FALSE(failure);
  struct stat info {};
  ASSERT_EQ(::stat((folder / "a.txt").c_str(), &info), 0);
  // 0666 without the bits of 027 is 0640. The old file's 0600 is not carried over to the new one.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A folder under the target's name, there before the write or put there while it runs: the
// write fails and the folder stays where it was, whole.
TEST(FileIo, ATargetThatCannotBeReplacedLeavesNoTemporaryFile) {
  for (Replace how : kBothWays) {
    for (bool whileWriting : {false, true}) {
      SCOPED_TRACE(std::string(NameOf(how)) + (whileWriting ? ", while writing" : ", before"));
      testing::TempFolder folder;
      const std::string taken = folder / "taken.pcx";
      // An ASSERT in here leaves only the lambda, and the test goes on after the call.
      auto takeTheName = [&] {
        std::filesystem::remove(taken);
        std::filesystem::create_directory(taken);
        ASSERT_FALSE(WriteWholeFile(taken + "/inside.txt", std::string_view("kept")));
      };
      ASSERT_FALSE(WriteWholeFile(taken, std::string_view("old file")));
      if (!whileWriting) takeTheName();
      ReplacementFile file;
      auto failure = file.Open(taken, how);
      // A folder that is there beforehand must already make Open fail. If Open succeeded,
      // takeTheName would run a second time, and remove throws on a folder that is not empty. In
      // the other case the failure may come from Write or from Commit.
      if (!failure) {
        takeTheName();
        const std::uint8_t bytes[] = {'x'};
        failure = file.Write(bytes);
        if (!failure) failure = file.Commit();
      }
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->path, taken);
      EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"taken.pcx"});
      EXPECT_EQ(Content(taken + "/inside.txt"), "kept");
    }
  }
}

TEST(FileIo, AnUncommittedReplacementLeavesTheTargetAsItWas) {
  testing::TempFolder folder;
  ASSERT_FALSE(WriteWholeFile(folder / "log.txt", std::string_view("old")));
  {
    // The inner block ends this object without a Commit, so its destructor has to drop the
    // temporary file before the folder is listed below.
    ReplacementFile file;
    ASSERT_FALSE(file.Open(folder / "log.txt"));
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_FALSE(file.Write(bytes));
    EXPECT_EQ(Content(folder / "log.txt"), "old");
  }
  EXPECT_EQ(Content(folder / "log.txt"), "old");
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"log.txt"});
}

// The flushes run beside the writes and end with the object, the one under way finished, also
// when the folder is gone meanwhile.
TEST(FileIo, AnEarlyFlushRunsBesideTheWritesAndEndsWithThem) {
  testing::TempFolder folder;
  {
    EarlyFlush flush(folder.Path());
    for (int k = 0; k < 50; ++k) {
      ASSERT_FALSE(
          WriteWholeFile(folder / std::to_string(k), std::string_view("kept"), Replace::BySwap));
    }
    std::this_thread::sleep_for(2 * kEarlyFlushPause);
  }
  EXPECT_EQ(Content(folder / "49"), "kept");
  {
    testing::TempFolder gone;
    const std::string path = gone.Path();
    EarlyFlush flush(path);
    std::filesystem::remove_all(path);
    std::this_thread::sleep_for(2 * kEarlyFlushPause);
  }
}

constexpr Replace kEveryWay[] = {Replace::ByRename, Replace::Durably, Replace::BySwap};

// The names that appear in a folder while it is watched.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK)) {
    ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~FolderWatch() { ::close(fd_); }
  // Gives the names since the last call. The descriptor does not block, so read fails as soon as
  // no event is waiting, and that ends the outer loop.
  std::vector<std::string> Created() {
    std::vector<std::string> names;
    // The events are read in place through a cast pointer, which needs the buffer aligned as they
    // are.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        names.emplace_back(event->name);
        // The name's field is len bytes long, padding included, so the next event starts after the
        // fixed part plus len.
        at += sizeof(inotify_event) + event->len;
      }
    }
    return names;
  }

 private:
  int fd_;
};

TEST(FileIo, ANewFileIsLinkedInUnderItsOwnNameAndNoOther) {
  for (Replace how : kEveryWay) {
    testing::TempFolder folder;
    // The watch has to stand before the write, since inotify does not report what happened
    // earlier.
    FolderWatch watch(folder.Path());
    ASSERT_FALSE(WriteWholeFile(folder / "new.pcx", std::string_view("new"), how));
    // A file made under a temporary name and then renamed would give two names here.
    EXPECT_EQ(watch.Created(), std::vector<std::string>{"new.pcx"});
    EXPECT_EQ(Content(folder / "new.pcx"), "new");
  }
}

// Every temporary file named from the start, as on a file system without unnamed files.
class NamedTempFiles {
 public:
  NamedTempFiles() { AllowUnnamedTempFiles(false); }
  // The setting outlives the object, so it is put back here, also when an ASSERT leaves the test
  // early.
  ~NamedTempFiles() { AllowUnnamedTempFiles(true); }
};

TEST(FileIo, ACloseThatFailsLeavesTheTargetAsItWas) {
  const NamedTempFiles named;
  for (Replace how : kEveryWay) {
    testing::TempFolder folder;
    ASSERT_FALSE(WriteWholeFile(folder / "a.pcx", std::string_view("old")));
    ReplacementFile file;
    ASSERT_FALSE(file.Open(folder / "a.pcx", how));
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_FALSE(file.Write(bytes));
    ::close(file.Descriptor());  // its close then fails, as a full disk can make it
    // Nothing may be opened between the close above and this call: the freed number could be given
    // out again, and the close inside Commit would then succeed.
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(Content(folder / "a.pcx"), "old");
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"a.pcx"});
  }
}

// The wait status of a child process that runs step and exits with 0.
int StatusOfChild(const std::function<void()>& step) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);  // only against a hang
    step();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// A program ended by a signal while it writes (from several threads, more files than a few):
// with the handler its named temporary files go with it; killed, it leaves them, for the next
// write into the folder to remove (see the next test).
TEST(FileIo, EndedBySignalLeavesNoTemporaryFileForLong) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(signal);
    testing::TempFolder folder;
    std::ofstream(folder / "a.pcx") << "old";
    const int status = StatusOfChild([&] {
      AllowUnnamedTempFiles(false);
      EndCleanlyOnEndSignals();
      std::vector<std::unique_ptr<ReplacementFile>> files(40);
      std::vector<std::thread> writers;
      for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
          for (int k = t; k < 40; k += 4) {
            files[k] = std::make_unique<ReplacementFile>();
            files[k]->Open(folder / "a.pcx");
          }
        });
      }
      for (std::thread& writer : writers) writer.join();
      ::raise(signal);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    const std::vector<std::string> names = NamesIn(folder.Path());
    EXPECT_EQ(names.size(), signal == SIGKILL ? 41u : 1u);
    EXPECT_EQ(names.back(), "a.pcx");  // after the hidden names
  }
}
#endif

// Sets the file's (or folder's) last write that many seconds back.
void Age(const std::string& path, int seconds) {
#ifdef _WIN32
  // The C runtime sets no folder's time.
  const HANDLE file = ::CreateFileW(PathOf(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  ticks.QuadPart -= static_cast<ULONGLONG>(seconds) * 10'000'000;  // 100 ns ticks
  const FILETIME then{ticks.LowPart, ticks.HighPart};
  EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &then));
  ::CloseHandle(file);
#else
  const timespec when[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), when, AT_SYMLINK_NOFOLLOW);
#endif
}

// A killed run leaves the hidden temporary files it was writing (on Windows every one of them has
// a name): the next write into the folder removes those that are old and ours, and nothing else.
TEST(FileIo, TemporaryFilesLeftBehindAreRemovedByTheNextWriteOnceOld) {
  testing::TempFolder folder;
  // Made by hand: the first write of ours into a folder is the one that looks for leftovers.
  std::ofstream(PathOf(folder / "a.pcx")) << "old";
  for (const char* left : {".tessaly-000000000001", ".tessaly-00000000000a"}) {
    std::ofstream(PathOf(folder / left)) << "left";
    Age(folder / left, 2 * kLeftoverAgeSeconds);
  }
  // What is not a temporary file of ours, or not old enough to be one left behind, stays.
  const std::set<std::string> kept = {
      ".tessaly-0123456789ab", ".tessaly-fedcba987654", ".tessaly-notours", "a.pcx", "b.pcx",
      "keep.tessaly-0123"};
  std::ofstream(PathOf(folder / ".tessaly-0123456789ab")) << "fresh";
  Age(folder / ".tessaly-0123456789ab", kLeftoverAgeSeconds / 2);
  std::ofstream(PathOf(folder / ".tessaly-notours")) << "old";
  Age(folder / ".tessaly-notours", 2 * kLeftoverAgeSeconds);
  std::filesystem::create_directory(PathOf(folder / ".tessaly-fedcba987654"));
  Age(folder / ".tessaly-fedcba987654", 2 * kLeftoverAgeSeconds);
  std::ofstream(PathOf(folder / "keep.tessaly-0123")) << "old";
  Age(folder / "keep.tessaly-0123", 2 * kLeftoverAgeSeconds);
  ASSERT_FALSE(WriteWholeFile(folder / "b.pcx", std::string_view("new")));
  EXPECT_EQ(testing::FileNamesIn(folder.Path()), kept);
  EXPECT_EQ(testing::ReadText(folder / "a.pcx"), "old");
}

}  // namespace
}  // namespace tessaly::platform
