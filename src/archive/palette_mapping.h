// Pictures of red, green, blue and alpha as palette indices, without the loss of a single colour.
//
// A sprite of palette indices draws index 0 as transparent and every other index opaque in its
// palette's colour. So a picture of colours becomes indices only when each pixel is either fully
// transparent (alpha 0: index 0) or fully opaque, and its opaque colours fit the indices from 1 up;
// otherwise it is refused with the reason, naming the first pixel in the way. Nothing is dithered,
// rounded or dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive/sff_archive.h"
#include "archive/sprite_picture.h"

namespace tessaly {

// The most opaque colours a picture of indices holds: 1 to 255, index 0 being the transparent one.
inline constexpr std::int32_t kMostOpaqueColors = 255;

// indexed := picture as indices of a palette of its own. An RGBA picture gets its opaque colours
// numbered from 1 in the order they first appear (row by row from the top), index 0 black and
// for its transparent pixels, and as many colours as that takes (the opaque ones and index 0).
// Refused: a pixel of partial alpha (the first one named), more than kMostOpaqueColors opaque
// colours (the count named), no memory left. A picture of indices is taken as it is. On a
// refusal indexed keeps what it held.
std::optional<std::string> IndexColors(const SpritePicture& picture, SpritePicture& indexed);

// mapped := picture as indices of the first colors entries of palette (as a shared palette is),
// drawn exactly as picture is. Index 0 stays the transparent one: alpha 0 (or index 0 of a picture
// of indices) gives 0, and an opaque colour takes the first index from 1 up holding it, its own
// index when that holds it. Refused: a pixel of partial alpha, or one whose colour the palette
// does not hold from index 1 up (the first one named), no memory left. On a refusal mapped keeps
// what it held.
std::optional<std::string> MapOntoPalette(const SpritePicture& picture, const Palette& palette,
                                          std::int32_t colors, SpritePicture& mapped);

}  // namespace tessaly
