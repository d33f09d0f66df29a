#!/usr/bin/env bash
# Runs the Linux and the Windows builds of tessaly-cli on the same archives and compares what
# they print, the files they write and their exit codes, byte for byte: check, list, sprites,
# export, export --png, make-text and build (the Windows one through the Windows archive maker).
# Archives: the example, the sample character when it lies beside the repository, and generated
# ones of both versions. Usage: tools/windows/same_results.sh (after tools/windows/run.sh's build)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
linux=build/linux-headless/bin
windows=build/windows/bin
cmake -S . -B build/linux-headless -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALY_HEADLESS=ON \
  -DTESSALY_TESTS=ON >build/linux-headless-configure.log 2>&1 || { cat build/linux-headless-configure.log; exit 1; }
cmake --build build/linux-headless -j "${TESSALY_JOBS:-$(nproc)}" --target tessaly-cli tessaly-cmd sprmaker \
  tessaly_make_archives >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
cp examples/demo.sff "$work/in/"
# The sample character: TESSALY_SAMPLE names it, or it is jen.sff in TESSALY_SAMPLES, or in
# shared/samples beside the source tree or beside a folder above it (a worktree lies deeper
# than its clone), as the tests look for it.
sample_character() {
  if [ -n "${TESSALY_SAMPLE:-}" ]; then echo "$TESSALY_SAMPLE"; return; fi
  if [ -n "${TESSALY_SAMPLES:-}" ]; then echo "$TESSALY_SAMPLES/jen.sff"; return; fi
  local above=$root
  while [ "$above" != / ]; do
    if [ -d "$(dirname "$above")/shared/samples" ]; then
      echo "$(dirname "$above")/shared/samples/jen.sff"
      return
    fi
    above=$(dirname "$above")
  done
}
sample=$(sample_character)
if [ -n "$sample" ] && [ -f "$sample" ]; then
  cp "$sample" "$work/in/"
else
  echo "same results: no sample character beside the repository, checked without it"
fi
"$linux/tessaly_make_archives" "$work/in"

# side, name, then the command line, run in the side's folder for it with the archive beside
# it, so that both name it alike: its exit code and standard output go into that folder. Paths
# in messages are written with the system's separator; standard output is compared with "\"
# read as "/".
run() {
  local side=$1 name=$2 archive=$3
  shift 3
  local out="$work/$side/$name"
  mkdir -p "$out"
  cp "$archive" "$out/"
  local code=0
  if [ "$side" = linux ]; then
    (cd "$out" && "$root/$linux/tessaly-cli" "$@" >stdout 2>"$work/$side-$name.err") || code=$?
  else
    (cd "$out" && wine "$root/$windows/tessaly-cli.exe" "$@" >stdout.windows 2>"$work/$side-$name.err") ||
      code=$?
    # Wine now and then fails to start a program at all; such a run is made once more, and said.
    local expected
    expected=$(cat "$work/linux/$name/exit-code")
    if [ "$code" != "$expected" ]; then
      echo "same results: $name: the Windows run ended with $code, run once more:" \
        "$(head -c 200 "$work/$side-$name.err")"
      rm -rf "$out" && mkdir -p "$out" && cp "$archive" "$out/"
      code=0
      (cd "$out" && wine "$root/$windows/tessaly-cli.exe" "$@" >stdout.windows 2>"$work/$side-$name.err") ||
        code=$?
    fi
    tr '\\' '/' <"$out/stdout.windows" >"$out/stdout" && rm "$out/stdout.windows"
  fi
  echo "$code" >"$out/exit-code"
}

compared=0
for archive in "$work"/in/*.sff; do
  base=$(basename "$archive" .sff)
  in=$base.sff
  for side in linux windows; do
    run $side "$base-check" "$archive" check "$in"
    run $side "$base-list" "$archive" list "$in"
    run $side "$base-sprites" "$archive" sprites "$in"
    run $side "$base-export" "$archive" export "$in" out --yes
    run $side "$base-png" "$archive" export "$in" out --png --yes
    run $side "$base-text" "$archive" make-text "$in" out --yes
    run $side "$base-build" "$archive" build "$in" out --yes
  done
  compared=$((compared + 1))
done

# The batch names the archive maker by its path, which differs by system; and the log of a
# build names the folders it ran in. Everything else must be the same bytes.
differ=0
while IFS= read -r file; do
  relative=${file#"$work/linux/"}
  other="$work/windows/$relative"
  case "$relative" in
    *Build.bat | *CreateLog.txt) continue ;;
  esac
  if ! cmp -s "$file" "$other"; then
    echo "same results: $relative differs between Linux and Windows"
    name=${relative%%/*}
    echo "  Linux said: $(head -c 300 "$work/linux-$name.err" 2>/dev/null)"
    echo "  Windows said: $(head -c 300 "$work/windows-$name.err" 2>/dev/null)"
    differ=1
  fi
done < <(find "$work/linux" -type f | sort)
(cd "$work/linux" && find . -type f | sort) >"$work/linux.list"
(cd "$work/windows" && find . -type f | sort) >"$work/windows.list"
if ! cmp -s "$work/linux.list" "$work/windows.list"; then
  echo "same results: the two builds wrote different files:"
  diff "$work/linux.list" "$work/windows.list" | head -20
  differ=1
fi
files=$(wc -l <"$work/linux.list")
[ $differ -eq 0 ] || exit 1
echo "same results: $compared archives, 7 commands each, $files files and exit codes the same on Linux and Windows"
