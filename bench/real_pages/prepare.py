"""From a typeset PDF to what a user works with at one resolution: the grey
page (pdftoppm -gray), one picture per text line, and the clicks a user
would make on the line's glyphs.

Everything is cached under the work directory by document and resolution;
a page is redone when its PDF is newer than the cached result.
"""
import json
import os
import subprocess

from raster import Grey, pieces
import truth

MARGIN_PT = 36          # paper kept around the text block
MAX_CLICKED = 20        # distinct characters clicked per line
CLICKABLE = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
_VERSION = 4            # bump when the cached records change meaning


def _band(lines, i):
    """Top and bottom of line i's picture in PDF points: the line's own ink
    (ascenders up to 0.95 em, descenders to 0.35 em) but never as far as the
    neighbours' descenders or ascenders, whatever leading the typesetter chose."""
    line = lines[i]
    b, s = line.baseline, line.size
    up = lines[i - 1].baseline - b if i > 0 else 10 * s
    down = b - lines[i + 1].baseline if i + 1 < len(lines) else 10 * s
    return b + min(0.95 * s, up - 0.32 * s), b - min(0.35 * s, down - 0.82 * s)


def _assign(line_chars, piece, width, to_px):
    """The index of the character whose advance box holds most of piece's
    pixels (by column), or None when none holds any."""
    cols = {}
    for p in piece:
        x = p % width
        cols[x] = cols.get(x, 0) + 1
    lo, hi = min(cols), max(cols)
    best, best_n = None, 0
    for k, c in enumerate(line_chars):
        a, z = to_px(c.x0), to_px(c.x1)
        if z < lo or a > hi + 1:
            continue
        n = sum(v for x, v in cols.items() if a <= x < z)
        if n > best_n:
            best, best_n = k, n
    return best


def _clicks(grey, threshold, line, ox, oy, to_px):
    """--mark specs for up to MAX_CLICKED distinct letters and digits of the
    line: each names the darkest pixel of every ink piece (4-connected at the
    page's threshold) that belongs to the glyph, as Shift clicks do."""
    ink = grey.ink(threshold)
    found = pieces(ink, grey.width, grey.height, 0, grey.width)
    owned = {}
    for piece in found:
        k = _assign(line.chars, piece, grey.width, to_px)
        if k is not None:
            owned.setdefault(k, []).append(piece)
    marks, seen = [], set()
    for k, c in enumerate(line.chars):
        if len(c.text) != 1 or c.text not in CLICKABLE or c.text in seen:
            continue
        mine = sorted(owned.get(k, []), key=len, reverse=True)
        # Specks a user would not see (or click) are left out.
        mine = [p for p in mine if len(p) >= max(2, 0.05 * len(mine[0]))] if mine else []
        if not mine:
            continue  # its ink joined a neighbour's: the neighbour's click takes it
        points = []
        for piece in mine:
            p = min(piece, key=lambda q: grey.data[q])
            points.append("%d,%d" % (p % grey.width + ox, p // grey.width + oy))
        marks.append("+".join(points) + "=" + c.text)
        seen.add(c.text)
        if len(marks) == MAX_CLICKED:
            break
    return marks


def render(pdf, dpi, outdir, region_pt, page_h):
    """The page's text block with MARGIN_PT of paper, grey at dpi, as PGM."""
    x0, y0, x1, y1 = region_pt
    k = dpi / 72.0
    x, y = int(x0 * k), int((page_h - y1) * k)
    w, h = int(x1 * k) + 1 - x, int((page_h - y0) * k) + 1 - y
    base = os.path.join(outdir, "page")
    subprocess.run(["pdftoppm", "-gray", "-r", str(dpi), "-x", str(x), "-y", str(y),
                    "-W", str(w), "-H", str(h), "-singlefile", pdf, base], check=True)
    return base + ".pgm", x, y


def prepare(pdf, dpi, workdir, pdf_fonts):
    """The page's line records at dpi (cached): text as typed, truth font,
    line picture, its box on the page, and the clicks."""
    name = os.path.splitext(os.path.basename(pdf))[0]
    outdir = os.path.join(workdir, "%d" % dpi, name)
    record = os.path.join(outdir, "lines.json")
    if os.path.exists(record) and os.path.getmtime(record) >= os.path.getmtime(pdf):
        with open(record) as f:
            cached = json.load(f)
        if cached.get("version") == _VERSION:
            return cached
    os.makedirs(outdir, exist_ok=True)
    _, page_h, lines = truth.read_page(pdf)
    chars = [c for l in lines for c in l.chars]
    region = (max(0, min(c.x0 for c in chars) - MARGIN_PT), max(0, min(c.y0 for c in chars) - MARGIN_PT),
              max(c.x1 for c in chars) + MARGIN_PT, min(page_h, max(c.y1 for c in chars) + MARGIN_PT))
    page_path, rx, ry = render(pdf, dpi, outdir, region, page_h)
    page = Grey.read(page_path)
    threshold = page.otsu()
    k = dpi / 72.0

    def to_px(x_pt):  # page column of a PDF x, within the rendered block
        return int(round(x_pt * k)) - rx

    out = []
    for i, line in enumerate(lines):
        top_pt, bottom_pt = _band(lines, i)
        y0, y1 = int((page_h - top_pt) * k) - ry, int((page_h - bottom_pt) * k) + 1 - ry
        pad = line.size * 0.4
        x0, x1 = to_px(line.chars[0].x0 - pad), to_px(line.chars[-1].x1 + pad) + 1
        x0, y0, x1, y1 = max(0, x0), max(0, y0), min(page.width, x1), min(page.height, y1)
        band = page.crop(x0, y0, x1, y1)
        crop = os.path.join(outdir, "line%02d.pgm" % i)
        band.write(crop)
        font = line.font()
        out.append({
            "line": i, "text": line.typed(), "pdf_font": font,
            "font": pdf_fonts.get(font), "size": round(line.size, 2),
            "crop": crop, "box": [x0, y0, x1, y1],
            "marks": _clicks(band, threshold, line, x0, y0, lambda x: to_px(x) - x0),
        })
    result = {"version": _VERSION, "page": page_path, "dpi": dpi, "threshold": threshold,
              "size": [page.width, page.height], "lines": out}
    with open(record + ".tmp", "w") as f:
        json.dump(result, f)
    os.replace(record + ".tmp", record)
    return result
