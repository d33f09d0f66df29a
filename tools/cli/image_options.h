// --images and --axes of make-text and build: image files and a table of axes taken into the
// rows before anything is written, as the window's Change PCX, Add images and the viewer's axis
// fields would change them.
#pragma once

#include "cli/command.h"
#include "cli/opened_archive.h"

namespace tessaly::cli {

// Takes the images folder and then the table of axes that the options name into opened's rows
// and says what changed. Returns kOk, or kDamaged after naming every file or line refused, the
// rows then to be discarded, or kUnreadable when the table cannot be read.
int TakeImagesAndAxes(const Context& c, Opened& opened);

}  // namespace tessaly::cli
