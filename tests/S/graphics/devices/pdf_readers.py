#!/usr/bin/env python3
"""PDF documents written by pdf.graph, read back by independent readers:
qpdf checks the structure (cross-reference offsets, stream lengths),
pdfinfo the pages and their size, pdffonts the fonts a fresh session used,
pdftotext -bbox where the text landed, pdftoppm the colours painted (the
plot region found from a red square over the user coordinates 0..1, the
image cells sampled at their centres).  The same drawing kept in memory must
be the file's bytes but for the date and the identifier; a command takes the
document on its standard input.  Skips (77) when a reader is missing.
Usage: pdf_readers.py kelb home"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
kelb, home = sys.argv[1], sys.argv[2]
for tool in ("qpdf", "pdfinfo", "pdffonts", "pdftotext", "pdftoppm"):
    if not shutil.which(tool):
        print("pdf_readers: %s is not installed, skipping" % tool)
        sys.exit(SKIP)

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


# The drawing, written twice: to a file and into memory.  setw sets one
# word of the parameter block (0-based): 9 col, 13 srt, 78 font.
DRAWING = rb"""
setw <- function(k, v) invisible(.Fortran("amstfz", as.integer(k + 1), as.single(v)))
draw <- function() {
	setw(9, 2)
	.Polygon(c(0, 1, 1, 0), c(0, 0, 1, 1))
	setw(9, 1)
	.Lines(c(0, 1), c(0.5, 0.5))
	.Text(0.5, 0.5, "Centred", 0.5)
	setw(78, 3)
	.Text(0.25, 0.75, "Left", 0)
	setw(78, 1)
	.Marks(c(0.2, 0.4, 0.6), c(0.2, 0.2, 0.2), 1)
	.Eject()
	.Text(0.5, 0.5, "a(b)c\\d \xe9t\xe9", 0.5)
	.Eject()
	setw(9, 1)
	.Image(c(0, 0.25, 0.5), c(0, 0.25, 0.5), c(1, 2, 3, 4), as.double(1), as.double(4), -1.5)
	.Image(c(0.5, 0.6, 1), c(0.5, 0.75, 1), c(1, 2, 3, 4), as.double(1), as.double(4), -1.5)
	invisible()
}
PDF_TARGET
draw()
dev.off()
""".replace(b"\\xe9", b"\xe9")
# The file, the same drawing in memory (each the first document of a fresh
# session) and a command's input.
SESSIONS = [
    DRAWING.replace(b"PDF_TARGET", b'pdf.graph("@/draw.pdf", image.colors = c(2, 3, 4, 5))'),
    DRAWING.replace(b"PDF_TARGET", b'pdf.graph(object = "doc", image.colors = c(2, 3, 4, 5))') + b"""
