// Writing many files from several threads, as export does: the kernel's work for each new file
// (its creation, its data, its name) is spread over the cores, while the calling thread stays free
// to let the window's event loop run and show how far the writing has come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace tessaly::mdlMain {

// What the caller of an export sets and learns while it runs.
struct ExportControl {
  // How many threads write: 0 for as many as the machine has cores, at most kMostWriters; 1
  // writes every file on the calling thread, yielding after each.
  int threads = 0;
  // The files to write, set before the first yield: a path named more than once counts once.
  int total = 0;
  // The files written so far, kept up to date before each yield and at the end.
  int written = 0;
  // Set during a yield to stop: no file is begun after it; the ones being written are finished,
  // whole, and what was written stays.
  bool stop = false;
  // Whether the files are flushed to the disk, while they are written and once at the end, so
  // that a crash of the system after the export keeps them: the files the user keeps. Build SFF's
  // own PCX files, which only the archive maker reads and which every build makes again, are not.
  bool durable = true;
};

// More writers than this contend for the lock of the one folder they write into, and take longer
// (on ext4, 20,000 files: 0.82 s with 4, 0.94 s with 8; 300,000 files: 9 to 12 s with 4, 15 s
// with 8).
inline constexpr int kMostWriters = 4;

// The most memory the files being written at once may hold, as their costs tell (WriteInParallel):
// one sprite of the largest size decoded (kLargestDecodedSprite) and its encoded bytes, or several
// smaller ones.
inline constexpr std::uint64_t kWritersMemory = std::uint64_t{128} << 20;

// How one batch of writes ended.
struct WritesDone {
  // The failures in the order of the paths' first namings, as writing them one after the other
  // gives them.
  std::vector<platform::FileFailure> failures;
  // The first naming of the first path not begun because the writing was stopped; the count of
  // paths when none was left out.
  std::size_t firstNotBegun = 0;
};

// Writes each of paths once, with write(k, scratch) for the last k that names it (so what writing
// them all in order would leave there), in the order of the paths' first namings; scratch is a
// buffer of the writing thread's own that write may use for the file's bytes. write must only
// read what stays unchanged while the files are written. yield is called on the calling thread:
// after each file when one thread writes, otherwise once at the start, every few milliseconds and
// once at the end; it may throw, and the files being written are then finished before the
// exception goes on. cost, when given, tells the memory that write(k, ...) holds (decoded pixels
// and encoded bytes, known before they are made): a writer begins a file only when its cost fits
// beside the others' within kWritersMemory, or when no other holds any, so that many writers take
// no more memory than one.
WritesDone WriteInParallel(const std::vector<std::string>& paths,
                           const std::function<std::optional<platform::FileFailure>(
                               std::size_t k, std::vector<std::uint8_t>& scratch)>& write,
                           const std::function<void()>& yield, ExportControl& control,
                           const std::function<std::uint64_t(std::size_t k)>& cost = {});

}  // namespace tessaly::mdlMain
