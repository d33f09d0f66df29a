// The picture of a sprite as every front end takes it, whatever the version of its archive: palette
// indices with the colours they stand for, or colours of its own. It is decoded straight from the
// stored bytes (or from the row's replacement file); nothing is re-encoded on the way, and nothing
// decoded is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "archive/sff_archive.h"
#include "archive/sprite_decoder.h"
#include "archive/sprite_list.h"

namespace tessaly {

// width x height cells, row by row from the top: palette indices, or, with rgba set, red, green,
// blue and alpha bytes (DecodedSprite). An indexed picture also has its palette, red, green, blue
// per index, of which the first colorCount entries are the picture's own and the rest black; a
// picture of colours has colorCount 0 and a black palette.
struct SpritePicture : DecodedSprite {
  Palette palette{};
  int colorCount = 0;
};

// The record of SpriteTable that row's P.Pos names, or nothing when it names none.
std::optional<std::size_t> SpriteOfRow(const SffArchive& archive, const SpriteList& rows, int row);

// Version 1: the PCX data of record index as it lies in SffBuffer (a linked record's is its
// target's), or why there is none inside the file.
std::variant<std::span<const std::uint8_t>, std::string> StoredPcxData(const SffArchive& archive,
                                                                       std::size_t index);

// The picture of record index of SpriteTable (a linked sprite's is its target's). Version 1: its
// PCX data decoded as other programs draw it (DecodePcx), with SharedPalette when the subfile whose
// data that is uses the shared palette as loaded, else the last 768 bytes of that data. Version 2:
// the data decoded by its node's format, with the colours of its own palette. Returns why there is
// none: no data inside the file, a format not decoded (RLE5), data the decoder refuses, or not
// enough memory. The picture is then left as it was.
std::optional<std::string> PictureOfSprite(const SffArchive& archive, std::size_t index,
                                           SpritePicture& picture);

// At most the bytes PictureOfSprite decodes record index into, known before it decodes: a
// version-2 sprite's size by its node (4 bytes a pixel for colours), for version 1 what its PCX
// data can fill; never more than kLargestDecodedSprite, beyond which nothing is decoded.
std::uint64_t PictureBytesBound(const SffArchive& archive, std::size_t index);

// The picture of row (0-based): read from its replacement file (PcxPath + PCX Name) when it has
// one, else PictureOfSprite of the sprite its P.Pos names. Returns why there is none: the
// reasons above, a P.Pos that names no sprite, or a replacement file that cannot be read or
// decoded.
std::optional<std::string> PictureOfRow(const SffArchive& archive, const SpriteList& rows, int row,
                                        SpritePicture& picture);

}  // namespace tessaly
