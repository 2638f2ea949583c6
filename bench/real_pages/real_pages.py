#!/usr/bin/python3
"""Identification on real typeset pages, rendered grey as a scanner gives them.

Debian packages: python3, python3-pdfminer, poppler-utils, groff (with
ghostscript and fonts-urw-base35 for its PDF fonts), texlive-latex-base,
texlive-fonts-recommended, pango1.0-tools, and the font packages of the
default database (fonts-dejavu-core, fonts-liberation2, fonts-ebgaramond,
fonts-linuxlibertine, fonts-open-sans, fonts-lato, fonts-noto-core).

Pages of ordinary prose are set by groff, pdflatex and pango-view in 18
fonts of the database, two body sizes each (9 to 12 pt), and rendered grey
by pdftoppm at 150, 300 and 600 dpi. The truth (each character's font and
box) is read back from the PDF. Every text line is then identified with
zorbalin-cli as a user would:
  clicks  --mark on every ink piece of up to 20 distinct letters and digits
          of the line, on the whole page, --threshold auto;
  text    --text with the line as a reader types it, on the line's picture;
  ocr     the line's picture with neither (when the command line reads the
          characters itself).
each with the feature kinds and --refine when the command line has them.
Prints per resolution: lines, lines failed (non-zero exit), and the share of
lines whose font is first and within the first five of the conclusion,
exactly and with the design's twins counted as right.

    python3 bench/real_pages/real_pages.py [--cli build/zorbalin-cli]
        [--data build/ZORDATA] [--work build-bench/real_pages] [--dpi 150,300,600]
"""
import argparse
import concurrent.futures
import os
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean of __pycache__
HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

try:
    import pdfminer  # noqa: F401
