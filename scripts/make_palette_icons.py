#!/usr/bin/env python3
"""Writes the tool palette's artwork: resources/icons/tools.bmp, a 1-bit
128 x 16 strip holding the icon of tool t in the square at x = 16 t, and
resources/icons/yes.png, the 16 x 16 glyph of the Yes button.

Run from anywhere; the output goes next to this script's ../resources/icons.
"""
import os
import struct
import zlib

# '#' is ink. Tools in index order: wand, polygon, rectangle, eraser, filter, turn.
TOOLS = [
    [  # magic wand: a stick with a sparkle at its tip
        "................",
        "...........#....",
        "........#..#..#.",
        ".........#.#.#..",
        "..........###...",
        "........###.###.",
        "..........###...",
        ".........#.#.#..",
        "........##.#..#.",
        ".......###.#....",
        "......###.......",
        ".....###........",
        "....###.........",
        "...###..........",
        "..###...........",
        "..##............",
    ],
    [  # polygon: an irregular outline
        "................",
        ".....#..........",
        ".....##.........",
        "....#..##.......",
        "....#....##.....",
        "...#.......##...",
        "...#.........##.",
        "..#.........#...",
        "..#........#....",
        ".#........#.....",
        ".#.........#....",
        "#...........#...",
        "#............#..",
        "##############..",
        "................",
        "................",
    ],
    [  # rectangle: a dashed frame
        "................",
        "................",
        ".###.###.###.##.",
        ".#............#.",
        ".#............#.",
        "................",
        ".#............#.",
        ".#............#.",
        ".#............#.",
        "................",
        ".#............#.",
        ".#............#.",
        ".###.###.###.##.",
        "................",
        "................",
        "................",
    ],
    [  # eraser: a slanted block with its dark sleeve
        "................",
        "................",
        ".........######.",
        "........#....##.",
        ".......#....#.#.",
        "......#....#..#.",
        ".....#....#..#..",
        "....#....#..#...",
        "...######..#....",
        "...#....#.#.....",
        "...#....##......",
        "...######.......",
        "................",
        ".##############.",
        "................",
        "................",
    ],
    [  # filter: a funnel with drops
        "................",
        "################",
        "#..............#",
        ".#............#.",
        "..#..........#..",
        "...#........#...",
        "....#......#....",
        ".....#....#.....",
        "......#..#......",
        "......#..#......",
        "......#..#......",
        "......####......",
        "................",
        ".......##.......",
        "................",
        ".......##.......",
    ],
    [  # turn: a circular arrow
        "................",
        ".....######.....",
        "...##......##...",
        "..#..........#..",
        ".#............#.",
        ".#............#.",
        "#.............#.",
        "#...........#####",
        "#............###.",
        "#.............#..",
        ".#..............",
        ".#..............",
        "..#.........#...",
        "...##.....##....",
        ".....#####......",
        "................",
    ],
]

YES = [  # a check mark
    "................",
    "................",
    "..............##",
    ".............###",
    "............###.",
    "...........###..",
    "..........###...",
    ".##......###....",
    ".###....###.....",
    "..###..###......",
    "...######.......",
    "....####........",
    ".....##.........",
    "................",
    "................",
    "................",
]


def check(art, name):
    assert len(art) == 16, name
    for row in art:
        assert len(row) in (16, 17), (name, row)
    return [row[:16] for row in art]


def write_bmp_1bit(path, width, height, ink):
    """ink(x, y) -> True for black; palette index 0 white, 1 black."""
    row_bytes = ((width + 31) // 32) * 4
    pixels = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up rows
        row = bytearray(row_bytes)
        for x in range(width):
            if ink(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        pixels += row
    palette = bytes([255, 255, 255, 0, 0, 0, 0, 0])
    offset = 14 + 40 + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    with open(path, "wb") as f:
        f.write(header + info + palette + bytes(pixels))


def write_png_rgba(path, width, height, rgba):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(rgba(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")
    os.makedirs(out, exist_ok=True)
    tools = [check(a, "tool %d" % i) for i, a in enumerate(TOOLS)]
    write_bmp_1bit(os.path.join(out, "tools.bmp"), 16 * len(tools), 16,
                   lambda x, y: tools[x // 16][y][x % 16] == "#")
    yes = check(YES, "yes")
    write_png_rgba(os.path.join(out, "yes.png"), 16, 16,
                   lambda x, y: (0, 128, 0, 255) if yes[y][x] == "#" else (0, 0, 0, 0))


if __name__ == "__main__":
    main()
