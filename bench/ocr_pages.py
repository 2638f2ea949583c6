#!/usr/bin/python3
"""How well and how fast OCR names the characters of real typeset pages.

Pages of real prose are set by groff (Times and Helvetica, URW Nimbus; the
bash man page) and pdflatex (Computer Modern, Palatino, New Century
Schoolbook), rendered grey by pdftoppm at 150 and 300 dpi, as they are
("clean") and as a poorer scan ("noisy": less contrast, grey noise); the
truth per character (its text and box) comes from the PDF through
pdfminer.six. zorbalin-ocr-bench reads each page several ways:

- whole page: every line read, with one reader and the reader's own layout
  analysis (1 rdr), and in bands of lines by four readers side by side
  (4 rdrs): the time of the OCR alone;
- pick: the default road (black and white, straightened, glyphs found,
  bands read until enough characters are named): characters picked, how
  many of them rightly, lines read, and the time of each step;
- per confidence threshold, precision (right / named) and coverage (right /
  letters and digits on the page) of the reader's own symbols (raw), of the
  names given to the glyphs found, and of the names given to the glyphs
  built from the truth (each character's ink pieces joined): what a glyph
  finder that joins the pieces of every character would give; the last
  with the reader reading the page made black and white, not the grey.

    cmake --build build-bench --target zorbalin-ocr-bench
    /usr/bin/python3 bench/ocr_pages.py --tool build-bench/zorbalin-ocr-bench

Needs groff, texlive-latex-base, texlive-fonts-recommended, poppler-utils and
python3-pdfminer from Debian (Debian's own python3, which has pdfminer).
Times depend on the machine's load: run it on a quiet one.
"""
import argparse
import difflib
import gzip
import os
import statistics
import subprocess
import sys
import tempfile
import unicodedata

try:
    from pdfminer.high_level import extract_pages
    from pdfminer.layout import LTChar
    import pdfminer.pdffont
except ImportError:
    sys.exit("ocr_pages.py: needs pdfminer.six: Debian's python3-pdfminer, run with /usr/bin/python3")


def _widths_from_the_pdf(name):
    raise KeyError(name)


# For the names of the standard 14 fonts pdfminer takes built-in widths in
# the standard encoding; groff encodes its fonts otherwise, so every
# character after a ligature would shift. The PDF's own /Widths are right.
pdfminer.pdffont.FontMetricsDB.get_metrics = staticmethod(_widths_from_the_pdf)

THRESHOLDS = [0, 80, 90, 95, 97, 98, 99, 99.5]
DPIS = [150, 300]
# A page as rendered, and as a poorer scan of it: less contrast and grey noise.
CONDITIONS = [("clean", []), ("noisy", ["--noise", "25"])]
ALNUM = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
GPL = "/usr/share/common-licenses/GPL-3"
BASH_MAN = "/usr/share/man/man1/bash.1.gz"


def paragraphs(limit):
    """The GPL's prose, paragraph by paragraph, up to limit characters."""
    text = open(GPL, encoding="utf-8").read()
    out, total = [], 0
    for p in text.split("\n\n"):
        p = " ".join(p.split())
        if not p:
            continue
        out.append(p)
        total += len(p)
        if total > limit:
            break
    return out


def groff_source(family, size):
    lines = [".nr PS %d" % size, ".nr VS %d" % (size + 2), ".fam %s" % family]
    for p in paragraphs(9000):
        lines.append(".PP")
        # A text line that starts with a dot or quote would be a request.
        text = p.replace("\\", "\\e")
        lines.append("\\&" + text if text.startswith((".", "'")) else text)
    return "\n".join(lines) + "\n"


def latex_source(package, size):
    table = {"\\": r"\textbackslash{}", "&": r"\&", "%": r"\%", "$": r"\$", "#": r"\#",
             "_": r"\_", "{": r"\{", "}": r"\}", "~": r"\textasciitilde{}", "^": r"\^{}",
             "<": r"\textless{}", ">": r"\textgreater{}"}
    body = "\n\n".join("".join(table.get(c, c) for c in p) for p in paragraphs(9000))
    use = "\\usepackage{%s}\n" % package if package else ""
    return ("\\documentclass[%dpt,a4paper]{article}\n\\usepackage[T1]{fontenc}\n%s"
            "\\begin{document}\n%s\n\\end{document}\n" % (size, use, body))


