// SFF files laid out as the archives that users have, for tests of the whole road:
// - the two portraits (group 9000, items 0 and 1) first, each with a palette of its own;
// - the character's sprites in one long run sharing one palette: the first stores it whole with
//   flag 0 (the palette's owner), every other is stored without it with flag 1;
// - effect sprites with palettes of their own (flag 0), after the run or inside it in chain
//   order, each followed by a sprite of the run storing the shared palette again with flag 0
//   (as files made for readers that take flag 1 as "the palette of the subfile before" do), or
//   by one that goes on with flag 1;
// - linked sprites, each with the flag of its target and after it in list order: sprites of the
//   run linked to earlier ones (the first of them to the owner), and effects 2, 6, 10, ... linked
//   to the effect two before;
// - a header with an identification, version bytes, the number of groups and the field at
//   offset 28 as such files have them;
// and, as some users' files have them:
// - the second portrait storing the shared palette as the palette's owner, and the run's first
//   sprite linked to it (flag 1), so that it is the third row of the list;
// - after each effect inside the run, a sprite of flag 1 linked to it, with the run's group and
//   item 50 + e, so that it lies among the run's rows in list order;
// - sprites that repeat the group and item of sprites of the run (1, 4, 7, ...) with images of
//   their own, stored without a palette, and a sprite (group 7000) linked to the first of them.
//
// The run's sprite k has group 10 * (k / 12) and item k % 12; effect e has group 6000 + e.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "support/sff_writer.h"

namespace tessaly::testing {

struct UserArchive {
  int portraits = 2;  // 0, 1 or 2
  int shared = 40;    // sprites in the run
  int effects = 3;
  int effect_every = 0;  // > 0: an effect after every that many sprites of the run
  bool reanchor_after_effect = true;
  int link_every = 0;  // >= 4: every that many-th sprite of the run is linked, and some effects
  bool odd_widths = false;
  bool portrait_owns_palette = false;  // needs both portraits
  bool links_to_effects = false;       // needs effect_every > 0
  int repeated_numbers = 0;
  std::uint8_t palette_mode = 1;
  std::int32_t subfile_header_field = 32;  // some files hold 512 here
  std::string identification = "UserArchive";
  std::array<std::uint8_t, 4> version = {0, 1, 0, 1};
};

SffDescription LayOutUserArchive(const UserArchive& archive);

}  // namespace tessaly::testing
