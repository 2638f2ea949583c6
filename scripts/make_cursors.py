#!/usr/bin/env python3
"""Draws the six 32 x 32 tool cursors of the scan window as X bitmaps.

Each cursor is a pair: <name>.xbm (the black shape) and <name>_mask.xbm
(the pixels the cursor covers: the shape and a one-pixel white rim). The hot
spot goes into the shape file's x_hot/y_hot. Run from anywhere; writes into
resources/cursors/.
"""
import os

SIZE = 32


def blank():
    return [[0] * SIZE for _ in range(SIZE)]


def put(img, x, y):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = 1


def line(img, x0, y0, x1, y1):
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        put(img, x0, y0)
        if x0 == x1 and y0 == y1:
            return
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def rect(img, l, t, r, b, fill=False):
    for y in range(t, b + 1):
        for x in range(l, r + 1):
            if fill or y in (t, b) or x in (l, r):
                put(img, x, y)


def cross(img, x, y, arm):
    # A cross-hair with an open centre so the hot spot pixel stays visible.
    line(img, x - arm, y, x - 2, y)
    line(img, x + 2, y, x + arm, y)
    line(img, x, y - arm, x, y - 2)
    line(img, x, y + 2, x, y + arm)


def wand():
    img = blank()
    # A star at the tip (hot spot 3,3) and a thick stick down to the right.
    for d in range(-3, 4):
        put(img, 3 + d, 3)
        put(img, 3, 3 + d)
    put(img, 1, 1); put(img, 5, 5); put(img, 5, 1); put(img, 1, 5)
    for t in range(0, 3):
        line(img, 7 + t, 6, 26, 25 - t)
    line(img, 6, 7, 25, 26)
    rect(img, 22, 22, 27, 27, fill=True)
    return img, (3, 3)


def turn():
    img = blank()
    # A cross-hair at the hot spot (9,7) and a curved arrow around it.
    cross(img, 9, 7, 6)
    import math
    for a in range(200, 450, 2):
        r = math.radians(a)
        put(img, round(18 + 9 * math.cos(r)), round(18 + 9 * math.sin(r)))
        put(img, round(18 + 8 * math.cos(r)), round(18 + 8 * math.sin(r)))
    # Arrow head at the end of the arc (angle 90 degrees: bottom).
    line(img, 18, 27, 23, 23)
    line(img, 18, 27, 23, 30)
    line(img, 18, 26, 22, 23)
    return img, (9, 7)


def poly():
    img = blank()
    cross(img, 8, 7, 7)
    pts = [(14, 16), (28, 14), (24, 28), (16, 24)]
    for i in range(len(pts)):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % len(pts)]
        line(img, x0, y0, x1, y1)
    for x, y in pts:
        rect(img, x - 1, y - 1, x + 1, y + 1, fill=True)
    return img, (8, 7)


def rectangle():
    img = blank()
    cross(img, 7, 4, 4)
    rect(img, 12, 10, 29, 24)
    rect(img, 13, 11, 28, 23)
    return img, (7, 4)


def rubber():
    img = blank()
    # An eraser block standing on its corner; the hot spot (8,19) is the
    # middle of its rubbing edge.
    for i in range(0, 12):
        line(img, 3 + i, 19 - i, 13 + i, 29 - i)  # the parallelogram body
    # Hollow out the upper half so the eraser looks two-toned.
    for i in range(2, 10):
        for j in range(1, 5):
            x, y = 3 + i + j, 19 - i + j
            img[y][x] = 0
    line(img, 3, 19, 8, 24)  # keep the rubbing edge solid
    line(img, 8, 19, 8, 19)
    return img, (8, 19)


def funnel():
    img = blank()
    # A funnel: wide top, the spout ending at the hot spot (6,16).
    line(img, 2, 2, 26, 2)
    line(img, 2, 3, 26, 3)
    line(img, 2, 2, 10, 10)
    line(img, 26, 2, 14, 10)
    line(img, 10, 10, 14, 10)
    for y in range(10, 16):
        put(img, 10, y)
        put(img, 13, y)
    line(img, 10, 16, 6, 16)
    line(img, 13, 16, 13, 16)
    # Drops falling from the spout.
    rect(img, 5, 19, 7, 21, fill=True)
    rect(img, 9, 24, 10, 25, fill=True)
    return img, (6, 16)


def mask_of(img):
    m = blank()
    for y in range(SIZE):
        for x in range(SIZE):
            if img[y][x]:
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        put(m, x + dx, y + dy)
    return m


def xbm(name, img, hot=None):
    out = []
    out.append(f"#define {name}_width {SIZE}")
    out.append(f"#define {name}_height {SIZE}")
    if hot:
        out.append(f"#define {name}_x_hot {hot[0]}")
        out.append(f"#define {name}_y_hot {hot[1]}")
    data = []
    for row in img:
        for byte in range(SIZE // 8):
            v = 0
            for bit in range(8):
                if row[byte * 8 + bit]:
                    v |= 1 << bit  # XBM is least significant bit first
            data.append(f"0x{v:02x}")
    out.append(f"static unsigned char {name}_bits[] = {{")
    for i in range(0, len(data), 12):
        out.append("   " + ", ".join(data[i:i + 12]) + ("," if i + 12 < len(data) else ""))
    out.append("};")
    return "\n".join(out) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    outdir = os.path.join(here, "..", "resources", "cursors")
    os.makedirs(outdir, exist_ok=True)
    for name, make in [("wandcurs", wand), ("turncurs", turn), ("polycurs", poly),
                       ("rectcurs", rectangle), ("rubcurs", rubber), ("filtercurs", funnel)]:
        img, hot = make()
        with open(os.path.join(outdir, name + ".xbm"), "w") as f:
            f.write(xbm(name, img, hot))
        with open(os.path.join(outdir, name + "_mask.xbm"), "w") as f:
            f.write(xbm(name + "_mask", mask_of(img)))


if __name__ == "__main__":
    main()
