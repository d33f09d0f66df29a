#!/usr/bin/env bash
# The next step, not part of the test run: tessaly.exe, the window, for Windows, against the Qt
# that tools/windows/build_qt.sh installed into build/windows-qt (after build_deps.sh). Makes
# build/windows-gui/bin/tessaly.exe, one static executable.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/windows-gui -G Ninja -DCMAKE_TOOLCHAIN_FILE=tools/windows/mingw-w64-x86_64.cmake \
  -DTESSALY_WINDOWS_DEPS="$PWD/build/windows-deps" -DTESSALY_WINDOWS_QT="$PWD/build/windows-qt" \
  -DQT_HOST_PATH=/usr -DTESSALY_TESTS=OFF -DTESSALY_BENCH=OFF -DCMAKE_BUILD_TYPE=Release
cmake --build build/windows-gui -j "${TESSALY_JOBS:-$(nproc)}" --target tessaly
