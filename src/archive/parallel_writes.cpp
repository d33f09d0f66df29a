#include "archive/parallel_writes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace tessaly::mdlMain {
namespace {

using Write =
    std::function<std::optional<platform::FileFailure>(std::size_t, std::vector<std::uint8_t>&)>;
using Cost = std::function<std::uint64_t(std::size_t)>;

// How often the calling thread yields while the writers work.
constexpr auto kYieldInterval = std::chrono::milliseconds(10);

int WriterCount(const ExportControl& control) {
  if (control.threads > 0) return std::min(control.threads, kMostWriters);
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, static_cast<unsigned>(kMostWriters)));
}

// The paths to write, each once: in the order of its first naming, with the last file that names
// it, whose bytes writing them all in order would leave there.
struct PathToWrite {
  std::size_t first;
  std::size_t last;
};

std::vector<PathToWrite> PathsToWrite(const std::vector<std::string>& paths) {
  std::vector<PathToWrite> once;
  std::unordered_map<std::string_view, std::size_t> at;  // the path's place in once
  at.reserve(paths.size());
  for (std::size_t k = 0; k < paths.size(); ++k) {
    auto [it, first] = at.try_emplace(paths[k], once.size());
    if (first) {
      once.push_back({k, k});
    } else {
      once[it->second].last = k;
    }
  }
  return once;
}

WritesDone WriteOnThisThread(const std::vector<PathToWrite>& files, std::size_t count,
                             const Write& write, const std::function<void()>& yield,
                             ExportControl& control) {
  WritesDone done;
  std::vector<std::uint8_t> scratch;
  for (const PathToWrite& file : files) {
    if (control.stop) {
      done.firstNotBegun = file.first;
      return done;
    }
    if (auto failure = write(file.last, scratch)) {
      done.failures.push_back(std::move(*failure));
    } else {
      ++control.written;
    }
    yield();
  }
  done.firstNotBegun = count;
  return done;
}

// The writers and what they share. Each takes the next path and writes it once the memory its
// writing holds fits beside what the others hold.
class Writers {
 public:
  Writers(const std::vector<PathToWrite>& files, std::size_t count, const Write& write,
          const Cost& cost)
      : files_(files), count_(count), write_(write), cost_(cost), results_(files.size()) {}

  ~Writers() { Stop(); }

  // Returns how many writers run. One that cannot be started (the system has no thread or no
  // memory left for it, as under a limit of the address space) leaves its files to the others.
  int Start(int count) {
    {
      std::lock_guard lock(mutex_);
      running_ = count;
    }
    int started = 0;
    try {
      threads_.reserve(static_cast<std::size_t>(count));
      for (; started < count; ++started) threads_.emplace_back([this] { Run(); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    std::lock_guard lock(mutex_);
    running_ -= count - started;
    if (running_ == 0) ended_.notify_all();
    return started;
  }

  // Waits until every writer has ended or the interval is over; true once all have ended.
  bool Wait(std::chrono::milliseconds interval) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, interval, [this] { return running_ == 0; });
  }

  int Written() const { return written_.load(); }

  // No file is begun after this; the ones being written are finished. Returns once all writers
  // have ended.
  void Stop() {
    {
      // Under the lock, so that a writer waiting for memory cannot miss it.
      std::lock_guard lock(mutex_);
      stopped_.store(true);
    }
    room_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

  WritesDone Done() {
    WritesDone done;
    done.firstNotBegun = count_;
    for (std::size_t k = 0; k < files_.size(); ++k) {
      if (!results_[k].begun) {
        done.firstNotBegun = std::min(done.firstNotBegun, files_[k].first);
        continue;
      }
      if (results_[k].failure) done.failures.push_back(std::move(*results_[k].failure));
    }
    return done;
  }

 private:
  struct Result {
    bool begun = false;
    std::optional<platform::FileFailure> failure;
  };

  void Run() {
    std::vector<std::uint8_t> scratch;
    while (!stopped_.load()) {
      const std::size_t k = next_.fetch_add(1);
      if (k >= files_.size()) break;
      const std::uint64_t need = cost_ ? cost_(files_[k].last) : 0;
      if (!Hold(need)) break;
      Result& result = results_[k];
      result.begun = true;
      result.failure = write_(files_[k].last, scratch);
      if (!result.failure) written_.fetch_add(1);
      Release(need);
    }
    std::lock_guard lock(mutex_);
    if (--running_ == 0) ended_.notify_all();
  }

  // Waits until need fits beside the memory the other writers hold (or none holds any); false
  // when the writing is stopped meanwhile.
  bool Hold(std::uint64_t need) {
    std::unique_lock lock(mutex_);
    room_.wait(lock,
               [&] { return stopped_.load() || held_ == 0 || held_ + need <= kWritersMemory; });
    if (stopped_.load()) return false;
    held_ += need;
    return true;
  }

  void Release(std::uint64_t need) {
    {
      std::lock_guard lock(mutex_);
      held_ -= need;
    }
    room_.notify_all();
  }

  const std::vector<PathToWrite>& files_;
  const std::size_t count_;  // of the files named, a path named twice counting twice
  const Write& write_;
  const Cost& cost_;
  // Each written by the one writer of its path, read once all writers have been joined.
  std::vector<Result> results_;
  std::vector<std::thread> threads_;
  std::atomic<std::size_t> next_{0};
  std::atomic<int> written_{0};
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::condition_variable ended_;
  std::condition_variable room_;  // memory was released, or the writing stopped
  int running_ = 0;               // under mutex_
  std::uint64_t held_ = 0;        // under mutex_: the memory the files being written hold
};

}  // namespace

WritesDone WriteInParallel(const std::vector<std::string>& paths, const Write& write,
                           const std::function<void()>& yield, ExportControl& control,
                           const Cost& cost) {
  const std::vector<PathToWrite> files = PathsToWrite(paths);
  control.total = static_cast<int>(files.size());
  const int count = WriterCount(control);
  if (count == 1 || files.size() < 2) {
    return WriteOnThisThread(files, paths.size(), write, yield, control);
  }
  Writers writers(files, paths.size(), write, cost);
  if (writers.Start(count) == 0) {
    return WriteOnThisThread(files, paths.size(), write, yield, control);
  }
  // A yield at once, so that a stop asked for as the export begins comes before most files.
  bool ended = false;
  for (;;) {
    control.written = writers.Written();
    yield();
    if (control.stop || ended) break;
    ended = writers.Wait(kYieldInterval);
  }
  writers.Stop();
  control.written = writers.Written();
  return writers.Done();
}

}  // namespace tessaly::mdlMain
