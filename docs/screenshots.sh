#!/bin/sh
# Takes docs/viewer.png: the viewer window with a fixture sprite at 200 %, on a virtual X
# display (xvfb, xauth, imagemagick). Run from the repository root after building build/dev.
set -eu
bin=build/dev/bin/viewer_screenshot
out=docs/viewer.png
[ -x "$bin" ] || { echo "build $bin first" >&2; exit 1; }
# The window has no frame on a display without a window manager; it sits at the top left.
xvfb-run -a -s "-screen 0 640x480x24" sh -c "
  '$bin' & app=\$!
  sleep 2
  import -window root -crop 344x240+0+0 +repage '$out'
  wait \$app"
echo "wrote $out"
