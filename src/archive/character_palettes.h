// A character's palette files, found beside its archive.
//
// A character's folder holds a definition file: a text file ending in ".def", read as the message
// file is (the same size limit and code pages, keys in any letter case), with ";" starting a
// comment anywhere in a line. The one whose [Files] section has a "sprite" key naming the archive
// (letter case compared loosely, as Windows file names are) names the character's colour sets as
// "pal1" to "pal12", paths relative to its folder, and its animation file as "anim". Without such
// a file, NAME.act beside NAME.sff is the character's palette. A definition file that cannot be
// read is passed over with a note, never an error; a broken line in one is skipped.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archive/sff_archive.h"

namespace tessaly::mdlGlobal {

inline constexpr int kCharacterPaletteKeys = 12;  // pal1 to pal12

struct PaletteFileEntry {
  std::string key;                 // "pal1" to "pal12"; empty for NAME.act beside the archive
  std::string name;                // the file's name, without its folder
  std::string path;                // where it was read
  std::optional<Palette> palette;  // in sprite order; nothing when the file was refused
  std::string failure;             // why it was refused

  // "pal2: Blue.act", or the name alone for NAME.act.
  std::string Caption() const;
};

struct CharacterPalettes {
  std::string definitionName;  // the definition file's name; empty when none names it
  // palN in the order of N, then NAME.act when it is there (also when a palN names it).
  std::vector<PaletteFileEntry> files;
  std::vector<std::string> notes;  // definition files passed over, and why
  // The character's animation file: the definition file's "anim" key (a path relative to its
  // folder, letter case matched loosely), else NAME.air beside the archive when it is there;
  // empty when neither names one.
  std::string animationPath;
  // The entry that stands in for a missing shared palette (set by TakeCharacterPalettes), -1
  // for none.
  int standIn = -1;

  // The entries whose palette could be read.
  std::vector<const PaletteFileEntry*> Readable() const;
  // palN (1 to 12) when it could be read.
  const PaletteFileEntry* Key(int n) const;
  // Where the shared palette of archive comes from: "in the file", "pal1 of NAME.def: FILE.act",
  // "NAME.act" or "missing".
  std::string SharedPaletteText(const SffArchive& archive) const;
};

// Looks beside the archive at sffPath for its definition file and palette files and reads them.
CharacterPalettes FindCharacterPalettes(const std::string& sffPath);

// FindCharacterPalettes for the archive just loaded from sffPath; when its shared palette is
// missing, pal1, or else NAME.act, becomes its shared palette (UseStandInPalette).
CharacterPalettes TakeCharacterPalettes(const std::string& sffPath, SffArchive& archive);

}  // namespace tessaly::mdlGlobal
