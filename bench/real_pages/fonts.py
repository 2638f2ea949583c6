"""Which database font a PDF font is, and which database fonts are one design.

PDF_FONTS maps the PostScript name found in the PDF (see truth.py) to the
catalogue title of the database entry; every name is checked against
`zorbalin-cli catalogue` before a run, so a renamed entry stops the run
instead of silently counting as a miss.
"""
import os

PDF_FONTS = {
    # groff's PDF device: ghostscript's URW base 35 under the Adobe names.
    "NimbusRoman-Regular": "Nimbus Roman",
    "NimbusRoman-Italic": "Nimbus Roman <ita>",
    "NimbusSans-Regular": "Nimbus Sans",
    "P052-Roman": "P052",
    "C059-Roman": "C059",
    "NimbusMonoPS-Regular": "Nimbus Mono PS",
    # LaTeX: Computer Modern's Type 1 cut; Latin Modern is the same design
    # digitised again, one optical size per CM size.
    "CMR8": "LM Roman 8",
    "CMR9": "LM Roman 9",
    "CMR10": "LM Roman 10",
    "CMR12": "LM Roman 12",
    "CMR17": "LM Roman 17",
    # LaTeX psnfss: the 2003 URW cuts of the same base 35 designs.
    "URWBookmanL-Ligh": "URW Bookman",
    "URWGothicL-Book": "URW Gothic",
    "NimbusRomNo9L-Regu": "Nimbus Roman",
    "URWPalladioL-Roma": "P052",
    # pango: the installed fonts themselves.
    "DejaVuSerif": "DejaVu Serif",
    "DejaVuSans": "DejaVu Sans",
    "LiberationSerif": "Liberation Serif",
    "LiberationSans": "Liberation Sans",
    "EBGaramond12-Regular": "EB Garamond 12",
    "LinLibertineO": "Linux Libertine O",
    "OpenSans": "Open Sans",
    "OpenSans-Regular": "Open Sans",
    "Lato-Regular": "Lato",
    "NotoSerif-Regular": "Noto Serif",
}

# Fallback, used only while the database has no twin groups file of its own:
# families that are one design under two names (clones and derivatives of the
# same outlines), matched style by style.
FALLBACK_TWINS = [
    ["Nimbus Roman", "TeXGyreTermes", "FreeSerif", "STIX", "STIXGeneral", "STIX Math"],
    ["Nimbus Sans", "TeXGyreHeros", "FreeSans"],
    ["Nimbus Sans Narrow", "TeXGyreHerosCn"],
    ["Nimbus Mono PS", "TeXGyreCursor", "FreeMono"],
    ["P052", "TeX Gyre Pagella"],
    ["C059", "TeXGyreSchola"],
    ["URW Bookman", "TeX Gyre Bonum"],
    ["URW Gothic", "TeX Gyre Adventor"],
    ["Liberation Serif", "Tinos"],
    ["Liberation Sans", "Arimo"],
    ["Liberation Mono", "Cousine"],
    # The Latin letters of these math fonts and of Arkandis' Verana are
    # DejaVu's (Bitstream Vera's) and Latin Modern's own outlines: rendered
    # and trimmed, their glyphs differ by under 1 % of grey on average,
    # against 2.5 % between LM Roman 10 and LM Roman 9.
    ["DejaVu Serif", "DejaVu Math TeX Gyre", "Verana"],
    ["DejaVu Sans", "Verana Sans"],
    ["LM Roman 10", "Latin Modern Math"],
]


def _norm(name):
    return "".join(name.split()).lower()


class Catalogue:
    """The database's fonts by title, and its twin groups."""

    def __init__(self, rows, data_dir):
        self.by_title = {r["title"]: (r["name"], r["style"], r["foundry"]) for r in rows}
        self._titles = {v: k for k, v in self.by_title.items()}
        self._families = {}
        for r in rows:
            self._families.setdefault(_norm(r["name"]), []).append((r["name"], r["style"], r["foundry"]))
        self.group_of = {}
        self.twins_source = (self._load_catalogue_groups(rows, data_dir) or self._load_twins_file(data_dir)
                             or self._fallback())

    def entry(self, title):
        if title not in self.by_title:
            raise SystemExit("catalogue has no font titled %r: update PDF_FONTS" % title)
        return self.by_title[title]

    def title(self, font):
        return self._titles.get(font, " ".join(font))

    def same_design(self, a, b):
        if a == b:
            return True
        ga = self.group_of.get(a)
        return ga is not None and ga == self.group_of.get(b)

    def _add_group(self, fonts, gid):
        if len(fonts) > 1:
            for f in fonts:
                self.group_of[f] = gid

    def _resolve(self, item):
        """A title ("Tinos <ita>") as one font, a family name as all its styles."""
        item = item.strip()
        if item in self.by_title:
            return [self.by_title[item]]
        return self._families.get(_norm(item), [])

    def _load_catalogue_groups(self, rows, data_dir):
        """The twin groups as the catalogue's JSON gives them (from TWINS.TXT)."""
        groups = set()
        for r in rows:
            gid = r.get("twin_group")
            if gid is not None:
                self.group_of[(r["name"], r["style"], r["foundry"])] = ("db", gid)
                groups.add(gid)
        return "the database's TWINS.TXT (%d groups)" % len(groups) if groups else None

    def _load_twins_file(self, data_dir):
        names = [n for n in os.listdir(data_dir) if n.upper() == "TWINS.TXT"] if data_dir else []
        if not names:
            return None
        path = os.path.join(data_dir, names[0])
        groups = 0
        with open(path, encoding="utf-8", errors="replace") as f:
            for n, line in enumerate(f):
                line = line.split("#", 1)[0].strip()
                sep = next((s for s in ("\t", ";", "|") if s in line), None)
                items = line.split(sep) if sep else []
                fonts = [font for it in items for font in self._resolve(it)]
                # Family names stand for each style: group style by style.
                by_style = {}
                for font in fonts:
                    by_style.setdefault(font[1], []).append(font)
                for style, members in by_style.items():
                    self._add_group(members, ("file", n, style))
                groups += bool(fonts)
        return "%s (%d groups)" % (path, groups) if groups else None

    def _fallback(self):
        for n, group in enumerate(FALLBACK_TWINS):
            by_style = {}
            for family in group:
                for font in self._families.get(_norm(family), []):
                    by_style.setdefault(font[1], []).append(font)
            for style, members in by_style.items():
                self._add_group(members, ("fallback", n, style))
        return "the benchmark's fallback table (no TWINS.TXT in the database)"
