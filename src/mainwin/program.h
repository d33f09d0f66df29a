// Everything the program holds for its whole run, one instance each: the opened file's data,
// the sprite list's rows, the viewer's buffers and view fields, the message catalogue and the
// work folder. main() owns it and hands it to the windows by reference; a test builds a fresh one.
#pragma once

#include <optional>
#include <string>

#include "archive/character_palettes.h"
#include "archive/sff_archive.h"
#include "archive/sprite_list.h"
#include "mainwin/message_catalog.h"
#include "platform/code_page.h"
#include "viewer/animation_state.h"
#include "viewer/viewer_state.h"

namespace tessaly {

struct Program {
  SffArchive archive;
  SpriteList rows;
  viewer::ViewerState viewer;
  // The Animation window's file, action and picture.
  viewer::AnimationState animation;
  // The palette files found beside the opened archive.
  mdlGlobal::CharacterPalettes palettes;
  // The palette chosen in the viewer in place of the archive's own shared palette, for the
  // viewer alone; nothing while the archive's own is shown. A choice for an archive without a
  // shared palette of its own is its stand-in instead, used everywhere.
  std::optional<Palette> shownSharedPalette;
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
