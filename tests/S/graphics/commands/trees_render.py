#!/usr/bin/env python3
"""Trees, fits, the map and slides drawn from S, read back by ghostscript
and poppler.

Usage: trees_render.py kelb home

A dendrogram with its title, a fit with its "Row 1" and "Col 2" labels
and a slide's text are found by ghostscript's txtwrite and by pdftotext;
the map alone on a page has the ink box of its outline records with
longitude degrees 0.8 times as long as latitude degrees (the record
extents read back through usabdy_); the records usa draws for coast,
states, fifty and xlim are counted on the recording device, and fifty adds
the two squares of 1.5 degrees where they belong.  Exits 77
(skipped) when a reader is absent.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'devices'))
from plot_render import gs, run_s  # noqa: E402

PAGES = r'''
@DEVICE@
tr <- list(merge = matrix(c(-1, -3, 1, -2, -4, 2), 3), height = c(1, 2, 3), order = c(1, 2, 3, 4))
plclust(tr, main = "Dendrotitle")
plotfit(list(row = c(-1, 1), col = c(-2, 2), grand = 10, resid = matrix(c(0, 0, 0, 0), 2)), main = "Fittitle")
vu(c(".L", "Slideheading", ".BL", ".LI", "Bulletword", ".LE", ".F roman", "stroked"))
dev.off()
'''

MAP = r'''
postscript("@DIR@/map.ps", horizontal = T)
usa()
dev.off()
lo <- c(1000, 1000); hi <- -lo
for(k in 0:72) {
	z <- .C("usabdy_", x = single(44), y = single(44), n = integer(1), k = as.integer(k))
	if(z$n > 0) {
		lo <- pmin(lo, c(min(z$x[1:z$n]), min(z$y[1:z$n])))
		hi <- pmax(hi, c(max(z$x[1:z$n]), max(z$y[1:z$n])))
	}
}
cat("@extent", lo, hi, "\n")
'''

RECORDS = r'''
recorder()
cat("@all\n"); usa()
cat("@coast\n"); usa(coast = F)
cat("@states\n"); usa(states = F)
cat("@fifty\n"); usa(fifty = T)
cat("@fiftyalone\n"); usa(states = F, fifty = T)
cat("@none\n"); usa(coast = F, states = F)
cat("@east\n"); usa(xlim = c(80, 70))
cat("@end\n")
dev.off()
'''


def check_texts(kelb, home, work):
    ps = os.path.join(work, 'trees.ps')
    run_s(kelb, home, work, PAGES.replace('@DEVICE@', 'postscript("%s", horizontal = F)' % ps))
    gs(['-sDEVICE=png16m', '-r30', '-sOutputFile=' + os.path.join(work, 't%d.png')], ps)
    text = gs(['-sDEVICE=txtwrite', '-sOutputFile=-'], ps)
    pdf = os.path.join(work, 'trees.pdf')
    run_s(kelb, home, work, PAGES.replace('@DEVICE@', 'pdf.graph("%s")' % pdf))
    ptext = subprocess.run(['pdftotext', pdf, '-'], capture_output=True, text=True, check=True).stdout
    for found in (text, ptext):
        flat = re.sub(r'\s+', ' ', found)
        for wanted in ('Dendrotitle', 'Fittitle', 'Row 1', 'Col 2', 'Slideheading', 'Bulletword'):
            assert wanted in flat, (wanted, flat[:2000])
        # the stroked line is drawn, not written
        assert 'stroked' not in flat


def check_map(kelb, home, work):
    out = run_s(kelb, home, work, MAP)
    extent = [float(v) for v in out.split('@extent')[1].split()[:4]]
    lon = extent[2] - extent[0]
    lat = extent[3] - extent[1]
    box = re.search(r'%%HiResBoundingBox: ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)',
                    gs(['-sDEVICE=bbox'], os.path.join(work, 'map.ps')))
    x1, y1, x2, y2 = (float(v) for v in box.groups())
    # horizontal pages are turned on the sheet: the longer side is the map's width
    w, h = max(x2 - x1, y2 - y1), min(x2 - x1, y2 - y1)
    want = 0.8 * lon / lat
    assert abs(w / h - want) < 0.02 * want, (w / h, want)


SQUARES = r'''
postscript("@DIR@/fifty.ps", horizontal = F)
usa()
box()
usa(fifty = T)
box()
cat("usr", par("usr"), "\n")
dev.off()
'''


def check_squares(kelb, home, work):
    """usa(fifty = T) adds two squares of 1.5 degrees west of the coast,
    at (-128, 48.5) and (-127, 31): the ink the second page has beyond the
    first is those two squares."""
    from postscript_render import read_png
    out = run_s(kelb, home, work, SQUARES)
    usr = [float(v) for v in out.split('usr')[1].split()[:4]]
    gs(['-sDEVICE=png16m', '-r100', '-sOutputFile=' + os.path.join(work, 'fifty%d.png')],
       os.path.join(work, 'fifty.ps'))
    inks = []
    for k in (1, 2):
        width, height, rows = read_png(os.path.join(work, 'fifty%d.png' % k))
        inks.append({(i, j) for j, row in enumerate(rows) for i in range(width)
                     if sum(row[3 * i:3 * i + 3]) < 3 * 128})
    left, right = min(p[0] for p in inks[0]), max(p[0] for p in inks[0])
    top, bottom = min(p[1] for p in inks[0]), max(p[1] for p in inks[0])
    added = inks[1] - inks[0]
    squares = []
    while added:
        stack, members = [added.pop()], []
        while stack:
            i, j = stack.pop()
            members.append((i, j))
            for n in ((i + a, j + b) for a in (-1, 0, 1) for b in (-1, 0, 1)):
                if n in added:
                    added.remove(n)
                    stack.append(n)
        lon = [usr[0] + (p[0] - left) / (right - left) * (usr[1] - usr[0]) for p in members]
        lat = [usr[2] + (bottom - p[1]) / (bottom - top) * (usr[3] - usr[2]) for p in members]
        squares.append((min(lon), max(lon), min(lat), max(lat)))
    squares.sort(key=lambda b: -b[2])
    want = [(-128, -126.5, 48.5, 50), (-127, -125.5, 31, 32.5)]
    assert len(squares) == 2, squares
    for got, ends in zip(squares, want):
        assert all(abs(g - e) < 0.15 for g, e in zip(got, ends)), (squares, want)


def check_records(kelb, home, work):
    out = run_s(kelb, home, work, RECORDS)
    counts = {}
    parts = re.split(r'^@(\w+)$', out, flags=re.M)
    for name, body in zip(parts[1::2], parts[2::2]):
        counts[name] = len(re.findall(r'^\[rec\] lines ', body, flags=re.M))
    want = {'all': 73, 'coast': 49, 'states': 24, 'fifty': 75, 'fiftyalone': 24, 'none': 0}
    for k, v in want.items():
        assert counts[k] == v, (k, counts[k], v)
    assert 0 < counts['east'] < 73, counts['east']


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if not all(shutil.which(tool) for tool in ('gs', 'pdftotext')):
        print('ghostscript or pdftotext is not installed: skipped')
        return 77
    kelb, home = sys.argv[1:]
    work = tempfile.mkdtemp()
    try:
        check_texts(kelb, home, work)
        check_map(kelb, home, work)
        check_records(kelb, home, work)
        check_squares(kelb, home, work)
    finally:
        shutil.rmtree(work)
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
