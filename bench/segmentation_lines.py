#!/usr/bin/env python3
"""How often a line of a real page is named right, glyph by glyph.

Pages are typeset by groff and pdflatex in several fonts and sizes, rendered
grey by poppler (pdftoppm -gray) at 150 and 300 dpi; the truth per character
(its text and box) comes from the PDF by pdfminer. Each text line is cropped
from the page with a small margin, made black and white by Otsu's threshold
and given with its text to tools/zorbalin_glyphs.cpp:

  old  SegmentCharacters and the exact count, as identify --text did: a line
       whose glyph count differs from its character count fails whole;
  new  FindGlyphs and AlignText.

  page the whole page at once: FindGlyphs of the page and AlignText of the
       page's whole text (lines joined by line breaks), read line by line.

A character is right when the glyph it names has its centre within the
character's box across and within the line's box down; a line is right when
all its characters are. Prints per resolution the lines, the share of lines
right (old, new, page), the share of characters right (old, new) and the
most seconds one whole page took (read, found and aligned).

    python3 bench/segmentation_lines.py --build build-rel [--dpi 150 300] [--keep DIR]
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

try:
    from pdfminer.high_level import extract_pages
    from pdfminer.layout import LTChar, LTTextContainer, LTTextLine
except ImportError:  # Debian's python3-pdfminer under another interpreter
    sys.path.append("/usr/lib/python3/dist-packages")
    from pdfminer.high_level import extract_pages
    from pdfminer.layout import LTChar, LTTextContainer, LTTextLine

SENTENCES = [
    "It's a dog's life, she said: \"Quick, fix the jumpy vowels!\"",
    "The five boxing wizards jump quickly over 1,357 lazy dogs.",
    "Pack my box with twenty-four dozen liquor jugs (and a few more).",
    "We don't know why the river ran dry in 1987; nobody asked.",
    "How vexingly quick daft zebras jump at the farm's gate!",
    "A ring of 36 bright stones lay beside the road, half hidden.",
    "\"Never again,\" he wrote, \"will I travel by night train.\"",
    "Each morning the baker weighed 250 grams of flour, then 40 more.",
    "Sphinx of black quartz, judge my vow: it's true, every word.",
    "Your order #4082 was shipped on May 9 and arrives next week.",
    "Grumpy wizards make toxic brew for the evil queen and jack.",
    "They'd rather walk; it's only 3 miles, or about 5 kilometres.",
    "Visit the museum between 10 and 6, except on public holidays.",
    "Bright vixens jump; dozy fowl quack. Is that really so?",
    "My grandmother's recipe calls for 2 eggs, milk and sugar.",
    "The committee's report (page 17) was, frankly, a disappointment.",
    "Few quips galvanized the mock jury box until the very end.",
    "Zorro's hat, the judge noted, was found 80 yards away.",
    "Quiet evenings by the fire give way to long, bright summers.",
    "Jack amazed a few girls by dropping the antique onyx vase!",
    "Within the valley, wild thyme and rosemary grow everywhere.",
    "Our experts typically review 12 or 15 cases every afternoon.",
]


def corpus(seed, chars=2600):
    rng = random.Random(seed)
    words = []
    total = 0
    while total < chars:
        s = rng.choice(SENTENCES)
        words.append(s)
        total += len(s) + 1
    return " ".join(words)


def groff_source(text, family, size, font="R"):
    # Typewriter quotes stay as typed: groff turns ' into a right quote.
    body = text.replace("\\", "\\\\")
    # Ligatures off: poppler gives a groff ligature no box of its own.
    return (".lg 0\n.ll 6i\n.ps %d\n.vs %d\n.fam %s\n.ft %s\n.ad b\n%s\n"
            % (size, round(size * 1.2), family, font, body))


def latex_source(text, size, preamble, italic=False):
    t = text.replace("#", "\\#").replace("%", "\\%")
    # TeX quotes: opening `` and closing '' as a typist would write them.
    out, opening = [], True
    for ch in t:
        if ch == '"':
            out.append("``" if opening else "''")
            opening = not opening
        else:
            out.append(ch)
    body = "".join(out)
    if italic:
        body = "\\itshape " + body
    return ("\\documentclass[%dpt]{article}\n%s\n\\pagestyle{empty}\n"
            "\\begin{document}\n%s\n\\end{document}\n" % (size, preamble, body))


DOCUMENTS = [
    ("groff-times-10", "groff", ("T", 10, "R")),
    ("groff-times-12", "groff", ("T", 12, "R")),
    ("groff-times-italic-11", "groff", ("T", 11, "I")),
    ("groff-helvetica-10", "groff", ("H", 10, "R")),
    ("groff-palatino-11", "groff", ("P", 11, "R")),
    ("groff-schoolbook-10", "groff", ("N", 10, "R")),
    ("groff-bookman-10", "groff", ("BM", 10, "R")),
    ("latex-cm-10", "latex", (10, "", False)),
    ("latex-cm-12", "latex", (12, "", False)),
    ("latex-cm-italic-11", "latex", (11, "", True)),
    ("latex-times-11", "latex", (11, "\\usepackage[T1]{fontenc}\\usepackage{mathptmx}", False)),
    ("latex-palatino-10", "latex", (10, "\\usepackage[T1]{fontenc}\\usepackage{palatino}", False)),
    ("latex-helvetica-10", "latex",
     (10, "\\usepackage[T1]{fontenc}\\usepackage{helvet}\\renewcommand{\\familydefault}{\\sfdefault}", False)),
]


def make_pdf(name, kind, params, tmp, seed):
    text = corpus(seed)
    pdf = os.path.join(tmp, name + ".pdf")
    if kind == "groff":
        family, size, font = params
        with open(pdf, "wb") as f:
            subprocess.run(["groff", "-Tpdf", "-P-e"], input=groff_source(text, family, size, font).encode(),
                           stdout=f, check=True, stderr=subprocess.DEVNULL)
    else:
        size, preamble, italic = params
        tex = os.path.join(tmp, name + ".tex")
        with open(tex, "w") as f:
            f.write(latex_source(text, size, preamble, italic))
        subprocess.run(["pdflatex", "-interaction=batchmode", "-output-directory", tmp, tex],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return pdf


# What a typist types for the typeset characters.
TYPED = {"\u2019": "'", "\u2018": "'", "\u201c": '"', "\u201d": '"', "\u2013": "-", "\u2014": "-",
         "\ufb01": "fi", "\ufb02": "fl", "\ufb00": "ff", "\ufb03": "ffi", "\ufb04": "ffl"}


def truth_lines(pdf):
    """Per text line of the first page: its box and characters (typed
    text, box) in PDF points, origin bottom left."""
    lines = []
    for page in extract_pages(pdf):
        height = page.height

        def walk(item):
            if isinstance(item, LTTextLine):
                chars = []
                for c in item:
                    if not isinstance(c, LTChar):
                        chars.append((" ", None))
                        continue
                    t = c.get_text()
                    if t.startswith("(cid:"):
                        return
                    t = "".join(TYPED.get(ch, ch) for ch in t)
                    for ch in t:
                        chars.append((ch, c.bbox))
                if any(b for _, b in chars):
                    lines.append(chars)
            elif isinstance(item, LTTextContainer) or hasattr(item, "__iter__"):
                for sub in item:
                    walk(sub)

        for item in page:
            walk(item)
        return lines, height
    return [], 0


def evaluate(tool, pgm, lines, height, dpi, old):
    scale = dpi / 72.0
    jobs, cases = [], []
    for chars in lines:
        boxes = [b for _, b in chars if b]
        x0 = min(b[0] for b in boxes); x1 = max(b[2] for b in boxes)
        y0 = min(b[1] for b in boxes); y1 = max(b[3] for b in boxes)
        size = y1 - y0
        crop = [int((x0 - 0.3 * size) * scale), int((height - y1 - 0.1 * size) * scale),
                int((x1 + 0.3 * size) * scale) + 1, int((height - y0 + 0.1 * size) * scale) + 1]
        text = "".join(ch for ch, _ in chars).strip()
        truth = [(b[0] * scale, b[2] * scale) for ch, b in chars if b and not ch.isspace()]
        band = ((height - y1) * scale, (height - y0) * scale)
        jobs.append("%d %d %d %d\t%s" % (crop[0], crop[1], crop[2], crop[3], text))
        cases.append((truth, band))
    cmd = [tool, "--jobs", pgm] + (["--old"] if old else [])
    out = subprocess.run(cmd, input="\n".join(jobs) + "\n", capture_output=True, text=True, check=True)
    results = [json.loads(l) for l in out.stdout.splitlines()]
    right_lines = right_chars = total_chars = 0
    failures = []
    for (truth, band), job, r in zip(cases, jobs, results):
        named = r.get("chars", [])
        ok_chars = 0
        if len(named) == len(truth) and "error" not in r:
            for (tx0, tx1), box in zip(truth, named):
                if box is None:
                    continue
                cx, cy = 0.5 * (box[0] + box[2]), 0.5 * (box[1] + box[3])
                if tx0 - 0.5 <= cx <= tx1 + 0.5 and band[0] - 2 <= cy <= band[1] + 2:
                    ok_chars += 1
        total_chars += len(truth)
        right_chars += ok_chars
        if ok_chars == len(truth):
            right_lines += 1
        else:
            failures.append(job)
    return len(cases), right_lines, right_chars, total_chars, failures


def evaluate_page(tool, pgm, lines, height, dpi):
    """Lines right when the page's whole text is aligned to the whole page."""
    scale = dpi / 72.0
    text = "\n".join("".join(ch for ch, _ in chars).strip() for chars in lines)
    started = time.time()
    out = subprocess.run([tool, "--text", text, pgm], capture_output=True, text=True, check=True)
    seconds = time.time() - started
    named = json.loads(out.stdout).get("chars", [])
    right, k = 0, 0
    for chars in lines:
        ok = True
        y0 = min(b[1] for _, b in chars if b); y1 = max(b[3] for _, b in chars if b)
        band = ((height - y1) * scale, (height - y0) * scale)
        for ch, b in chars:
            if not b or ch.isspace():
                continue
            box = named[k] if k < len(named) else None
            k += 1
            if box is None:
                ok = False
                continue
            cx, cy = 0.5 * (box[0] + box[2]), 0.5 * (box[1] + box[3])
            if not (b[0] * scale - 0.5 <= cx <= b[2] * scale + 0.5 and band[0] - 2 <= cy <= band[1] + 2):
                ok = False
        right += ok
    return right, seconds


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build", help="build directory holding zorbalin-glyphs")
    ap.add_argument("--dpi", type=int, nargs="+", default=[150, 300])
    ap.add_argument("--keep", help="keep the pages and print failed lines into this directory")
    args = ap.parse_args()
    tool = os.path.join(args.build, "zorbalin-glyphs")
    if not os.path.exists(tool):
        sys.exit("no %s: build the tools first" % tool)
    tmp = args.keep or tempfile.mkdtemp(prefix="zorbalin-seg-")
    os.makedirs(tmp, exist_ok=True)
    try:
        docs = []
        for k, (name, kind, params) in enumerate(DOCUMENTS):
            pdf = make_pdf(name, kind, params, tmp, seed=k + 1)
            lines, height = truth_lines(pdf)
            docs.append((name, pdf, lines, height))
        print("%-5s %6s %8s %8s %8s %8s %8s %8s" % ("dpi", "lines", "old", "new", "page", "old ch", "new ch",
                                                      "page s"))
        for dpi in args.dpi:
            tot = {False: [0, 0, 0, 0], True: [0, 0, 0, 0]}
            page_right, page_seconds = 0, 0.0
            for name, pdf, lines, height in docs:
                base = os.path.join(tmp, "%s-%d" % (name, dpi))
                subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", "-singlefile", pdf, base], check=True)
                r, sec = evaluate_page(tool, base + ".pgm", lines, height, dpi)
                page_right += r
                page_seconds = max(page_seconds, sec)
                for old in (True, False):
                    n, rl, rc, tc, failures = evaluate(tool, base + ".pgm", lines, height, dpi, old)
                    t = tot[not old]
                    t[0] += n; t[1] += rl; t[2] += rc; t[3] += tc
                    if args.keep:
                        with open(os.path.join(tmp, "%s-%d-%s.failed" % (name, dpi, "old" if old else "new")), "w") as f:
                            f.write("\n".join(failures) + "\n")
            o, nw = tot[False], tot[True]
            print("%-5d %6d %7.1f%% %7.1f%% %7.1f%% %7.1f%% %7.1f%% %8.2f" % (
                dpi, o[0], 100.0 * o[1] / max(1, o[0]), 100.0 * nw[1] / max(1, nw[0]),
                100.0 * page_right / max(1, o[0]),
                100.0 * o[2] / max(1, o[3]), 100.0 * nw[2] / max(1, nw[3]), page_seconds))
    finally:
        if not args.keep:
            shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
