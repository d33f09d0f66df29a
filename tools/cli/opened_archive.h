// The SFF file a command works on, loaded as Open SFF loads it, and the steps around the load that
// the commands share: the palette question, the output folder, the palette --palette names.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/character_palettes.h"
#include "archive/sff_archive.h"
#include "archive/sprite_list.h"
#include "cli/command.h"
#include "cli/output.h"

namespace tessaly::cli {

// An SFF file loaded as Open SFF loads it.
struct Opened {
  std::string path;
  std::string name;  // the file's name as the main window shows it
  SffArchive archive;
  SpriteList rows;
  // The character's palette files; one of them stands in for a missing shared palette.
  mdlGlobal::CharacterPalettes palettes;
};

// The reading commands' loop: runs each on every file operand that loads. They only read, so a
// file that is not in shared-palette mode is loaded without the palette question, with a warning
// that says so. A file that does not load is said on the error output and gets its error record
// in results. Returns the worst (highest) exit code.
int EachFile(const Context& c, Results& results, const std::function<void(const Opened&)>& each);

// A folder given on the command line, ending with the separator as the work folder does.
std::string AsFolder(std::string folder);
// Loads path as the reading commands do, without the palette question, for a command of one
// archive among other operands (render). Returns kOk, or says why not and returns the exit code.
int OpenToRead(const Context& c, const std::string& path, Opened& opened);

// The file and the folder of export, make-text and build, or the exit code of a failed load or
// of a folder that cannot be made. A file that is not in shared-palette mode is loaded after the
// palette question, answered by --yes; without it the question goes to the error output and the
// code is kDeclined. A missing folder is made with its missing parents, once the
// file has loaded; one that cannot be is reported once, not once for every file meant for it.
int OpenWithFolder(const Context& c, Opened& opened, std::string& folder);

// The palette --palette names, into chosen. Without a shared palette of its own the archive
// takes it everywhere (UseStandInPalette); with one, the archive stays as it is. Returns the exit
// code of a palette that cannot be read, else kOk.
int TakeChosenPalette(const Context& c, Opened& opened, std::optional<Palette>& chosen);

// The files Save All PCX writes for opened into folder, in list order, the PCX files of converted
// image files included; a file that several rows name (a link's is its target's) comes each time.
std::vector<std::string> PcxFiles(const Opened& opened, const std::string& folder);

}  // namespace tessaly::cli
