// The folder of every temporary file of one benchmark run, under the system's temporary folder.
// It goes when the run ends, however it ends: a watcher process started with it waits for the
// program's end and removes the folder then, so a crash, a signal or a failed run leaves nothing
// behind either.
#pragma once

#include <sys/types.h>

#include <string>

namespace tessaly::bench {

class ScratchFolder {
 public:
  // Makes the folder and starts its watcher; before any thread is started. One at a time.
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder of the scratch folder alive, ending with the path separator.
  static const std::string& Path();

 private:
  int watcherPipe_ = -1;  // the watcher wakes up when its last writer closes
  pid_t watcher_ = -1;
};

}  // namespace tessaly::bench
