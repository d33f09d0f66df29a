#include "archive/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tessaly::mdlMain {

namespace {

// The jobs of one run are claimed by tickets: the run's number (its low 32 bits) in the high half,
// the next job's index in the low one. A thread that wakes late, once its run has ended, finds
// another number there and claims nothing, so it never calls a job that has gone.
class WorkerThreads {
 public:
  WorkerThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned wanted = std::min(kMostWorkerThreads, cores > 1 ? cores - 1 : 0);
    try {
      while (threads_.size() < wanted) threads_.emplace_back([this] { Wait(); });
    } catch (const std::system_error&) {
      // No more threads to be had: those started do the work.
    }
  }
  ~WorkerThreads() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  bool Run(std::size_t count, const std::function<void(std::size_t)>& job) {
    // A run started from a job of this thread's own run is left to the caller: a thread may not
    // try a lock it holds.
    thread_local bool running_here = false;
    if (running_here) return false;
    std::unique_lock running(running_, std::try_to_lock);
    if (!running.owns_lock() || threads_.empty()) return false;
    running_here = true;
    {
      const std::lock_guard lock(mutex_);
      ++run_;
      job_ = &job;
      count_ = count;
      finished_ = 0;
      ticket_ = run_ << 32;
    }
    wake_.notify_all();
    Work(run_, job, count);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return finished_ == count_; });
    running_here = false;
    return true;
  }

 private:
  void Wait() {
    std::uint64_t seen = 0;
    for (;;) {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || run_ != seen; });
      if (stopping_) return;
      seen = run_;
      const std::function<void(std::size_t)>& job = *job_;
      const std::size_t count = count_;
      lock.unlock();
      Work(seen, job, count);
    }
  }

  // Runs the jobs of run that are still to be claimed.
  void Work(std::uint64_t run, const std::function<void(std::size_t)>& job, std::size_t count) {
    std::size_t ran = 0;
    for (std::uint64_t ticket = ticket_.load();;) {
      if (ticket >> 32 != (run & 0xFFFF'FFFFu) || (ticket & 0xFFFF'FFFFu) >= count) break;
      if (!ticket_.compare_exchange_weak(ticket, ticket + 1)) continue;
      job(static_cast<std::size_t>(ticket & 0xFFFF'FFFFu));
      ++ran;
      ticket = ticket_.load();
    }
    if (ran == 0) return;
    bool last = false;
    {
      const std::lock_guard lock(mutex_);
      finished_ += ran;
      last = finished_ == count;
    }
    if (last) done_.notify_one();
  }

  std::mutex running_;  // held by the thread whose run it is
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::uint64_t run_ = 0;  // the number of the latest run
  const std::function<void(std::size_t)>* job_ = nullptr;
  std::size_t count_ = 0;
  std::size_t finished_ = 0;
  std::atomic<std::uint64_t> ticket_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

void RunOnWorkerThreads(std::size_t count, const std::function<void(std::size_t)>& job) {
  if (count > 1 && count <= 0xFFFF'FFFFu) {
    static WorkerThreads threads;
    if (threads.Run(count, job)) return;
  }
  for (std::size_t k = 0; k < count; ++k) job(k);
}

}  // namespace tessaly::mdlMain