cat(doc, file = "@/memory.pdf")
pdf.graph(command = "cat > @/piped.pdf")
.Lines(c(0, 1), c(0, 1))
dev.off()
""",
]


env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1")
with tempfile.TemporaryDirectory() as work:
    for k, script in enumerate(SESSIONS):
        with open(os.path.join(work, "draw.S"), "wb") as f:
            # The session works in its own folder: the files are named in full.
            f.write(script.replace(b"@/", work.encode() + b"/"))
        run = subprocess.run([kelb, "/BATCH", "draw.S"], cwd=work, env=env, capture_output=True, timeout=120)
        out = run.stdout.decode("latin-1") + run.stderr.decode("latin-1")
        check("Problem" not in out and "Warning" not in out, "drawing session %d reported: %s" % (k + 1, out))
    path = os.path.join(work, "draw.pdf")
    if not os.path.exists(path):
        sys.exit("pdf_readers: no draw.pdf written:\n" + out)

    def tool(*args):
        r = subprocess.run(list(args), cwd=work, capture_output=True, timeout=60)
        return r.returncode, r.stdout.decode("latin-1"), r.stderr.decode("latin-1")

    for name in ("draw.pdf", "memory.pdf", "piped.pdf"):
        code, so, se = tool("qpdf", "--check", name)
        check(code == 0 and "WARNING" not in (so + se).upper(), "qpdf --check %s: %s%s" % (name, so, se))

    code, so, _ = tool("pdfinfo", "draw.pdf")
    check(re.search(r"^Pages:\s+3$", so, re.M) is not None, "pdfinfo pages: " + so)
    check(re.search(r"^Page size:\s+612 x 792 pts", so, re.M) is not None, "pdfinfo size: " + so)
    check(re.search(r"^PDF version:\s+1\.2$", so, re.M) is not None, "pdfinfo version: " + so)
    m = re.search(r"^CreationDate:\s+(.*)$", so, re.M)
    check(m is not None and re.search(r"20\d\d", m.group(1)) is not None, "pdfinfo date: " + so)

    # Fonts of a fresh session: the default font, the one text font chosen
    # and the marks' ZapfDingbats; nothing else.
    code, so, _ = tool("pdffonts", "draw.pdf")
    fonts = sorted(line.split()[0] for line in so.splitlines()[2:] if line.strip())
    check(fonts == ["Helvetica", "Times-Roman", "ZapfDingbats"], "pdffonts: %s" % fonts)

    # The plot region: the red square over user 0..1 on page 1 at 72 dpi.
    def page_pixels(page):
        code, _, se = tool("pdftoppm", "-r", "72", "-f", str(page), "-l", str(page), "draw.pdf", "page")
        files = sorted(f for f in os.listdir(work) if f.startswith("page") and f.endswith(".ppm"))
        data = open(os.path.join(work, files[-1]), "rb").read()
        for f in files:
            os.remove(os.path.join(work, f))
        parts = data.split(b"\n", 3)  # P6, size, maxval, pixels
        width, height = map(int, parts[1].split())
        return width, height, parts[3]

    w1, h1, px = page_pixels(1)
    check((w1, h1) == (612, 792), "page raster %dx%d" % (w1, h1))

    def rgb(px, width, x, y):  # y from the top
        k = 3 * (int(y) * width + int(x))
        return tuple(px[k:k + 3])

    reds = [(i % w1, i // w1) for i in range(w1 * h1) if px[3 * i] > 200 and px[3 * i + 1] < 60 and px[3 * i + 2] < 60]
    check(len(reds) > 1000, "no red square on page 1")
    left, right = min(p[0] for p in reds), max(p[0] for p in reds) + 1
    top, bottom = min(p[1] for p in reds), max(p[1] for p in reds) + 1

    def user_to_page(u, v):  # page coordinates from the top, in points
        return left + u * (right - left), bottom - v * (bottom - top)

    # Text positions (pdftotext: points from the top of the page).
    code, so, _ = tool("pdftotext", "-bbox", "draw.pdf", "-")
    pages = so.split("<page ")[1:]
    words = []
    for k, page in enumerate(pages):
        for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', page):
            words.append((k + 1, m.group(5)) + tuple(float(m.group(i)) for i in range(1, 5)))

    def word(page, text):
        for w in words:
            if w[0] == page and w[1] == text:
                return w
        failures.append("pdftotext: no word %r on page %d (%s)" % (text, page, words))
        return None

    cw = word(1, "Centred")
    if cw:
        cx, cy = user_to_page(0.5, 0.5)
        check(abs((cw[2] + cw[4]) / 2 - cx) < 1.5, "Centred: x %g-%g about %g" % (cw[2], cw[4], cx))
        check(cw[3] < cy < cw[5], "Centred: y %g-%g around %g" % (cw[3], cw[5], cy))
    lw = word(1, "Left")
    if lw:
        lx, ly = user_to_page(0.25, 0.75)
        check(abs(lw[2] - lx) < 1.5, "Left: starts at %g, not %g" % (lw[2], lx))
        check(lw[3] < ly < lw[5], "Left: y %g-%g around %g" % (lw[3], lw[5], ly))
    word(2, "a(b)c\\d")
    word(2, "\u00e9t\u00e9".encode("utf-8").decode("latin-1"))

    # Images on page 3: the inline one over 0..0.5, the rectangles over
    # 0.5..1 (uneven x breaks); cells 1-4 are red, green, blue, yellow.
    w3, h3, px3 = page_pixels(3)
    colours = {1: (255, 0, 0), 2: (0, 255, 0), 3: (0, 0, 255), 4: (255, 255, 0)}
    cells = [  # (u, v) of a cell centre, its value
        (0.125, 0.125, 1), (0.375, 0.125, 2), (0.125, 0.375, 3), (0.375, 0.375, 4),
        (0.55, 0.625, 1), (0.8, 0.625, 2), (0.55, 0.875, 3), (0.8, 0.875, 4),
    ]
    for u, v, z in cells:
        x, y = user_to_page(u, v)
        got = rgb(px3, w3, x, y)
        check(all(abs(a - b) < 8 for a, b in zip(got, colours[z])),
              "image cell at (%g, %g): %s, not %s" % (u, v, got, colours[z]))

    # Memory and file: the same bytes but for the date and the identifier.
    a = open(path, "rb").read()
    b = open(os.path.join(work, "memory.pdf"), "rb").read()
    def blank(doc):
        doc = re.sub(rb"/CreationDate \(D:[^)]*\)", b"/CreationDate ()", doc)
        return re.sub(rb"/ID \[<[0-9a-f]+><[0-9a-f]+>\]", b"/ID []", doc)
    check(len(a) == len(b) and blank(a) == blank(b), "memory output differs from the file")
    ids = [re.search(rb"/ID \[<([0-9a-f]+)>", d).group(1) for d in (a, b)]
    check(ids[0] != ids[1], "two documents share the identifier %s" % ids[0])
    check(re.search(rb"/CreationDate \(D:\d{14}[+-]\d\d'\d\d'\)", a) is not None, "date syntax")

    # A page copied from one PDF device onto another through its display
    # list draws the same words in the same places.
    # (The display list holds what the primitives drew since the last new page.)
    copy = (b'setw <- function(k, v) invisible(.Fortran("amstfz", as.integer(k + 1), as.single(v)))\n'
            b'text <- function(x, y, s, adj) invisible(.Fortran("ztextz", as.single(x), as.single(y), s, '
            b'nchar(s), as.single(adj)))\n'
            b'pdf.graph("@/first.pdf")\ninvisible(.Fortran("zejecz"))\n'
            b'invisible(.Fortran("zlinsz", as.single(c(0, 1)), as.single(c(0, 1)), 2))\n'
            b'text(0.3, 0.6, "copied words", 0)\nsetw(78, 11)\ntext(0.5, 0.2, "bold", 0.5)\n'
            b'pdf.graph("@/second.pdf")\ndev.copy(2)\ngraphics.off()\n')
    with open(os.path.join(work, "copy.S"), "wb") as f:
        f.write(copy.replace(b"@/", work.encode() + b"/"))
    run = subprocess.run([kelb, "/BATCH", "copy.S"], cwd=work, env=env, capture_output=True, timeout=120)
    out = run.stdout.decode("latin-1") + run.stderr.decode("latin-1")
    check("Problem" not in out, "dev.copy session: " + out)
    boxes = [tool("pdftotext", "-bbox", name, "-")[1] for name in ("first.pdf", "second.pdf")]
    found = [re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>', b) for b in boxes]
    check(len(found[0]) == 3 and found[0] == found[1], "dev.copy words: %s against %s" % tuple(found))
    code, so, _ = tool("pdffonts", "second.pdf")
    check("Times-Bold" in so, "dev.copy fonts: " + so)

    # A command that stops reading: warnings (at most one a page and one at
    # the close), never the end of the session.
    broken = (b'pdf.graph(command = "exit 0")\n'
              b'for(i in 1:40) .Lines(seq(0, 1, length = 2000), seq(0, 1, length = 2000))\n'
              b'.Eject()\n.Lines(c(0, 1), c(0, 1))\ndev.off()\nprint("still here")\n')
    with open(os.path.join(work, "broken.S"), "wb") as f:
        f.write(broken)
    run = subprocess.run([kelb, "/BATCH", "broken.S"], cwd=work, env=env, capture_output=True, timeout=120)
    out = run.stdout.decode("latin-1") + run.stderr.decode("latin-1")
    check(run.returncode == 0 and '"still here"' in out, "broken command ended the session: " + out)
    warned = out.count("Cannot send PDF output to this command") + out.count("Could not send all PDF output")
    check(1 <= warned <= 3, "broken command: %d warnings\n%s" % (warned, out))

if failures:
    for f in failures:
        print("pdf_readers:", f)
    sys.exit(1)
print("pdf_readers: all checks passed")
