#!/usr/bin/env python3
"""The charts of the graphics library drawn from S through .Fortran onto
the PostScript and PDF devices, read back by ghostscript, qpdf and poppler.

Usage: chart_render.py kelb home

Ten charts, one page each: bars, a histogram with its counts, a notched
box, an exploded pie, star plots, a triangle plot with its four titles,
a quantile plot, the map, contours of a cone with their level labels and
a perspective bowl.  On the PostScript file ghostscript finds ten pages
(bbox), renders every one with something drawn (png16m), and txtwrite
finds each page's texts; on the rendered bar page the bars of 2, 3 and 1
stand on one base line in those proportions.  The PDF passes qpdf without
warnings; pdftotext -bbox finds the same texts page by page, the class
counts of the histogram centred over equal classes left to right, and the
map page holds its 75 polylines.  Exits 77 (skipped) when a reader is
absent.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'devices'))
from postscript_render import read_png  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'commands'))
from plot_render import dark, gs  # noqa: E402

CHARTS = r'''
s <- function(x) as.single(x)
frame <- function(x = 0:1, y = 0:1) plot(x, y, type = "n", axes = F, xlab = "", ylab = "")
charts <- function()
{
	frame(); invisible(.Fortran("brpltz", s(c(2, 3, 1)), 3))
	frame(); invisible(.Fortran("hhistz", s(c(0, 1, 1, 2, 2, 2, 3, 3, 4, 5, 5, 6)), 12, F, T, -5, s(0)))
	frame(c(0, 100), c(0, 25))
	invisible(.Fortran("nbxnz", s(c(20, 16, 14, 12, 10, 8, 4)), s(50), s(10), s(c(-1, -1)), T, F, s(2), s(4),
		s(1), F, s(-1), s(45), s(-1), T, s(2), s(2), s(1), s(5), s(0)))
	frame(); invisible(.Fortran("piez", s(c(1, 1, 2)), 3, c(0, 0, 0), s(0.8), s(0.3), s(1.5), c(F, T, F),
		s(c(0, 45, 0)), s(c(0, -1, -1)), s(c(2, 3, 4)), F))
	frame(); invisible(.Fortran("stars", s(c(1, 2, 3, 4, 2, 3, 4, 1)), 2, 4, T, F, 1, "l", 0, 1, 0, 2, T, 0, 0))
	frame(); invisible(.Fortran("bplotz", s(c(1, 2, 3)), s(c(2, 3, 1)), s(c(3, 1, 2)), 3,
		"Alpha", "Beta", "Gamma", "Delta"))
	frame(); invisible(.Fortran("eepltz", s(c(3, 1, 2)), 3, s(c(60, 10, 50, 20, 40, 30)), 6))
	frame(c(-125, -66), c(24, 50)); invisible(.Fortran("pltusa"))
	u <- seq(-1, 1, length = 11)
	frame(c(-1, 1), c(-1, 1))
	invisible(.Fortran("cont2z", s(u), 11, s(u), 11, s(sqrt(outer(u^2, u^2, "+"))), 11, s(c(0.25, 0.5, 0.75)), 3,
		s(1)))
	v <- seq(-1, 1, length = 9)
	frame(); invisible(.Fortran("persp", s(outer(v^2, v^2, "+")), s(1), s(1), s(-4), s(0.5), s(2), 9, 9, 300, 200))
}
postscript("@DIR@/charts.ps", horizontal = F)
charts()
dev.off()
pdf.graph("@DIR@/charts.pdf")
charts()
dev.off()
'''

PAGES = 10
# Texts each page must show (1-based page numbers); the counts in class order.
TEXTS = {
    2: ['0', '1', '2', '3', '2', '1', '2', '1'],
    6: ['Alpha', 'Beta', 'Gamma', 'Delta'],
    9: ['.25', '.5', '.75'],
}
COUNTS_PAGE, MAP_PAGE = 2, 8


def run_s(kelb, home, work):
    script = os.path.join(work, 'charts.S')
    open(script, 'w').write(CHARTS.replace('@DIR@', work))
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=work)
    if run.returncode != 0 or run.stderr.strip() or 'Problem' in run.stdout:
        sys.exit('the S program failed: %s%s' % (run.stdout, run.stderr))


def has_words(found, wanted, where):
    """The wanted words appear in found in this order (others between)."""
    it = iter(found)
    assert all(any(w == f for f in it) for w in wanted), (where, wanted, found)


def check_postscript(work):
    ps = os.path.join(work, 'charts.ps')
    boxes = re.findall(r'%%BoundingBox: .*', gs(['-sDEVICE=bbox'], ps))
    assert len(boxes) == PAGES, boxes
    out = os.path.join(work, 'page%02d.png')
    gs(['-sDEVICE=png16m', '-r18', '-sOutputFile=' + out], ps)
    for page in range(1, PAGES + 1):
        _, _, rows = read_png(out % page)
        assert any(dark(r[i:i + 3]) for r in rows for i in range(0, len(r), 3)), 'page %d is blank' % page
    for page, wanted in TEXTS.items():
        text = gs(['-sDEVICE=txtwrite', '-dFirstPage=%d' % page, '-dLastPage=%d' % page, '-sOutputFile=-'], ps)
        words = re.findall(r'[A-Za-z0-9.]+', text)
        if page == COUNTS_PAGE:  # the counts in class order
            has_words(words, wanted, 'page %d' % page)
        else:  # titles at the corners, labels on their circles: any order
            assert set(wanted) <= set(words), (page, words)
    check_bars(work, ps)


def check_bars(work, ps):
    """Bars of 2, 3 and 1: the plateaus of the columns' top dark pixels,
    left to right, measured from their common base line."""
    png = os.path.join(work, 'bars.png')
    gs(['-sDEVICE=png16m', '-r72', '-dFirstPage=1', '-dLastPage=1', '-sOutputFile=' + png], ps)
    width, height, rows = read_png(png)
    tops, bottoms = [], []
    for i in range(width):
        ys = [j for j in range(height) if dark(rows[j][3 * i:3 * i + 3])]
        tops.append(ys[0] if ys else None)
        bottoms.append(ys[-1] if ys else None)
    runs, start = [], 0
    for i in range(1, width + 1):
        if i == width or tops[i] != tops[start]:
            if tops[start] is not None and i - start > 20:
                runs.append((tops[start], max(bottoms[start:i])))
            start = i
    # The gaps between bars are plateaus too, on the base line itself.
    runs = [r for r in runs if r[0] < r[1] - 2]
    assert len(runs) == 3, runs
    base = runs[0][1]
    assert all(abs(b - base) <= 1 for _, b in runs), runs
    heights = [base - t for t, _ in runs]
    for h, want in zip(heights, (2, 3, 1)):
        assert abs(h / heights[2] - want) < 0.03, heights


def pdf_words(pdf):
    """Per page, the words and their centres from pdftotext -bbox."""
    html = subprocess.run(['pdftotext', '-bbox', pdf, '-'], capture_output=True, text=True, check=True).stdout
    pages = []
    for body in re.findall(r'<page[^>]*>(.*?)</page>', html, re.S):
        words = []
        for x0, y0, x1, y1, w in re.findall(
                r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', body):
            words.append((w, (float(x0) + float(x1)) / 2, (float(y0) + float(y1)) / 2))
        pages.append(words)
    return pages


def check_pdf(work):
    pdf = os.path.join(work, 'charts.pdf')
    check = subprocess.run(['qpdf', '--check', pdf], capture_output=True, text=True)
    assert check.returncode == 0 and 'WARNING' not in check.stdout + check.stderr, check.stdout + check.stderr
    pages = pdf_words(pdf)
    assert len(pages) == PAGES, len(pages)
    for page, wanted in TEXTS.items():
        found = [w for w, _, _ in pages[page - 1]]
        assert set(wanted) <= set(found), (page, found)
    # The counts are the words above the class axis, read left to right.
    counts = sorted((x, w) for w, x, y in pages[COUNTS_PAGE - 1] if re.fullmatch(r'\d', w) and
                    y < max(yy for _, _, yy in pages[COUNTS_PAGE - 1]) - 30)
    counts = [c for c in counts if c[1] in '0123456789']
    labels = [w for _, w in counts]
    assert labels == TEXTS[COUNTS_PAGE], labels
    steps = [b[0] - a[0] for a, b in zip(counts, counts[1:])]
    assert max(steps) - min(steps) < 1.5, steps
    # The map page: one path per polyline (none is longer than a path holds).
    data = open(pdf, 'rb').read().decode('latin-1')
    contents = re.findall(r'stream\r?\n(.*?)endstream', data, re.S)
    assert len(contents) == PAGES, len(contents)
    moves = re.findall(r'^ ?-?[\d.]+ -?[\d.]+ m$', contents[MAP_PAGE - 1], re.M)
    assert len(moves) == 75, len(moves)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if not all(shutil.which(tool) for tool in ('gs', 'qpdf', 'pdftotext')):
        print('ghostscript, qpdf or pdftotext is not installed: skipped')
        return 77
    kelb, home = sys.argv[1:]
    work = tempfile.mkdtemp()
    try:
        run_s(kelb, home, work)
        check_postscript(work)
        check_pdf(work)
    finally:
        shutil.rmtree(work)
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
