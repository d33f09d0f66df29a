#!/usr/bin/env bash
# Remakes examples/demo.sff with the project's own tools: draws the sprites (draw_sprites.py),
# then builds the archive with the stand-in archive maker, as a build in the work folder would,
# and makes the demo character's palette files from the new archive (make_palettes.py).
# Usage: examples/demo/make_demo.sh BUILD_FOLDER (a build folder that holds bin/sprmaker.exe).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:?usage: make_demo.sh BUILD_FOLDER}" && pwd)/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/draw_sprites.py" "$work"
(cd "$work" && "$bin/sprmaker.exe" < demo_SFF.txt > CreateLog.txt) || { cat "$work/CreateLog.txt"; exit 1; }
cat "$work/CreateLog.txt"
cp "$work/demo.sff" "$here/../demo.sff"
/usr/bin/python3 "$here/make_palettes.py"
