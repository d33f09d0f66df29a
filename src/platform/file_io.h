// Whole-file reads and writes, each done with one call of the operating system where it can be.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "platform/file_bytes.h"

namespace tessaly::platform {

// Why a file could not be read or written, for a message that a person can act on.
struct FileFailure {
  std::string path;
  std::string reason;
  // The content was refused before anything was written (a name that cannot be written safely),
  // rather than the file system failing.
  bool refused = false;
  // A regular file longer than the reader takes; refused from its size, before any allocation.
  bool too_large = false;
};

inline constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Opens path for reading, once it is known to be a regular file. The open does not wait (on a
// FIFO without a writer an ordinary open blocks for good), and nothing but a regular file is
// opened at all: a FIFO, device, folder or socket is refused as "not a regular file". Returns the
// descriptor, which the caller closes, in blocking mode.
std::variant<int, FileFailure> OpenRegularFile(const std::string& path);

// Reads the whole regular file at path into bytes (replacing their contents), refusing it, before
// anything is allocated, when it is longer than most_bytes. A file that reports no size (as the
// files under /proc do) is read to its end within the same limit. Running out of memory for the
// bytes is a failure like any other. Returns nothing on success; after a failure bytes is empty.
std::optional<FileFailure> ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                                         std::uint64_t most_bytes);
// The same into a buffer that is not zeroed before the read, for large files.
std::optional<FileFailure> ReadWholeFile(const std::string& path, FileBytes& bytes,
                                         std::uint64_t most_bytes);

// Reads the first most_bytes bytes of the regular file at path into bytes (replacing their
// contents), or all of it when it is shorter, without allocating more than most_bytes: for a
// reader that needs a file's header alone. Opens what OpenRegularFile opens. Returns nothing on
// success; after a failure bytes is empty.
std::optional<FileFailure> ReadFileStart(const std::string& path, std::vector<std::uint8_t>& bytes,
                                         std::size_t most_bytes);

// Why path names no file on this system: on Windows, when a part of it is the name of a device
// (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, whatever the extension: "nul.txt" is the
// null device too), refused with a reason; elsewhere never.
std::optional<FileFailure> RefuseDeviceName(const std::string& path);

// Why nothing may be written under path: a device name (RefuseDeviceName), a FIFO, a device, a
// folder or a socket lies there (a writer refuses them rather than replace them). Nothing when the
// name is free or holds a regular file or a symbolic link, which a ReplacementFile replaces.
std::optional<FileFailure> RefuseSpecialFile(const std::string& path);

// How a complete file takes its target's place. A file whose target holds nothing is linked in
// under the target's name as soon as it is complete, whichever way is asked for; the ways differ
// in how a file that replaces another gets there, and in what a crash of the whole system (a
// power cut) soon after can do to it.
enum class Replace {
  // rename(2) over the target. ext4, XFS and btrfs start writing a file renamed over another to
  // the disk at once (ext4's auto_da_alloc), so that the crash cannot leave an empty file where
  // the old one was; the new file itself may still be lost.
  ByRename,
  // The same, with the new file's data flushed to the disk (fsync) before it takes the target's
  // place and the folder flushed after, so that the crash leaves the new file or the old one,
  // whole. For files whose loss costs the user work: a built archive and the two build files.
  // Each write starts the disk's writeback of what the file holds so far (on Linux), so that the
  // flush finds little left to wait for.
  Durably,
  // The new file swapped with the target (renameat2 with RENAME_EXCHANGE), and what then lies
  // under the temporary name, the old file, removed. A swap is not a rename over a file, so the
  // new data goes to the disk with the ordinary writeback, as that of a file which replaces none
  // does, and the crash may leave the target empty. On ext4 that makes replacing thousands of
  // small files about as fast as writing them anew; with ByRename it takes up to 1.5 times as
  // long, the time of starting each file's writeback at its rename (measured with 20,000 files
  // of 3.7 KB). For files the program can write again at any time, such as the PCX export, whose
  // writer flushes the file system once at its end (SyncFileSystem).
  BySwap,
};

// A file written beside its target and put in its place only when complete. The new content
// goes to a temporary file in the target's folder, one without a name where the file system
// allows it, so that not even a killed process leaves it behind; Commit links it in under the
// target's name when that name is free, and otherwise gives it a hidden name (".tessaly-" and 12
// hexadecimal digits) and puts it in the target's place as Replace says. Until then, and whenever
// the writing fails, the target stays as it was. Whatever lies under the target's name (a
// symbolic link, a file with other hard links) is replaced, never written through. The new file
// gets the permissions of any new file (0666 less the umask).
//
// A file under a hidden name is listed until it is gone, so that RemovePendingTempFiles can
// remove it when the program is ended by a signal. The first ReplacementFile opened in a folder
// removes the hidden files there that are older than kLeftoverAgeSeconds: those of an earlier run
// that was killed at that moment. ReplacementFiles may be used from several threads at once, each
// by one.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Discards the content unless committed.
  ~ReplacementFile();

