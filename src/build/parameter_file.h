// The parameter file: the text that the archive maker reads on its standard input to build a new
// SFF file. Its first lines name the SFF file to make; then each sprite row gives its PCX file,
// group, item and axis, some with an option block before them. It is written from the rows, so
// every edit reaches the new SFF file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "archive/sprite_list.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

namespace tessaly::mdlMain {

// The parameter file for rows, in the code page, every line ending with CR LF. sffName is the
// SFF file name without folder as the main window shows it (hero.sff). A text holding CR or LF
// would add lines to the file, and a name that does not read back unchanged from the code page
// would name another file: either is refused, with path (the file the text is for) and why.
// The archive maker runs in path's folder: an exported file is named there by its name alone, and
// so is a replacement file that lies there; any other replacement file by its full path (one
// given relative to the current folder made full from it).
std::variant<std::string, platform::FileFailure> ParameterFileText(const std::string& path,
                                                                   const SpriteList& rows,
                                                                   std::string_view sffName,
                                                                   const platform::CodePage& page);

// Writes ParameterFileText to path; a refused text writes nothing. Returns nothing on success.
std::optional<platform::FileFailure> WriteParameterFile(const std::string& path,
                                                        const SpriteList& rows,
                                                        std::string_view sffName,
                                                        const platform::CodePage& page);

}  // namespace tessaly::mdlMain
