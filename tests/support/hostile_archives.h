// Archives crafted to cost far more than their size, each made small: a sprite whose node claims
// more pixels than any target can hold, and images shared by many links. Export and build of
// each must stay within a small multiple of the file's size plus a fixed budget of memory, and
// the build's archive within a small multiple of the file.
#pragma once

#include "support/sff2_writer.h"
#include "support/sff_writer.h"

namespace tessaly::testing {

// Version 2: one LZ5 sprite of 65535 x 65535 pixels in about 4 MB of data, as much as the rule
// of 1,032 pixels a data byte lets through; its packets are long runs of colour 1.
Sff2Description GiantLz5Archive();

// Version 1: a 4 x 4 image with its own palette (subfile 0) and links sprites linked to it.
SffDescription LinksToOneSmallImage(int links = 60'000);

// Version 2: an LZ5 image of 2000 x 2000 pixels (broad stripes, so a few tens of kilobytes) and
// links sprites linked to it.
Sff2Description LargeImageWithLinks(int links = 1'000);

}  // namespace tessaly::testing
