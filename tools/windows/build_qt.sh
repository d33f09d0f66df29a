#!/usr/bin/env bash
# The next step, not part of the test run: Qt's base module for Windows, cross-built with
# mingw-w64 from Debian's own source package (qt6-base), in the smallest configuration the
# windows need: Widgets, no SQL, no network, no D-Bus, static. OpenGL stays, loaded at run time
# (dynamic): Qt 6.4's Windows platform plugin does not build without it. Qt's build tools (moc,
# rcc, uic) come from the host's qt6-base-dev of the same version (QT_HOST_PATH). Debian's source
# leaves out the tablet header (wintab.h), so tablet events are off.
# Usage: tools/windows/build_qt.sh PREFIX   (after tools/windows/build_deps.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(realpath -m "$1")
deps=$(realpath -m "$here/../../build/windows-deps")
jobs=${TESSALY_JOBS:-$(nproc)}
work="$prefix-src"
mkdir -p "$work"
if [ -z "$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)" ]; then
  (cd "$work" && apt-get source -qq qt6-base >source.log 2>&1) || { cat "$work/source.log"; exit 1; }
fi
source_tree=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)
cmake -S "$source_tree" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" -DTESSALY_WINDOWS_DEPS="$deps" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DBUILD_SHARED_LIBS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_opengl=ON -DINPUT_opengl=dynamic -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
  -DFEATURE_printsupport=OFF -DFEATURE_testlib=ON -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF \
  -DFEATURE_tabletevent=OFF
cmake --build "$work/build" -j "$jobs"
cmake --install "$work/build"
