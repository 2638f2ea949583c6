"""Pages set by real typesetters: groff, pdflatex and pango-view, each writing a PDF.

Each document is one page of a few paragraphs of body text in one font and
size, 5.5 inches wide, as a manual or a book would set it (groff and LaTeX
justify and hyphenate, pango sets ragged right); all with a leading of 1.2 em.
Nothing here decides the truth: that is read back from the PDF.
"""
import os
import subprocess

import prose

TEXT_WIDTH_PT = 396  # 5.5 in


class Document:
    def __init__(self, typesetter, font, label, size, seed):
        self.typesetter = typesetter  # "groff", "pdflatex" or "pango"
        self.font = font              # the typesetter's own name for the font
        self.label = label            # what the tables call the design
        self.size = size              # body size in points
        self.seed = seed
        self.name = "%s-%s-%g" % (typesetter, label.lower().replace(" ", "_"), size)

    def paragraphs(self):
        return prose.paragraphs(self.seed, 3)


# (typesetter, its font, label). The URW fonts come through groff (its PDF
# device embeds ghostscript's URW base 35) and through LaTeX's psnfss (the
# older URW cuts); Computer Modern through LaTeX's own Type 1 fonts; the rest
# through pango and fontconfig.
FONTS = [
    ("groff", "T", "Times"),
    ("groff", "TI", "Times Italic"),
    ("groff", "H", "Helvetica"),
    ("groff", "P", "Palatino"),
    ("groff", "N", "Schoolbook"),
    ("groff", "C", "Courier"),
    ("pdflatex", "cm", "Computer Modern"),
    ("pdflatex", "bookman", "Bookman"),
    ("pdflatex", "avant", "Avant Garde"),
    ("pango", "DejaVu Serif", "DejaVu Serif"),
    ("pango", "DejaVu Sans", "DejaVu Sans"),
    ("pango", "Liberation Serif", "Liberation Serif"),
    ("pango", "Liberation Sans", "Liberation Sans"),
    ("pango", "EB Garamond 12", "EB Garamond"),
    ("pango", "Linux Libertine O", "Linux Libertine"),
    ("pango", "Open Sans", "Open Sans"),
    ("pango", "Lato", "Lato"),
    ("pango", "Noto Serif", "Noto Serif"),
]
SIZES = (9, 10, 11, 12)


def documents():
    """Every font at two of the body sizes, spread so each size is used alike."""
    docs = []
    for i, (typesetter, font, label) in enumerate(FONTS):
        for j, size in enumerate((SIZES[i % 4], SIZES[(i + 2) % 4])):
            docs.append(Document(typesetter, font, label, size, seed=1000 + 10 * i + j))
    return docs


def _groff_source(doc):
    family, italic = doc.font[0], doc.font.endswith("I")
    lines = [".nr PS %gp" % doc.size, ".nr VS %gp" % (doc.size * 1.2), ".nr LL 5.5i",
             ".nr PO 1i", ".nr HM 1i", ".fam %s" % family, ".ds CH", ""]
    for p in doc.paragraphs():
        lines += [".PP", ("\\fI%s\\fP" % p) if italic else p]
    return "\n".join(lines) + "\n"


def _latex_source(doc):
    pre = [r"\documentclass{article}"]
    if doc.font != "cm":  # psnfss fonts have T1 metrics; Computer Modern only OT1 here
        pre += [r"\usepackage[T1]{fontenc}", r"\usepackage{%s}" % doc.font]
    if doc.font == "avant":
        pre.append(r"\renewcommand{\familydefault}{\sfdefault}")
    pre += [r"\usepackage[paperwidth=8.5in,paperheight=11in,textwidth=5.5in,top=1in]{geometry}",
            r"\pagestyle{empty}", r"\begin{document}",
            r"\fontsize{%g}{%g}\selectfont" % (doc.size, doc.size * 1.2)]
    body = "\n\n".join(doc.paragraphs())
    return "\n".join(pre) + "\n" + body + "\n\\end{document}\n"


def _pango_source(doc):
    # pango's own leading is the font's ascent plus descent, which sets some
    # fonts solid (EB Garamond); give every page the 1.2 em of the others.
    return '<span line_height="%d">%s</span>\n' % (
        round(1.2 * doc.size * 1024), "\n\n".join(doc.paragraphs()))


def source(doc):
    return {"groff": _groff_source, "pdflatex": _latex_source, "pango": _pango_source}[
        doc.typesetter](doc)


def _run(cmd, cwd, stdout=None):
    r = subprocess.run(cmd, cwd=cwd, stdout=stdout or subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise RuntimeError("%s failed: %s" % (cmd[0], r.stderr.decode(errors="replace")[-500:]))


def make_pdf(doc, workdir):
    """Typesets doc into workdir/<name>.pdf unless the same source made it before."""
    src = source(doc)
    base = os.path.join(workdir, doc.name)
    pdf = base + ".pdf"
    ext = {"groff": ".ms", "pdflatex": ".tex", "pango": ".txt"}[doc.typesetter]
    try:
        with open(base + ext) as f:
            if f.read() == src and os.path.exists(pdf):
                return pdf
    except FileNotFoundError:
        pass
    with open(base + ext + ".new", "w") as f:
        f.write(src)
    if doc.typesetter == "groff":
        # -P-e embeds the fonts, so the raster shows the font the PDF names.
        with open(pdf, "wb") as out:
            _run(["groff", "-ms", "-Tpdf", "-P-e", base + ext + ".new"], workdir, stdout=out)
    elif doc.typesetter == "pdflatex":
        os.replace(base + ext + ".new", base + ".tmp.tex")
        _run(["pdflatex", "-interaction=batchmode", "-jobname", doc.name, doc.name + ".tmp.tex"],
             workdir)
        os.rename(base + ".tmp.tex", base + ext + ".new")
    else:
        _run(["pango-view", "--no-display", "--dpi=72", "--markup", "--font=%s %g" % (doc.font, doc.size),
              "--width=%d" % TEXT_WIDTH_PT, "--wrap=word", "--margin=72", "-o", pdf,
              base + ext + ".new"], workdir)
    os.replace(base + ext + ".new", base + ext)  # written last: marks the PDF complete
    return pdf
