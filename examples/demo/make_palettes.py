#!/usr/bin/python3
"""Writes the demo character's definition file and two palette files beside examples/demo.sff.

The colour sets are made from the archive's own shared palette: pal1 holds it as it is, pal2 with
red and blue swapped, so that the viewer's palette chooser has a second set to show. Palette
files keep their 256 colours in reverse order.
Usage: examples/demo/make_palettes.py (from anywhere; needs only Python 3).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.dirname(HERE)


def shared_palette(sff):
    """The last 768 bytes of the data of the subfile just before the first change of the palette
    flag from 0 to 1 (subfile 0 when there is none), as Tessaly takes the shared palette."""
    count = struct.unpack_from("<i", sff, 20)[0]
    subfiles = []  # (data start, data end, flag)
    at = 512
    for _ in range(count):
        following = struct.unpack_from("<i", sff, at)[0]
        subfiles.append((at + 32, following if following > 0 else len(sff), sff[at + 18]))
        if following <= 0:
            break
        at = following
    owner = 0
    for i in range(1, len(subfiles)):
        if subfiles[i - 1][2] == 0 and subfiles[i][2] == 1:
            owner = i - 1
            break
    end = subfiles[owner][1]
    return sff[end - 768:end]


def write_palette(name, palette):
    colours = [palette[3 * k:3 * k + 3] for k in range(256)]
    with open(os.path.join(EXAMPLES, name), "wb") as out:
        out.write(b"".join(reversed(colours)))


def main():
    with open(os.path.join(EXAMPLES, "demo.sff"), "rb") as sff:
        palette = shared_palette(sff.read())
    write_palette("demo_orange.act", palette)
    swapped = bytearray(palette)
    swapped[0::3], swapped[2::3] = palette[2::3], palette[0::3]
    write_palette("demo_blue.act", bytes(swapped))
    with open(os.path.join(EXAMPLES, "demo.def"), "w", newline="\r\n") as out:
        out.write("; The demo character: its archive, its two colour sets and its animations.\n"
                  "[Files]\n"
                  "sprite = demo.sff\n"
                  "anim = demo.air\n"
                  "pal1 = demo_orange.act  ; the archive's own colours\n"
                  "pal2 = demo_blue.act    ; red and blue swapped\n")


main()
