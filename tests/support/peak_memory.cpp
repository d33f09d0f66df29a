// peak_memory PROGRAM [ARGUMENTS]: runs the program with this process's standard input and
// output and writes its peak resident bytes, as the kernel accounts them, to standard error.
//
// The benchmark cannot start the program itself: a child started by a process of the benchmark's
// size is charged that process's peak too (an exec keeps the peak of the memory it leaves, and a
// fork copies the parent's resident pages). This small process forks the program from its own
// few pages.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: peak_memory PROGRAM [ARGUMENTS]\n", stderr);
    return 2;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::execv(argv[1], argv + 1);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return 1;
  std::fprintf(stderr, "%ld\n", usage.ru_maxrss * 1024L);  // reported in KiB
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