def make_documents(work):
    """name -> PDF path."""
    docs = {}
    for name, family, size in [("groff-times-10", "T", 10), ("groff-helvetica-11", "H", 11)]:
        src = os.path.join(work, name + ".ms")
        open(src, "w").write(groff_source(family, size))
        pdf = os.path.join(work, name + ".pdf")
        with open(pdf, "wb") as f:
            subprocess.run(["groff", "-ms", "-Tpdf", src], stdout=f, stderr=subprocess.DEVNULL, check=True)
        docs[name] = pdf
    pdf = os.path.join(work, "groff-man-bash.pdf")
    with open(pdf, "wb") as f:
        man = gzip.open(BASH_MAN).read()
        subprocess.run(["groff", "-man", "-Tpdf"], input=man, stdout=f, stderr=subprocess.DEVNULL, check=True)
    docs["groff-man-bash"] = pdf
    for name, package, size in [("latex-cm-11", "", 11), ("latex-palatino-10", "palatino", 10),
                                ("latex-newcent-12", "newcent", 12)]:
        src = os.path.join(work, name + ".tex")
        open(src, "w").write(latex_source(package, size))
        subprocess.run(["pdflatex", "-interaction=batchmode", "-output-directory", work, src],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        docs[name] = os.path.join(work, name + ".pdf")
    return docs


def truth_chars(pdf, dpi):
    """The characters of page 1: (text, left, top, right, bottom) in pixels."""
    out = []
    for page in extract_pages(pdf, page_numbers=[0]):
        height = page.bbox[3]
        s = dpi / 72.0

        def walk(o):
            if isinstance(o, LTChar):
                x0, y0, x1, y1 = o.bbox
                t = o.get_text()
                if t.strip():
                    out.append((t, x0 * s, (height - y1) * s, x1 * s, (height - y0) * s))
                return
            try:
                for c in o:
                    walk(c)
            except TypeError:
                pass
        walk(page)
    return out


def run_tool(tool, page, dpi, *args):
    res = subprocess.run([tool, "--dpi", str(dpi), *args, page], capture_output=True, text=True)
    if res.returncode != 0:
        sys.exit("zorbalin-ocr-bench failed on %s: %s" % (page, res.stderr.strip()))
    head, rows = None, []
    for line in res.stdout.splitlines():
        f = line.split("\t")
        if f[0] == "page":
            head = dict(zip(f[1::2], f[2::2]))
        else:
            rows.append(f)
    return head, rows


def truth_at(truth, x, y):
    """The truth character whose box holds (x, y), nearest centre first."""
    best, dist = None, None
    for t in truth:
        if t[1] <= x < t[3] and t[2] <= y < t[4]:
            d = abs((t[1] + t[3]) / 2 - x) + abs((t[2] + t[4]) / 2 - y)
            if dist is None or d < dist:
                best, dist = t[0], d
    return best


def raw_symbols_right(truth, rows):
    """(text, confidence, right) for every alnum symbol: each OCR word is
    aligned with the truth characters inside its box."""
    words = {}
    for r in rows:
        words.setdefault((int(r[6]), int(r[7])), []).append(r)
    out = []
    for syms in words.values():
        l = min(int(s[1]) for s in syms)
        t = min(int(s[2]) for s in syms)
        rr = max(int(s[3]) for s in syms)
        b = max(int(s[4]) for s in syms)
        inside = sorted((c for c in truth if l <= (c[1] + c[3]) / 2 < rr and t <= (c[2] + c[4]) / 2 < b),
                        key=lambda c: c[1])
        got = [s[8] for s in syms]
        # A ligature is one character of the PDF and its letters to a reader.
        want = list("".join(unicodedata.normalize("NFKC", c[0]) for c in inside))
        right = [False] * len(got)
        for tag, i1, i2, _, _ in difflib.SequenceMatcher(None, got, want, autojunk=False).get_opcodes():
            if tag == "equal":
                for i in range(i1, i2):
                    right[i] = True
        for s, ok in zip(syms, right):
            if s[8] in ALNUM:
                out.append((s[8], float(s[5]), ok))
    return out


def named_right(truth, rows):
    """(name, confidence, picked, right) of every glyph named."""
    out = []
    for r in rows:
        name = r[8]
        if name == "-":
            continue
        x = (int(r[1]) + int(r[3])) / 2
        y = (int(r[2]) + int(r[4])) / 2
        out.append((name, float(r[6]), r[7] == "1", truth_at(truth, x, y) == name))
    return out


def rate(a, b):
    return 100.0 * a / b if b else 0.0


def write_truth_boxes(truth, path):
    """The characters' boxes with their line (by baseline: the boxes of one
    line's font share their bottom), for --glyphs-from."""
    bottoms = sorted({round(t[4]) for t in truth})
    line_of, line = {}, -1
    for k, b in enumerate(bottoms):
        if k == 0 or b - bottoms[k - 1] > 2:
            line += 1
        line_of[b] = line
    with open(path, "w") as f:
        for t in truth:
            f.write("%d %d %d %d %d\n" % (round(t[1]), round(t[2]), round(t[3]), round(t[4]),
                                           line_of[round(t[4])]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--tool", default="build-bench/zorbalin-ocr-bench")
    ap.add_argument("--work", help="folder for the documents and pages (default: a temporary one)")
    ap.add_argument("--dpi", type=int, action="append", help="resolutions (default 150 and 300)")
    ap.add_argument("--confidence", type=float, default=97, help="threshold of the pick mode")
    args = ap.parse_args()
    tool = os.path.abspath(args.tool)
    work = args.work or tempfile.mkdtemp(prefix="zorbalin-ocr-")
    os.makedirs(work, exist_ok=True)
    docs = make_documents(work)
    for dpi in args.dpi or DPIS:
        for condition, degrade in CONDITIONS:
            raw_all, named_all, truth_total = [], {"found": [], "truth": [], "ink": []}, 0
            print("=== %d dpi, %s" % (dpi, condition))
            print("%-19s %5s | %-13s | %-33s | %s" % ("", "", "whole page ms", "pick (the default road)",
                                                      "pick ms"))
            print("%-19s %5s | %6s %6s | %5s %5s %10s | %5s %5s %5s %5s %5s" % (
                "page", "chars", "1 rdr", "4 rdrs", "named", "right", "lines read", "b/w", "turn", "find",
                "ocr", "total"))
            for name, pdf in docs.items():
                base = os.path.join(work, "%s-%d" % (name, dpi))
                page = base + ".pgm"
                if not os.path.exists(page):
                    subprocess.run(["pdftoppm", "-gray", "-r", str(dpi), "-f", "1", "-l", "1", "-singlefile",
                                    pdf, base], check=True)
                truth = truth_chars(pdf, dpi)
                # A ligature counts as its letters.
                alnum = sum(1 for t in truth for c in unicodedata.normalize("NFKC", t[0]) if c in ALNUM)
                truth_total += alnum
                boxes = base + ".truth"
                write_truth_boxes(truth, boxes)
                head, rows = run_tool(tool, page, dpi, "--raw", *degrade)
                raw_ms = float(head["ocr"])
                raw_all += raw_symbols_right(truth, rows)
                all_ms = 0
                for glyphs, extra in (("found", []), ("truth", ["--glyphs-from", boxes]),
                                      ("ink", ["--glyphs-from", boxes, "--read-ink"])):
                    head, rows = run_tool(tool, page, dpi, "--all", "--confidence", "0", *degrade, *extra)
                    named_all[glyphs] += named_right(truth, rows)
                    if glyphs == "found":
                        all_ms = float(head["ocr"])
                head, rows = run_tool(tool, page, dpi, "--confidence", str(args.confidence), *degrade)
                picks = [n for n in named_right(truth, rows) if n[2]]
                steps = [float(head[k]) for k in ("binarise", "straighten", "segment", "ocr")]
                print("%-19s %5d | %6.0f %6.0f | %5d %5d %4s of %-3s | %5.0f %5.0f %5.0f %5.0f %5.0f" % (
                    name, alnum, raw_ms, all_ms, len(picks), sum(1 for p in picks if p[3]), head["read"],
                    head["lines"], *steps, sum(steps)))
            print("\n%-9s | %-25s | %-25s | %-25s | %-25s" % (
                "threshold", "raw: precision coverage", "found glyphs: prec. cov.", "truth glyphs: prec. cov.",
                "... reading b/w: prec. cov."))
            for th in THRESHOLDS:
                cells = []
                sel = [s for s in raw_all if s[1] >= th]
                ok = sum(1 for s in sel if s[2])
                cells.append((rate(ok, len(sel)), rate(ok, truth_total)))
                for glyphs in ("found", "truth", "ink"):
                    sel = [n for n in named_all[glyphs] if n[1] >= th]
                    ok = sum(1 for n in sel if n[3])
                    cells.append((rate(ok, len(sel)), rate(ok, truth_total)))
                print("%9g | " % th + " | ".join("%10.2f %% %10.1f %%" % c for c in cells))
            print()


if __name__ == "__main__":
    main()
