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
conclusion counts as rank 62, one past the longest conclusion), exact and
"with twins": a font of the true font's twin group (TWINS.TXT) counts too.

    python3 bench/accuracy.py --build build --data build/ZORDATA [--fonts 200]

--sample N --seed S takes N fonts at random instead (the same N for the same
seed and catalogue). A database of fonts that are not installed (the large
one) needs --files-from with the list it was built from: each font is then
set from the very file and face the build drew it from.

    python3 bench/accuracy.py --data DIR --files-from DIR/sources/font-files.txt \
        --sample 500 --seed 1 --conditions clean,scanned
"""
import argparse
import concurrent.futures
import json
import os
import random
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


def rank_of(entries, font, twin_of=None):
    """Rank of font in the conclusion; with twin_of (font -> twin group),
    of the first entry that is font or of its twin group."""
    group = twin_of.get(font) if twin_of else None
    for i, e in enumerate(entries):
        key = (e["name"], e["style"], e["foundry"])
        if key == font or (group is not None and twin_of.get(key) == group):
            return i + 1
    return MISSING_RANK


def face_files(render, files_from):
    """(name, style) -> (file, face index), as build-database draws them."""
    out = subprocess.run([render, "--list-faces", files_from], check=True,
                         capture_output=True, text=True).stdout
    faces = {}
    for line in out.splitlines():
        name, style, path, index = line.split("\t")
        faces[(name, style)] = (path, index)
    return faces


def trial(args, row, condition, tmp):
    font = (row["name"], row["style"], row["foundry"])
    ext = "pgm" if "--grey" in CONDITIONS[condition] else "pbm"
    page = os.path.join(tmp, "p%d-%s.%s" % (row["row"], condition, ext))
    if args.faces is not None:
        where = args.faces.get((row["name"], row["style"]))
        if where is None:
            return None
        render = [args.render, "--file", where[0], "--index", where[1]]
    else:
        render = [args.render, "--font", row["name"], "--style", row["style"]]
    render += ["--cell", str(args.cell), "--seed", str(row["row"] + 1)]
    render += CONDITIONS[condition] + [args.text, page]
    if subprocess.run(render, capture_output=True).returncode != 0:
        return None
    env = dict(os.environ, ZORBALIN_CONFIG_DIR=tmp)
    named = [] if condition in WITHOUT_TEXT else ["--text", args.text]
    r = subprocess.run([args.cli, "identify", page, "--data", args.data, "--json"] + named + args.cli_arg,
                       capture_output=True, text=True, env=env)
    os.unlink(page)
    if r.returncode != 0:
        return MISSING_RANK, MISSING_RANK
    entries = json.loads(r.stdout)["conclusion"]["entries"]
    return rank_of(entries, font), rank_of(entries, font, args.twin_of)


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
    ap.add_argument("--sample", type=int, default=0,
                    help="N fonts at random (with --seed) instead of --fonts evenly spread")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--files-from", default=None,
                    help="the font file list the database was built from")
    ap.add_argument("--conditions", default=",".join(CONDITIONS),
                    help="comma-separated, of: " + ", ".join(CONDITIONS))
    ap.add_argument("--cli-arg", action="append", default=[],
                    help="passed on to identify, e.g. --cli-arg=--features --cli-arg=grey")
    args = ap.parse_args()
    args.cli = os.path.join(args.build, "zorbalin-cli")
    args.render = os.path.join(args.build, "zorbalin-render")
    args.data = args.data or os.path.join(args.build, "ZORDATA")

    rows = catalogue(args.cli, args.data)
    if args.sample:
        chosen = random.Random(args.seed).sample(rows, min(args.sample, len(rows)))
    else:
        step = max(1, len(rows) / args.fonts)
        chosen = [rows[int(i * step)] for i in range(min(args.fonts, len(rows)))]
    args.twin_of = {(r["name"], r["style"], r["foundry"]): r["twin_group"]
                    for r in rows if r.get("twin_group") is not None}
    args.faces = face_files(args.render, args.files_from) if args.files_from else None
    print("%d fonts of %d, text %r at cell height %d" %
          (len(chosen), len(rows), args.text, args.cell))
    with tempfile.TemporaryDirectory() as tmp, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for condition in args.conditions.split(","):
            if condition in WITHOUT_TEXT and not names_characters_itself(args.cli):
                print("%-8s skipped: identify needs --mark or --text" % condition)
                continue
            pairs = [r for r in pool.map(lambda row: trial(args, row, condition, tmp), chosen)
                     if r is not None]
            n = len(pairs)
            if n == 0:
                print("%-8s no font could be set" % condition)
                continue
            for label, ranks in (("exact", [p[0] for p in pairs]), ("twins", [p[1] for p in pairs])):
                top1 = sum(r == 1 for r in ranks) / n
                top5 = sum(r <= 5 for r in ranks) / n
                mean = sum(ranks) / n
                print("%-8s %-5s n=%d  top-1 %.1f%%  top-5 %.1f%%  mean rank %.2f" %
                      (condition, label, n, 100 * top1, 100 * top5, mean))
    return 0


if __name__ == "__main__":
    sys.exit(main())
