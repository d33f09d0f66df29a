// Whole-file reads and writes, each done with one call of the operating system where it can be.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// Why nothing may be written under path: a FIFO, a device, a folder or a socket lies there
// (a writer refuses them rather than replace them). Nothing when the name is free or holds a
// regular file or a symbolic link, which a ReplacementFile replaces.
std::optional<FileFailure> RefuseSpecialFile(const std::string& path);

// How a complete file takes its target's place. Data is written with write(2) and never
// flushed by the program; the two ways differ in what a crash of the whole system (a power cut)
// soon after can do to a file that replaced another.
enum class Replace {
  // rename(2) over the target. ext4, XFS and btrfs start writing a file renamed over another to
  // the disk at once (ext4's auto_da_alloc), so that the crash cannot leave an empty file where
  // the old one was. For files whose loss costs the user work, such as a built archive.
  ByRename,
  // The new file swapped with the target (renameat2 with RENAME_EXCHANGE), and what then lies
  // under the temporary name, the old file, removed. A swap is not a rename over a file, so the
  // new data goes to the disk with the ordinary writeback, as that of a file which replaces none
  // does, and the crash may leave the target empty. On ext4 that makes replacing thousands of
  // small files about as fast as writing them anew; with ByRename it takes up to 1.5 times as
  // long, the time of starting each file's writeback at its rename (measured with 20,000 files
  // of 3.7 KB). For files the program can write again at any time: the PCX export.
  BySwap,
};

// A file written beside its target and put in its place only when complete. The new content
// goes to a temporary file in the target's folder (one without a name where the file system
// allows it, so that not even a killed process leaves it behind); Commit puts it in the
// target's place as Replace says. Until then, and whenever the writing fails, the target stays
// as it was. Whatever lies under the target's name (a symbolic link, a file with other hard
// links) is replaced, never written through. The new file gets the permissions of any new file
// (0666 less the umask).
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
  // it and the target stays as it was.
  std::optional<FileFailure> Commit();
  // Removes the temporary file; the target stays as it was.
  void Discard();

 private:
  std::string target_;
  Replace how_ = Replace::ByRename;
  std::string temp_;  // its name in the folder; empty while it has none
  int fd_ = -1;
};

// Creates or replaces the file so that it holds exactly bytes, through a ReplacementFile.
// Returns nothing on success.
std::optional<FileFailure> WriteWholeFile(const std::string& path,
                                          std::span<const std::uint8_t> bytes,
                                          Replace how = Replace::ByRename);

// The same for text that is already in the file's code page.
std::optional<FileFailure> WriteWholeFile(const std::string& path, std::string_view bytes,
                                          Replace how = Replace::ByRename);

// Removes the named temporary files of the ReplacementFiles not yet committed or discarded.
// Safe to call from a signal handler; the files are not closed.
void RemovePendingTempFiles() noexcept;

}  // namespace tessaly::platform
