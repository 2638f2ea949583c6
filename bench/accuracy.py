#!/usr/bin/env python3
"""Accuracy of the identification on pages set in fonts of a database.

For a fixed, evenly spread selection of the database's fonts, a sample text
is set at a smaller cell height than the generator's 512 pixels, optionally
with a scan's faults (blur then threshold, speckle, a slight turn) or as a
grey scan (the blur left grey, grey noise, the turn), or as small grey text
(anti-aliased, about 15 pixels to the cap height), and
identified with `zorbalin-cli identify --text`; the clean page also without
the text, the command line naming the characters itself (skipped while it
cannot). Prints the top-1 and top-5
rates and the mean rank of the true font (a font missing from the
conclusion counts as rank 62, one past the longest conclusion).

    python3 bench/accuracy.py --build build --data build/ZORDATA [--fonts 200]
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile

CONDITIONS = {
    "clean": [],
    "scanned": ["--blur", "1", "--noise", "0.002", "--rotate", "1.0"],
    # A grey scan: the blur left grey, grey noise, the same turn.
    "grey": ["--grey", "--blur", "1", "--noise", "8", "--rotate", "1.0"],
    # Small grey text as an anti-aliased rendering or a scan at 150 dpi
    # gives it: cap heights of about 15 pixels, whatever --cell says.
    "small": ["--grey", "--aa", "--cell", "24", "--noise", "8", "--rotate", "1.0"],
    # The clean page with neither text nor marks: the characters found and
    # named by the command line itself.
    "clean-ocr": [],
}
WITHOUT_TEXT = {"clean-ocr"}
MISSING_RANK = 62


def catalogue(cli, data):
    out = subprocess.run([cli, "catalogue", "--data", data, "--json"],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)["rows"]


def rank_of(entries, font):
    for i, e in enumerate(entries):
        if (e["name"], e["style"], e["foundry"]) == font:
            return i + 1
    return MISSING_RANK


def trial(args, row, condition, tmp):
    font = (row["name"], row["style"], row["foundry"])
    ext = "pgm" if "--grey" in CONDITIONS[condition] else "pbm"
    page = os.path.join(tmp, "p%d-%s.%s" % (row["row"], condition, ext))
    render = [args.render, "--font", row["name"], "--style", row["style"],
              "--cell", str(args.cell), "--seed", str(row["row"] + 1)]
    render += CONDITIONS[condition] + [args.text, page]
    if subprocess.run(render, capture_output=True).returncode != 0:
        return None
    env = dict(os.environ, ZORBALIN_CONFIG_DIR=tmp)
    named = [] if condition in WITHOUT_TEXT else ["--text", args.text]
    r = subprocess.run([args.cli, "identify", page, "--data", args.data, "--json"] + named + args.cli_arg,
                       capture_output=True, text=True, env=env)
    os.unlink(page)
    if r.returncode != 0:
        return MISSING_RANK
    return rank_of(json.loads(r.stdout)["conclusion"]["entries"], font)


def names_characters_itself(cli):
    """Whether identify runs without --mark and --text: today's usage line
    requires one of them in parentheses."""
    help_text = subprocess.run([cli, "identify", "--help"], capture_output=True, text=True).stdout
    usage = help_text.split("\n\n", 1)[0]
    return "OCR" in help_text or not re.search(r"\(\s*--mark", usage)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--data", default=None)
    ap.add_argument("--fonts", type=int, default=200)
    ap.add_argument("--cell", type=int, default=160)
    ap.add_argument("--text", default="Hamburgefonts")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--cli-arg", action="append", default=[],
                    help="passed on to identify, e.g. --cli-arg=--features --cli-arg=grey")
    args = ap.parse_args()
    args.cli = os.path.join(args.build, "zorbalin-cli")
    args.render = os.path.join(args.build, "zorbalin-render")
    args.data = args.data or os.path.join(args.build, "ZORDATA")

    rows = catalogue(args.cli, args.data)
    step = max(1, len(rows) / args.fonts)
    chosen = [rows[int(i * step)] for i in range(min(args.fonts, len(rows)))]
    print("%d fonts of %d, text %r at cell height %d" %
          (len(chosen), len(rows), args.text, args.cell))
    with tempfile.TemporaryDirectory() as tmp, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for condition in CONDITIONS:
            if condition in WITHOUT_TEXT and not names_characters_itself(args.cli):
                print("%-8s skipped: identify needs --mark or --text" % condition)
                continue
            ranks = [r for r in pool.map(lambda row: trial(args, row, condition, tmp), chosen)
                     if r is not None]
            n = len(ranks)
            if n == 0:
                print("%-8s no font could be set" % condition)
                continue
            top1 = sum(r == 1 for r in ranks) / n
            top5 = sum(r <= 5 for r in ranks) / n
            mean = sum(ranks) / n
            print("%-8s n=%d  top-1 %.1f%%  top-5 %.1f%%  mean rank %.2f" %
                  (condition, n, 100 * top1, 100 * top5, mean))
    return 0


if __name__ == "__main__":
    sys.exit(main())