except ImportError:
    # pdfminer comes from Debian; a python3 earlier in PATH (a virtualenv,
    # pyenv) may not see it, so run under the system's interpreter.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != "/usr/bin/python3" \
            and not os.environ.get("ZORBALIN_BENCH_REEXEC"):
        os.environ["ZORBALIN_BENCH_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("pdfminer.six is missing: install the Debian package python3-pdfminer")

from cli import Cli  # noqa: E402
import fonts  # noqa: E402
import prepare  # noqa: E402
import typeset  # noqa: E402

MODES = ("clicks", "text", "ocr")


def _prepare_one(job):
    pdf, dpi, work = job
    return pdf, dpi, prepare.prepare(pdf, dpi, work, fonts.PDF_FONTS)


class Tally:
    def __init__(self):
        self.n = self.failed = self.refused = 0
        self.hits = {"top1": 0, "top5": 0, "top1tw": 0, "top5tw": 0}

    def add(self, rc, exact, twin):
        self.n += 1
        self.failed += rc != 0
        self.refused += rc == 2
        self.hits["top1"] += exact == 1
        self.hits["top5"] += exact is not None and exact <= 5
        self.hits["top1tw"] += twin == 1
        self.hits["top5tw"] += twin is not None and twin <= 5

    def row(self):
        if self.refused == self.n:
            return "%5d  skipped: every run refused as wrong usage (exit 2)" % self.n
        pct = lambda v: "%5.1f%%" % (100.0 * v / self.n) if self.n else "    -"
        return "%5d %5d %6s  %6s %6s  %6s %6s" % (
            self.n, self.failed, pct(self.failed), pct(self.hits["top1"]), pct(self.hits["top5"]),
            pct(self.hits["top1tw"]), pct(self.hits["top5tw"]))


def _ranks(entries, truth, catalogue):
    exact = next((i + 1 for i, e in enumerate(entries) if e == truth), None)
    twin = next((i + 1 for i, e in enumerate(entries) if catalogue.same_design(e, truth)), None)
    return exact, twin


def _print_by_font(by_font, dpis, modes, variants):
    conditions = [(m, label) for m in modes for label, _ in variants]
    print("\nTop-1 with twins counted, per font (lines)")
    for dpi in dpis:
        print("%-4d %-26s %s" % (dpi, "", " ".join("%13s" % ("%s %s" % c)[:13] for c in conditions)))
        for font in sorted({f for (k, f) in by_font if k[0] == dpi}):
            cells = []
            for mode, label in conditions:
                t = by_font.get(((dpi, mode, label), font))
                cells.append("%8.0f%% %3d" % (100.0 * t.hits["top1tw"] / t.n, t.n) if t else " " * 13)
            print("     %-26s %s" % (font, " ".join(cells)))


def _trials(pages, cli, modes, variants):
    """(key, image, options, truth title, line) for every line and condition."""
    for page in pages:
        for line in page["lines"]:
            if not line["marks"]:
                continue  # nothing a user could click: no letter or digit
            for mode in modes:
                for label, opts in variants:
                    if mode == "clicks":
                        image, args = page["page"], ["--threshold", "auto"]
                        for m in line["marks"]:
                            args += ["--mark", m]
                    elif mode == "text":
                        image, args = line["crop"], ["--text", line["text"]]
                    else:
                        image, args = line["crop"], []
                    yield (page["dpi"], mode, label), image, args + opts, line


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--cli", default=os.path.join(REPO, "build", "zorbalin-cli"))
    ap.add_argument("--data", default=os.path.join(REPO, "build", "ZORDATA"))
    ap.add_argument("--work", default=os.path.join(REPO, "build-bench", "real_pages"))
    ap.add_argument("--dpi", default="150,300,600")
    ap.add_argument("--modes", default=",".join(MODES), help="of clicks,text,ocr")
    ap.add_argument("--variants", default="binary,grey,grey+refine",
                    help="of binary,grey,binary+refine,grey+refine, or all; those the CLI lacks are skipped")
    ap.add_argument("--fonts", default="", help="only the designs whose label holds this")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    ap.add_argument("--misses", action="store_true",
                    help="count what came first where the font (or a twin) did not")
    ap.add_argument("--by-font", action="store_true", help="top-1 with twins per font")
    args = ap.parse_args()
    dpis = [int(d) for d in args.dpi.split(",")]
    modes = [m for m in args.modes.split(",") if m]
    start = time.time()
    os.makedirs(os.path.join(args.work, "pdf"), exist_ok=True)

    with tempfile.TemporaryDirectory() as config:
        cli = Cli(args.cli, args.data, config)
        catalogue = fonts.Catalogue(cli.catalogue(), args.data)
        wanted = args.variants.split(",")
        variants = [v for v in cli.variants() if args.variants == "all" or v[0] in wanted]
        skipped = []
        if "ocr" in modes and not cli.ocr:
            modes.remove("ocr")
            skipped.append("ocr (identify needs --mark or --text)")
        for kind, option in (("grey", "--features"), ("refine", "--refine")):
            if kind in args.variants or args.variants == "all":
                if not any(kind in label for label, _ in variants):
                    skipped.append("%s (no %s)" % (kind, option))

        docs = [d for d in typeset.documents() if args.fonts.lower() in d.label.lower()]
        with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
            pdfs = list(pool.map(typeset.make_pdf, docs, [os.path.join(args.work, "pdf")] * len(docs)))
            jobs = [(pdf, dpi, args.work) for dpi in dpis for pdf in pdfs]
            pages = [p for _, _, p in pool.map(_prepare_one, jobs)]
        prepared = time.time()

        for page in pages:
            for line in page["lines"]:
                if line["font"] is None:
                    sys.exit("no database font for the PDF font %r (%s): add it to PDF_FONTS"
                             % (line["pdf_font"], page["page"]))
                catalogue.entry(line["font"])

        tallies, misses, by_font = {}, {}, {}

        def run(trial):
            key, image, opts, line = trial
            rc, entries, _ = cli.identify(image, opts)
            truth = catalogue.entry(line["font"])
            exact, twin = _ranks(entries, truth, catalogue) if rc == 0 else (None, None)
            return key, rc, exact, twin, line, entries[0] if entries else None

        trials = list(_trials(pages, cli, modes, variants))
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for key, rc, exact, twin, line, top in pool.map(run, trials):
                tallies.setdefault(key, Tally()).add(rc, exact, twin)
                by_font.setdefault((key, line["font"]), Tally()).add(rc, exact, twin)
                if twin != 1:
                    first = catalogue.title(top) if top else "(exit %d)" % rc
                    pair = (key, line["font"], first)
                    misses[pair] = misses.get(pair, 0) + 1

    designs = sorted({d.label for d in docs})
    print("Real pages: %d designs (%s), %d pages per resolution, sizes %s pt" % (
        len(designs), ", ".join(designs), len(docs), "/".join(str(s) for s in typeset.SIZES)))
    print("twins from %s" % catalogue.twins_source)
    if skipped:
        print("skipped: %s" % "; ".join(skipped))
    print("shares of all lines; a failed line (non-zero exit) counts as a miss")
    for dpi in dpis:
        print("\n%d dpi        lines  fail  fail%%   top-1  top-5  top-1tw top-5tw" % dpi)
        for mode in modes:
            for label, _ in variants:
                t = tallies.get((dpi, mode, label))
                if t:
                    print("%-6s %-14s %s" % (mode, label, t.row()))
    if args.by_font:
        _print_by_font(by_font, dpis, modes, variants)
    if args.misses:
        print("\nWhat came first where neither the font nor a twin did (lines):")
        for key in sorted({k for k, _, _ in misses}):
            pairs = sorted(((n, t, f) for (k, t, f), n in misses.items() if k == key), reverse=True)
            print("%d %s %s: %s" % (key + ("; ".join("%s -> %s %d" % (t, f, n) for n, t, f in pairs),)))
    print("\n%d CLI runs; pages ready in %.0f s, all in %.0f s on %d jobs" % (
        len(trials), prepared - start, time.time() - start, args.jobs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
