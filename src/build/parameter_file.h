// The parameter file: the text that the archive maker reads on its standard input to build a new
// SFF file. Its first lines name the SFF file to make; then each sprite row gives its PCX file,
// group, item and axis, some with an option block before them. It is written from the rows, so
// every edit reaches the new SFF file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "archive/sprite_list.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

namespace tessaly::mdlMain {

// Writes the parameter file for rows to path, in the code page, every line ending with CR LF.
// sffName is the SFF file name without folder as the main window shows it (hero.sff). A text
// holding CR or LF would add lines to the file: it is refused and nothing is written. Returns
// nothing on success.
std::optional<platform::FileFailure> WriteParameterFile(const std::string& path,
                                                        const SpriteList& rows,
                                                        std::string_view sffName,
                                                        const platform::CodePage& page);

}  // namespace tessaly::mdlMain
