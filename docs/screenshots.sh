#!/bin/sh
# Takes the README's screenshots on a virtual X display (needs xvfb, xauth, imagemagick and
# xdotool). Run from the repository root as docs/screenshots.sh [BUILD_FOLDER], after a build:
# build/asan, as ./dev.sh test makes it, unless another folder is given.
#   docs/main-window.png  the program itself with examples/demo.sff opened and the viewer shown
#   docs/viewer.png       the viewer with the demo's figure at 200 %
#   docs/viewer-palette.png  the viewer at 200 % drawing a sprite in the demo's pal2, with the
#                         palette chooser open
#   docs/animation.png    the Animation window (Ctrl+A) below the main window, the demo's walk
#                         (examples/demo.air, action 20) at 200 % on its fourth frame, with its
#                         boxes and the onion skin
set -eu
build=${1:-build/asan}
tessaly=$build/bin/tessaly
[ -x "$tessaly" ] || { echo "build $tessaly first" >&2; exit 1; }
demo=$(pwd)/examples/demo.sff
# The program is driven as a person would: Open SFF, the file's path typed into the open dialog,
# Show Screen, then a click on one of the figure's poses. Windows have no frame on a display
# without a window manager: the main window sits at the top left, the viewer beside it.
with_demo="
  '$tessaly' & app=\$!
  sleep 2
  xdotool mousemove 50 16 click 1; sleep 1
  xdotool key ctrl+a; xdotool type --delay 5 '$demo'; xdotool key Return; sleep 1
  xdotool mousemove 395 196 click 1; sleep 1
  xdotool mousemove 310 103 click 1; sleep 1"
# The viewer's zoom box set to 200, its text selected with the keys (Ctrl+A would show the
# Animation window), left with Tab.
at_200="xdotool mousemove 506 220 click 1; xdotool key End shift+Home; xdotool type 200
  xdotool key Tab
  sleep 1"
xvfb-run -a -s "-screen 0 1024x480x24" sh -c "$with_demo
  import -window root -crop 824x240+0+0 +repage docs/main-window.png
  $at_200
  import -window root -crop 344x240+480+0 +repage docs/viewer.png
  kill \$app"
# Then the demo's pal2 chosen in the picture's context menu, which is opened once more for the
# picture.
xvfb-run -a -s "-screen 0 1024x480x24" sh -c "$with_demo
  $at_200
  xdotool mousemove 486 8 click 3; sleep 1
  xdotool key Down Down Down Return; sleep 1
  xdotool mousemove 486 8 click 3; sleep 1
  import -window root -crop 344x240+480+0 +repage docs/viewer-palette.png
  kill \$app"
# Then the Animation window, which opens below the main window and the viewer (at 0,240, on a
# screen tall enough for it there): the walk chosen, the onion skin ticked, three steps on.
xvfb-run -a -s "-screen 0 1024x600x24" sh -c "$with_demo
  $at_200
  xdotool key ctrl+a; sleep 2
  xdotool mousemove 300 267 click 1; sleep 1
  xdotool mousemove 294 469 click 1; sleep 1
  xdotool mousemove 151 469 click 1 click 1 click 1; sleep 1
  import -window root -crop 640x330+0+240 +repage docs/animation.png
  kill \$app"
echo "wrote docs/main-window.png, docs/viewer.png, docs/viewer-palette.png and docs/animation.png"
