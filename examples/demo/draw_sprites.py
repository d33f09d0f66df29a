#!/usr/bin/python3
"""Draws the demo sprites as 256-colour PCX files and writes the parameter file that lists them.

Run by make_demo.sh; needs python3-pil. Every image is drawn here by code: two portraits and an
effect with palettes of their own, a small figure in four poses that share one palette, and a
fifth pose that reuses the first file (the archive maker stores it as a linked sprite). The
parameter file is laid out as Tessaly writes one.
"""
import math
import sys

from PIL import Image, ImageDraw

SHARED = [0, 0, 0] + [0] * 765  # index 0 is the transparent background colour


def shared_palette():
    palette = list(SHARED)
    colours = {1: (250, 196, 60), 2: (240, 120, 70), 3: (70, 90, 160), 4: (255, 235, 210),
               5: (40, 40, 40), 6: (120, 200, 120)}
    for index, (r, g, b) in colours.items():
        palette[3 * index:3 * index + 3] = [r, g, b]
    return palette


def portrait(size, hue):
    image = Image.new("P", (size, size), 0)
    palette = [0, 0, 0]
    for n in range(1, 256):  # a ramp in one hue for the shading
        t = n / 255.0
        palette += [int(hue[0] * t), int(hue[1] * t), int(hue[2] * t)]
    image.putpalette(palette)
    d = ImageDraw.Draw(image)
    for r in range(size // 2, 0, -1):
        d.ellipse([size / 2 - r, size / 2 - r * 1.1, size / 2 + r, size / 2 + r * 0.9],
                  fill=int(80 + 175 * (1 - r / (size / 2))))
    d.ellipse([size * 0.30, size * 0.38, size * 0.40, size * 0.48], fill=10)
    d.ellipse([size * 0.60, size * 0.38, size * 0.70, size * 0.48], fill=10)
    d.arc([size * 0.32, size * 0.50, size * 0.68, size * 0.72], 20, 160, fill=20, width=2)
    return image


def figure(pose):
    image = Image.new("P", (24, 32), 0)
    image.putpalette(shared_palette())
    d = ImageDraw.Draw(image)
    d.ellipse([8, 1, 16, 9], fill=4)                       # head
    d.rectangle([8, 10, 15, 20], fill=1)                   # body
    swing = int(4 * math.sin(pose * math.pi / 2))
    d.line([9, 21, 9 - swing, 30], fill=3, width=2)        # legs
    d.line([14, 21, 14 + swing, 30], fill=3, width=2)
    d.line([8, 12, 4 + swing, 18], fill=2, width=2)        # arms
    d.line([15, 12, 19 - swing, 18], fill=2, width=2)
    d.point([10, 4], fill=5)
    d.point([13, 4], fill=5)
    return image


def effect():
    image = Image.new("P", (33, 33), 0)  # an odd width: the lines carry a padding byte
    palette = [0, 0, 0]
    for n in range(1, 256):
        palette += [255, min(255, n * 2), n // 3]
    image.putpalette(palette)
    d = ImageDraw.Draw(image)
    for r in range(16, 0, -2):
        d.ellipse([16 - r, 16 - r, 16 + r, 16 + r], fill=255 - r * 14)
    return image


def main(folder):
    sprites = []  # (file, group, item, axis x, axis y, own palette)
    portrait(48, (250, 200, 170)).save(f"{folder}/demo_face_small.pcx")
    portrait(96, (170, 200, 250)).save(f"{folder}/demo_face_large.pcx")
    sprites += [("demo_face_small.pcx", 9000, 0, 0, 0, True),
                ("demo_face_large.pcx", 9000, 1, 0, 0, True)]
    for pose in range(4):
        name = f"demo_walk_{pose}.pcx"
        figure(pose).save(f"{folder}/{name}")
        sprites.append((name, 0, pose, 12, 31, False))
    sprites.append(("demo_walk_0.pcx", 0, 4, 12, 31, False))  # the first pose again: linked
    effect().save(f"{folder}/demo_spark.pcx")
    sprites.append(("demo_spark.pcx", 5000, 0, 16, 16, True))

    # As Tessaly writes it: the option block "1" "1" (the sprite's own palette) before the first
    # three entries and every sprite with a palette of its own; the first pose thus stores the
    # shared palette, and the other poses use it.
    lines = ["#", "1", "2", "demo.sff"]
    for k, (name, group, item, x, y, own) in enumerate(sprites):
        if k < 3 or own:
            lines += ["#", "1", "1"]
        lines += [name, str(group), str(item), str(x), str(y)]
    lines.append("")
    with open(f"{folder}/demo_SFF.txt", "w", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")


main(sys.argv[1])
