#!/usr/bin/env bash
# Builds the libraries that the Windows build links and Debian ships only as sources: libpng
# from Debian's source package, GoogleTest from the googletest package's sources. zlib comes
# built (libz-mingw-w64-dev). Installs them under PREFIX, once: a later run with the same
# versions finds them there and does nothing.
# Usage: tools/windows/build_deps.sh PREFIX
set -euo pipefail
prefix=$(realpath -m "$1")
here=$(cd "$(dirname "$0")" && pwd)
toolchain="$here/mingw-w64-x86_64.cmake"

gtest_version=$(dpkg-query -W -f='${Version}' googletest)
png_version=$(apt-cache showsrc libpng1.6 2>/dev/null | sed -n 's/^Version: //p' | head -1 || true)
stamp="$prefix/built-from"
if [ -f "$stamp" ] && [ -d "$prefix/include/nlohmann" ] && grep -qx "googletest $gtest_version" "$stamp" && grep -q '^libpng1.6 ' "$stamp"; then
  exit 0
fi

# One build at a time on the machine: the source index is fetched once, not by two at once.
exec 9>/tmp/tessaly-windows-deps.lock
flock 9
rm -rf "$prefix"
mkdir -p "$prefix/src"
jobs=$(nproc)
cross_build() {  # source folder, build folder, then cmake options
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$build.log" 2>&1 ||
    { cat "$build.log"; return 1; }
  cmake --build "$build" -j "$jobs" --target install >>"$build.log" 2>&1 ||
    { tail -40 "$build.log"; return 1; }
}

# Debian's source of libpng needs its source index: a deb-src entry for the release, added
# beside the binary ones when none is there.
if [ -z "$png_version" ]; then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  list=/etc/apt/sources.list.d/tessaly-deb-src.sources
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" >"$list"
  apt-get update -qq -o Dir::Etc::sourcelist="$list" -o Dir::Etc::sourceparts=- \
    -o APT::Get::List-Cleanup=0
fi
(cd "$prefix/src" && apt-get source -qq libpng1.6 >source.log 2>&1) || { cat "$prefix/src/source.log"; exit 1; }
png_source=$(find "$prefix/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -1)
[ -n "$png_source" ] || { echo "apt-get source libpng1.6 gave no source tree" >&2; exit 1; }
png_version=$(cd "$png_source" && dpkg-parsechangelog -S Version)

cross_build "$png_source" "$prefix/src/png-build" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
  -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
cross_build /usr/src/googletest "$prefix/src/gtest-build" -DBUILD_GMOCK=OFF \
  -Dgtest_disable_pthreads=OFF

# The JSON parser of the command line's tests is headers alone: Debian's, beside the others.
mkdir -p "$prefix/share/cmake"
cp -r /usr/include/nlohmann "$prefix/include/"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

rm -rf "$prefix/src"
printf 'libpng1.6 %s\ngoogletest %s\n' "$png_version" "$gtest_version" >"$stamp"
