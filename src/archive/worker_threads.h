// Threads kept for the whole process, for work split into parts that take a millisecond or less
// each, where starting a thread for each part would cost as much as the part: reading a large
// animation file, for one. They are started by the first run that needs them and wait, asleep,
// between runs.
#pragma once

#include <cstddef>
#include <functional>

namespace tessaly::mdlMain {

// The most threads kept, the calling one aside.
inline constexpr unsigned kMostWorkerThreads = 15;

// Runs job(0) ... job(count - 1), each once, on the kept threads and the calling one at once;
// returns when all have run. The jobs are taken in the order of their numbers, so a job may wait
// for what an earlier one does before it waits for anything. job must not throw. While another
// thread runs jobs (or from within a job), every job runs on the calling thread, in order.
void RunOnWorkerThreads(std::size_t count, const std::function<void(std::size_t)>& job);

}  // namespace tessaly::mdlMain
