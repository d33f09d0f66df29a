// Animation files (.air) made by code, for the tests, the fuzz seeds and the benchmarks.
#pragma once

#include <string>

namespace tessaly::testing {

// The made-up walking action of the layout's description: action 20 with a default hurt box,
// a loop start, a mirrored frame, an added frame with a hit box of its own and a blank frame.
std::string WalkingAnimationText();

// An animation file of actions numbered from first in steps of 10, each of 3 to 8 frames, drawn
// from seed: every rule of the layout (each count of fields, every flip and blend in either
// letter case, empty fields, default and single-frame boxes of both kinds, counts of 0,
// Loopstart, Interpolate lines, times of -1 and 0, comments, blanks around keywords, CR LF and LF
// line ends) and, with damaged, every oddity a reader must pass over (too few fields, numbers
// with blanks, box lines beyond their count or outside an action, an action repeated, lines of
// no kind, a very long line). Sprites are groups 0 to 9, items 0 to 3.
// The damaged file ends with a second action of the number first.
std::string VariedAnimationText(int actions, unsigned seed, bool damaged = true, int first = 0);

}  // namespace tessaly::testing
