#!/usr/bin/python3
"""Draws Tessaly's program icon: a magnified pixel sprite on a tile, with the axis marker.

Run it to remake tessaly.png (48 x 48) and tessaly-256.png; needs python3-pil.
"""
from PIL import Image, ImageDraw

SPRITE = [  # a small figure, one character per sprite pixel
    "...##...",
    "..####..",
    "...##...",
    ".######.",
    "#.####.#",
    "..####..",
    "..#..#..",
    ".##..##.",
]


def draw(size):
    s = size / 48.0
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([1 * s, 1 * s, 47 * s, 47 * s], radius=8 * s, fill=(36, 44, 70, 255))
    for y in range(0, 8):  # checker behind the sprite, as an editor shows transparency
        for x in range(0, 8):
            if (x + y) % 2 == 0:
                d.rectangle([(8 + 4 * x) * s, (6 + 4 * y) * s, (12 + 4 * x) * s - 1,
                             (10 + 4 * y) * s - 1], fill=(52, 62, 96, 255))
    colours = [(250, 196, 60, 255), (240, 120, 70, 255)]
    for y, row in enumerate(SPRITE):
        for x, c in enumerate(row):
            if c == "#":
                d.rectangle([(8 + 4 * x) * s, (6 + 4 * y) * s, (12 + 4 * x) * s - 1,
                             (10 + 4 * y) * s - 1], fill=colours[y // 4])
    cx, cy, r = 24 * s, 40 * s, 3.5 * s  # the axis point, at the sprite's feet
    d.ellipse([cx - r - s, cy - r - s, cx + r + s, cy + r + s], outline=(0, 0, 0, 255), width=max(1, int(s)))
    d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=(255, 255, 255, 255), width=max(1, int(s)))
    return image


draw(48).save("tessaly.png")
draw(256).save("tessaly-256.png")