  // Creates the temporary file for target, unless RefuseSpecialFile(target) refuses it. Returns
  // nothing on success.
  std::optional<FileFailure> Open(const std::string& target, Replace how = Replace::ByRename);
  // The temporary file's descriptor, for example for a started program's output; -1 when not
  // open.
  int Descriptor() const { return fd_; }
  std::optional<FileFailure> Write(std::span<const std::uint8_t> bytes);
  // Closes the temporary file and puts it in the target's place. On failure nothing is left of
  // it and the target stays as it was, or the reason says where things lie.
  std::optional<FileFailure> Commit();
  // Removes the temporary file; the target stays as it was.
  void Discard();

 private:
  std::optional<FileFailure> Fail(int error);
  void Name(std::string name);
  void Unname();
  std::optional<FileFailure> LinkIn();
  std::optional<FileFailure> PutInPlace();

  std::string target_;
  Replace how_ = Replace::ByRename;
  std::string temp_;  // its hidden name in the folder; empty while it has none
  int pending_ = -1;  // its slot in the list of hidden names, or -1
  int fd_ = -1;
};

// How old a hidden temporary file must be before a later run takes it for one left behind.
inline constexpr int kLeftoverAgeSeconds = 60;

// Creates or replaces the file so that it holds exactly bytes, through a ReplacementFile.
// Returns nothing on success.
std::optional<FileFailure> WriteWholeFile(const std::string& path,
                                          std::span<const std::uint8_t> bytes,
                                          Replace how = Replace::ByRename);

// The same for text that is already in the file's code page.
std::optional<FileFailure> WriteWholeFile(const std::string& path, std::string_view bytes,
                                          Replace how = Replace::ByRename);

// Whether path is a regular file, not a symbolic link and with no other name, owned by this
// process's user, with the permissions a new file gets (0666 less the umask), that holds exactly
// bytes: what writing bytes there anew would leave, but for the file's times. A writer of files
// that it writes again and again (the export into the same work folder) keeps such a file rather
// than replace it: replacing a file frees its blocks, which costs the file system far more than
// writing a new one. False whenever that cannot be told.
bool HoldsExactly(const std::string& path, std::span<const std::uint8_t> bytes);

// Flushes everything written to the file system that holds folder to the disk (syncfs), for a
// writer of many files that flushes them once at its end rather than each one. Returns nothing
// on success.
std::optional<FileFailure> SyncFileSystem(const std::string& folder);

// While it lives, flushes the file system that holds folder to the disk again and again on a
// thread of its own (SyncFileSystem, with a pause of kEarlyFlushPause after each), for a writer
// of many files that flushes them once at its end: the disk takes the files written so far while
// the next are written, many small files in each of its writes, and the flush at the end finds
// little left to wait for. A head start only: what keeps the files is that last flush. Nothing
// on Windows, where each file is on the disk once moved into place, nor when no thread can be
// started.
class EarlyFlush {
 public:
  explicit EarlyFlush(const std::string& folder);
  EarlyFlush(const EarlyFlush&) = delete;
  EarlyFlush& operator=(const EarlyFlush&) = delete;
  // Returns once the flush under way, if any, has ended.
  ~EarlyFlush();

 private:
  std::string folder_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ending_ = false;  // under mutex_
  std::thread thread_;
};

inline constexpr std::chrono::milliseconds kEarlyFlushPause{20};

// Removes the hidden temporary files of the ReplacementFiles not yet committed or discarded,
// once the steps that name or unname one on other threads have ended. For a program that is
// ending (its end signal handler): from then on a thread that would name or unname a temporary
// file waits for the end. Safe to call from a signal handler; the files are not closed.
void RemovePendingTempFiles() noexcept;

// With false, every temporary file gets its hidden name when it is opened, as on a file system
// that has no files without a name. For the tests of that path; true at start.
void AllowUnnamedTempFiles(bool allowed);

}  // namespace tessaly::platform
