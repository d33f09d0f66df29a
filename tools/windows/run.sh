#!/usr/bin/env bash
# The Windows build: cross-builds the core, the command-line tools and their tests with
# mingw-w64, runs every test under Wine and packs dist/tessaly-windows-x86_64.zip.
# Usage: tools/windows/run.sh [--check]
# With --check (as the test run has it), a machine without mingw-w64 or where Wine cannot start
# skips it with one line and the exit code 77. ./dev.sh windows installs the packages first.
set -euo pipefail
cd "$(dirname "$0")/../.."
check=${1:-}
jobs=${TESSALY_JOBS:-$(nproc)}
started=$(date +%s)
skip() {
  echo "windows: skipped: $1"
  exit 77
}
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null; then
  [ "$check" = --check ] && skip "mingw-w64 or Wine is not installed (./dev.sh windows installs them)"
fi

tools/windows/build_deps.sh build/windows-deps
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=tools/windows/mingw-w64-x86_64.cmake \
  -DTESSALY_WINDOWS_DEPS="$PWD/build/windows-deps" -DTESSALY_HEADLESS=ON -DTESSALY_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Release >build/windows-configure.log 2>&1 ||
  { cat build/windows-configure.log; exit 1; }
cmake --build build/windows -j "$jobs"

# One prefix for the whole run, made once; no display, no debug channels.
export WINEPREFIX="$PWD/build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if ! timeout 120 wine cmd /c exit >/dev/null 2>&1; then
  [ "$check" = --check ] && skip "Wine cannot start here"
  echo "windows: Wine cannot start" >&2
  exit 1
fi
wineserver -p || true  # kept running between the tests, ended at the end of the run
trap 'wineserver -k 2>/dev/null || true' EXIT

# Each test program runs whole, all of them at once.
failed=0
logs=build/windows/test-logs
mkdir -p "$logs"
tests=(platform_tests archive_tests viewer_tests mainwin_tests tools_tests cli_tests build_tests)
pids=()
for t in "${tests[@]}"; do
  (cd build/windows/bin && timeout 600 wine "$t.exe" --gtest_brief=1 >"../../../$logs/$t.log" 2>&1) &
  pids+=($!)
done
for i in "${!tests[@]}"; do
  if wait "${pids[$i]}"; then
    echo "windows: ${tests[$i]}: $(grep -a 'PASSED' "$logs/${tests[$i]}.log" | tr -d '\r')"
  else
    failed=1
    echo "windows: ${tests[$i]} FAILED:"
    tr -d '\r' <"$logs/${tests[$i]}.log" | tail -40
  fi
done
tools/windows/same_results.sh || failed=1
[ $failed -eq 0 ] || exit 1

# The zip: the programs, the message files and a README.
rm -rf build/windows/dist && mkdir -p build/windows/dist/tessaly dist
cp build/windows/bin/{tessaly-cli,tessaly-cmd,sprmaker}.exe build/windows/dist/tessaly/
cp examples/tessaly-en.ini build/windows/dist/tessaly/
[ -f examples/tessaly.ini ] && cp examples/tessaly.ini build/windows/dist/tessaly/
sed 's/$/\r/' tools/windows/README.txt >build/windows/dist/tessaly/README.txt
rm -f dist/tessaly-windows-x86_64.zip
(cd build/windows/dist && zip -q -r -X ../../../dist/tessaly-windows-x86_64.zip tessaly)
echo "windows: dist/tessaly-windows-x86_64.zip, all tests passed under Wine in $(($(date +%s) - started)) s"
