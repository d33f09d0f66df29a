// Everything the program holds for its whole run, one instance each: the opened file's data,
// the sprite list's rows, the viewer's buffers and view fields, the message catalogue and the
// work folder. main() owns it and hands it to the windows by reference; a test builds a fresh one.
#pragma once

#include <string>

#include "archive/sff_archive.h"
#include "archive/sprite_list.h"
#include "mainwin/message_catalog.h"
#include "platform/code_page.h"
#include "viewer/viewer_state.h"

namespace tessaly {

struct Program {
  SffArchive archive;
  SpriteList rows;
  viewer::ViewerState viewer;
  mdlGlobal::MessageCatalog catalog;
  // The folder last confirmed in the work folder dialog, ending with the separator; empty at
  // start.
  std::string WorkFolder;
  // The code page of the parameter file and the batch file.
  platform::CodePage codePage = platform::CodePage::System();
  // The folder of the running program, without a trailing separator: the archive maker and the
  // command interpreter lie there.
  std::string programFolder;
};

}  // namespace tessaly
