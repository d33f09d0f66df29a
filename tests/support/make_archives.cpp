// Not a test: writes the generated archives that the Windows build's same-results check runs
// both builds on, into the folder it is given: version-1 archives laid out as users have them,
// and a version-2 character.
#include <cstdio>
#include <string>

#include "support/sff2_writer.h"
#include "support/user_archive.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: tessaly_make_archives FOLDER\n", stderr);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  using namespace tessaly::testing;
  UserArchive plain;
  WriteSff(folder + "user.sff", LayOutUserArchive(plain));
  UserArchive linked;
  linked.shared = 120;
  linked.effects = 8;
  linked.effect_every = 10;
  linked.reanchor_after_effect = false;
  linked.link_every = 5;
  linked.odd_widths = true;
  WriteSff(folder + "linked.sff", LayOutUserArchive(linked));
  WriteSff2(folder + "character2.sff", Sff2Character(false));
  WriteSff2(folder + "colours2.sff", Sff2Character(true));
  return 0;
}
