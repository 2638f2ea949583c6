"""Grey rasters in plain Python: PGM in and out, Otsu's level, ink pieces.

The benchmark needs no imaging library: pages are 8-bit PGM files from
pdftoppm, and the few operations are done on bytes.
"""
import os

_INK_TABLES = {}


class Grey:
    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def read(path):
        with open(path, "rb") as f:
            b = f.read()
        fields, i = [], 0
        while len(fields) < 4:
            while b[i:i + 1].isspace():
                i += 1
            if b[i:i + 1] == b"#":
                i = b.index(b"\n", i)
                continue
            j = i
            while not b[j:j + 1].isspace():
                j += 1
            fields.append(b[i:j])
            i = j
        if fields[0] != b"P5" or int(fields[3]) != 255:
            raise ValueError("%s is not an 8-bit binary PGM" % path)
        w, h = int(fields[1]), int(fields[2])
        return Grey(w, h, b[i + 1:i + 1 + w * h])

    def crop(self, x0, y0, x1, y1):
        x0, y0 = max(0, x0), max(0, y0)
        x1, y1 = min(self.width, x1), min(self.height, y1)
        w = x1 - x0
        rows = [self.data[y * self.width + x0:y * self.width + x1] for y in range(y0, y1)]
        return Grey(w, y1 - y0, b"".join(rows))

    def write(self, path):
        with open(path + ".tmp", "wb") as f:
            f.write(b"P5\n%d %d\n255\n" % (self.width, self.height))
            f.write(self.data)
        os.replace(path + ".tmp", path)

    def otsu(self):
        """The level t that parts ink (<= t) from paper best, lowest on ties;
        -1 for a single level. The same rule as the command line's `auto`."""
        hist = [self.data.count(bytes((v,))) for v in range(256)]
        total = sum(hist)
        sum_all = float(sum(v * n for v, n in enumerate(hist)))
        best, best_var, below, sum_below = -1, 0.0, 0, 0.0
        for t in range(255):
            below += hist[t]
            sum_below += t * hist[t]
            above = total - below
            if below == 0 or above == 0:
                continue
            m0, m1 = sum_below / below, (sum_all - sum_below) / above
            var = float(below) * float(above) * (m0 - m1) * (m0 - m1)
            if var > best_var:
                best_var, best = var, t
        return best

    def ink(self, threshold):
        """1 for ink (grey level <= threshold), 0 for paper, as a bytearray."""
        table = _INK_TABLES.get(threshold)
        if table is None:
            table = bytes(1 if v <= threshold else 0 for v in range(256))
            _INK_TABLES[threshold] = table
        return bytearray(self.data.translate(table))

    def rows_with_ink(self, threshold):
        ink = self.ink(threshold)
        w = self.width
        return [y for y in range(self.height) if 1 in ink[y * w:(y + 1) * w]]


def pieces(ink, width, height, x0, x1):
    """The 4-connected ink pieces that have a pixel in columns x0..x1-1:
    each a list of pixel indices into ink (row-major, width wide). ink is
    cleared where a piece was taken, so a second call does not find it again."""
    found = []
    x0, x1 = max(0, x0), min(width, x1)
    for y in range(height):
        row = y * width
        i = ink.find(1, row + x0, row + x1)
        while i >= 0:
            ink[i] = 0
            stack, piece = [i], []
            while stack:
                p = stack.pop()
                piece.append(p)
                px = p % width
                if px > 0 and ink[p - 1]:
                    ink[p - 1] = 0
                    stack.append(p - 1)
                if px < width - 1 and ink[p + 1]:
                    ink[p + 1] = 0
                    stack.append(p + 1)
                if p >= width and ink[p - width]:
                    ink[p - width] = 0
                    stack.append(p - width)
                if p + width < len(ink) and ink[p + width]:
                    ink[p + width] = 0
                    stack.append(p + width)
            found.append(piece)
            i = ink.find(1, i + 1, row + x1)
    return found
