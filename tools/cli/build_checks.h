// What make-text and build share: what they say before they write (the sprites that keep an
// archive from being built, the sprites that share their numbers) and the batch's texts.
#pragma once

#include <vector>

#include "archive/pcx_export.h"
#include "archive/sprite_list.h"
#include "build/build_batch.h"
#include "cli/command.h"
#include "cli/opened_archive.h"

namespace tessaly::cli {

// Names the sprites that keep a version-2 archive from being built as a version-1 one, as the
// reason the file gave no result (Context::Fail with code), and returns code; kOk when left is
// empty.
int RefuseSpritesWithoutPcx(const Context& c, const Opened& opened,
                            const std::vector<mdlMain::RowNotPcx>& left, int code);

// The warning that the window asks with before Make Text and Build SFF, as a fact: the command
// goes on.
void WarnOfSharedNumbers(const Context& c, const Opened& opened);

// What the build batch echoes, in the language of the command's other texts.
mdlMain::BatchTexts EchoTexts(const Context& c);

}  // namespace tessaly::cli
