// Not a test: a program that the process tests start. It prints each argument it got between
// brackets, one a line, then its working folder; copies its standard input to its output when
// TESSALY_PROBE_COPY is set; prints TESSALY_PROBE_SAY when set; sleeps TESSALY_PROBE_SLEEP
// milliseconds; and exits with TESSALY_PROBE_EXIT (0 when not set).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/console.h"

int main(int argc, char** argv) {
  tessaly::platform::UseBinaryStandardStreams();
  for (const std::string& argument : tessaly::platform::ProgramArguments(argc, argv)) {
    std::printf("[%s]\n", argument.c_str());
  }
  std::error_code error;
  std::printf("in %s\n", std::filesystem::current_path(error).string().c_str());
  if (std::getenv("TESSALY_PROBE_COPY") != nullptr) {
    for (int c; (c = std::getchar()) != EOF;) std::putchar(c);
  }
  if (const char* say = std::getenv("TESSALY_PROBE_SAY")) std::printf("%s\n", say);
  std::fflush(stdout);
  if (const char* sleep = std::getenv("TESSALY_PROBE_SLEEP")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(sleep)));
  }
  const char* code = std::getenv("TESSALY_PROBE_EXIT");
  return code != nullptr ? std::atoi(code) : 0;
}
