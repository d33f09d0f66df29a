// What make-text and build say before they write: the sprites that keep an archive from being
// built, and the sprites that share their numbers.
#pragma once

#include <vector>

#include "archive/pcx_export.h"
#include "archive/sprite_list.h"
#include "cli/command.h"
#include "cli/opened_archive.h"

namespace tessaly::cli {

// The sprites that keep a version-2 archive from being built as a version-1 one, or false.
bool RefusedForSpritesWithoutPcx(const Context& c, const Opened& opened,
                                 const std::vector<mdlMain::RowNotPcx>& left);

// The warning that the window asks with before Make Text and Build SFF; the command goes on.
void WarnOfSharedNumbers(const Context& c, const SpriteList& rows);

}  // namespace tessaly::cli
