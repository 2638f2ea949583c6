"""The truth of a typeset page read back from its PDF: text lines, their
characters, boxes and fonts (pdfminer.six, Debian python3-pdfminer).

Lines are grouped by baseline here rather than by pdfminer's layout analysis,
which may split a justified line at a wide word space. A font is named by the
PostScript name of the program embedded in the PDF where that can be read
(Type 1), since groff's PDFs call the URW fonts by the Adobe names they
stand in for; otherwise by the PDF's BaseFont without its subset prefix.
"""
import re

from pdfminer import pdffont
from pdfminer.high_level import extract_pages
from pdfminer.layout import LAParams, LTChar
from pdfminer.pdfdocument import PDFDocument
from pdfminer.pdfpage import PDFPage
from pdfminer.pdfparser import PDFParser
from pdfminer.pdftypes import resolve1


def _no_builtin_metrics(name):
    raise KeyError(name)


# pdfminer measures a font with one of the 14 standard names (groff's
# Times-Roman) by its own metrics, ignoring the PDF's Widths, and gives the
# ligatures those lack no width, which shifts the rest of the word. Every PDF
# here carries its Widths: use them.
pdffont.FontMetricsDB.get_metrics = staticmethod(_no_builtin_metrics)

# What a reader types for the typesetters' glyphs that are not on a keyboard.
_TYPED = {"\u2018": "'", "\u2019": "'", "\u201c": '"', "\u201d": '"', "\u2013": "-",
          "\u2014": "-", "\u2010": "-", "\u00ad": "-", "\ufb00": "ff", "\ufb01": "fi",
          "\ufb02": "fl", "\ufb03": "ffi", "\ufb04": "ffl"}


def _strip_subset(name):
    return name.split("+", 1)[1] if re.match(r"^[A-Z]{6}\+", name) else name


def _program_names(path):
    """BaseFont -> name inside the embedded Type 1 program, for the first page."""
    names = {}
    with open(path, "rb") as f:
        doc = PDFDocument(PDFParser(f))
        for page in PDFPage.create_pages(doc):
            fonts = resolve1(resolve1(page.resources).get("Font", {})) or {}
            for ref in fonts.values():
                font = resolve1(ref)
                base = _strip_subset(resolve1(font.get("BaseFont")).name)
                desc = resolve1(font.get("FontDescriptor"))
                stream = resolve1(desc.get("FontFile")) if desc else None
                if stream is None:
                    continue
                m = re.search(rb"/FontName\s*/([^\s/]+)", stream.get_data()[:4000])
                if m:
                    names[base] = _strip_subset(m.group(1).decode("latin-1"))
            break
    return names


class Char:
    __slots__ = ("text", "font", "x0", "x1", "y0", "y1", "baseline", "size")

    def __init__(self, c, font):
        self.text = c.get_text()
        self.font = font
        self.x0, self.y0, self.x1, self.y1 = c.bbox
        self.baseline = c.matrix[5]
        self.size = c.size

    def to_json(self):
        return {k: getattr(self, k) for k in self.__slots__}


class Line:
    def __init__(self, chars):
        chars = sorted(chars, key=lambda c: c.x0)
        self.spaces = [c for c in chars if not c.text.strip()]
        self.chars = [c for c in chars if c.text.strip()]

    @property
    def baseline(self):
        return sorted(c.baseline for c in self.chars)[len(self.chars) // 2]

    @property
    def size(self):
        return max(c.size for c in self.chars)

    def typed(self):
        """The line as a reader types it: ligatures as their letters, quotes
        and dashes as the keyboard's, a space where the typesetter left one."""
        out, prev = [], None
        blanks = [s.x0 for s in self.spaces]
        for c in self.chars:
            if prev is not None and (c.x0 - prev.x1 > 0.18 * c.size or
                                     any(prev.x0 < b < c.x0 for b in blanks)):
                out.append(" ")
            out.append("".join(_TYPED.get(ch, ch) for ch in c.text))
            prev = c
        return "".join(out).strip()

    def font(self):
        """The font most of the line's letters and digits are set in."""
        counts = {}
        for c in self.chars:
            if c.text.isalnum():
                counts[c.font] = counts.get(c.font, 0) + 1
        return max(counts, key=counts.get) if counts else None


def read_page(path):
    """(page width, page height in points, [Line]) of the PDF's first page."""
    programs = _program_names(path)
    for page in extract_pages(path, maxpages=1, laparams=LAParams()):
        x0, y0, x1, y1 = page.bbox
        chars = []

        def walk(item):
            if isinstance(item, LTChar):
                # Blank glyphs (pango sets spaces as glyphs) only space the typed text.
                base = _strip_subset(item.fontname)
                chars.append(Char(item, programs.get(base, base)))
            elif hasattr(item, "__iter__"):
                for child in item:
                    walk(child)
        walk(page)
        rows = {}
        for c in chars:
            rows.setdefault(round(c.baseline * 4) / 4, []).append(c)
        lines = [Line(cs) for _, cs in sorted(rows.items(), reverse=True)]
        lines = [l for l in lines if l.chars]
        return x1 - x0, y1 - y0, lines
    raise RuntimeError("%s has no page" % path)
