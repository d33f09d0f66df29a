#!/usr/bin/env bash
# Tessaly's commands on Debian 12:
#   ./dev.sh run     build the program and start it
#   ./dev.sh test    build everything with AddressSanitizer and UndefinedBehaviorSanitizer, run
#                    each fuzz target for 30 seconds, then run the tests of threaded code (the
#                    export, the animation file reader) under ThreadSanitizer and every test
#   ./dev.sh bench   build the benchmarks optimised and run them
#   ./dev.sh windows cross-build the core and the command-line tools for Windows with mingw-w64,
#                    run their tests and the same-results check under Wine, and pack
#                    dist/tessaly-windows-x86_64.zip (the tests run it too, as one test)
# Each installs the Debian packages it needs when they are missing.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n fonts-ipaexfont-gothic fonts-horai-umefont clang
  libclang-rt-14-dev libpng-dev desktop-file-utils libxml2-utils locales nlohmann-json3-dev
  help2man man-db g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev zip)

install_missing() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Tessaly needs these Debian packages; install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

jobs=$(nproc)

# The tests of the export's writers on several threads and of its progress and Cancel, and of
# the animation file reader, which reads a large file in parts on the worker threads.
threaded_tests='^(ParallelWrites|PcxExport|SaveAllPng|AnimationFile|WorkerThreads)\.|^CliTest\.AProgressLine|^CliProgram\.AnExportEnded'

configure_and_build() {  # folder, then cmake options
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
}

case "${1:-}" in
  run)
    install_missing
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DTESSALY_TESTS=OFF \
      -DTESSALY_BENCH=OFF
    exec build/release/bin/tessaly
    ;;
  test)
    install_missing
    configure_and_build build/asan -DCMAKE_BUILD_TYPE=Debug -DTESSALY_SANITIZE=ON \
      -DTESSALY_WERROR=ON
    # The files written from several threads, the progress they report and Cancel, and the
    # animation file read in parts, once more under ThreadSanitizer: a small build of the core
    # and the command line, without Qt.
    cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSALY_TSAN=ON \
      -DTESSALY_WERROR=ON -DTESSALY_HEADLESS=ON
    cmake --build build/tsan -j "$jobs" --target archive_tests cli_tests tessaly-cli
    # The short fuzz pass first, so the run ends with the test summary.
    fuzz/run 30 -j "$jobs"
    ctest --test-dir build/tsan --output-on-failure -j "$jobs" -R "$threaded_tests"
    ctest --test-dir build/asan --output-on-failure -j "$jobs"
    ;;
  windows)
    install_missing
    tools/windows/run.sh
    ;;
  bench)
    install_missing
    configure_and_build build/bench -DCMAKE_BUILD_TYPE=Release -DTESSALY_TESTS=OFF
    build/bench/bin/tessaly_bench "${@:2}"
    ;;
  *)
    echo "usage: ./dev.sh run | test | windows | bench [benchmark options]" >&2
    exit 2
    ;;
esac
