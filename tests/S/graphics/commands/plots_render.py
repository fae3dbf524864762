#!/usr/bin/env python3
"""Matrix and time-series plots, pairs, persp, symbols, stars, images and
contours drawn from S into PostScript and PDF, rendered by ghostscript and
read back by txtwrite and pdftotext.

Usage: plots_render.py kelb home

Each picture is drawn on both devices; the texts users look for (titles,
running heads with their page numbers, contour labels) are found in both.
A circle of one inch radius measures 144 points both ways also on a plot
region that is not square; image cells below the limits or missing stay
unpainted.  Exits 77 (skipped) when a reader is absent.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from plot_render import gs, run_s, words_of  # noqa: E402

PICTURES = r'''
m <- matrix(c(1:10, (1:10)^1.5, sqrt(1:10)), 10, 3)
draw <- function(k, m) {
	if(k == 1) matplot(1:10, m, main = "MatTitle")
	if(k == 2) tsplot(rts(c(3, 5, 2, 7, 4, 6), start = 1990),
		rts(sin(1:32) * 5, start = 1992, frequency = 4), main = "TsTitle")
	if(k == 3) pairs(matrix(m, 10, 3, dimnames = list(NULL, c("Alpha", "Beta", "Gamma"))))
	if(k == 4) {
		g <- seq(-1, 1, length = 21)
		persp(outer(g, g, function(a, b) a^2 + b^2))
	}
	if(k == 5) stars(matrix(sin(1:50), 10, 5), nrow = 2, ncol = 2, head = "StarHead")
	if(k == 6) stars(matrix(sin(1:15), 3, 5), head = "OnePage")
	if(k == 11) faces(matrix(sin(1:50), 10, 5), nrow = 2, ncol = 2, head = "FaceHead")
	if(k == 7) contour(outer(seq(0.3, 9.7, length = 5), rep(1, 4)), nint = 5)
	if(k == 8) {
		z <- outer(1:20, 1:20, function(i, j) (i - 10)^2 + (j - 10)^2)
		contour(z, v = c(12.5, 37.5))
	}
	if(k == 9) contour(outer(1:20, 1:20, "+"), labex = 0, main = "NoLabels")
	if(k == 10) contour(list(x = 1:5, y = 1:4, z = outer(1:5, 1:4, "+")), v = c(4.5, 6.5))
	invisible()
}
for(k in 1:11) {
	postscript(paste("@DIR@/p", k, ".ps", sep = ""), horizontal = F)
	draw(k, m)
	dev.off()
	pdf.graph(paste("@DIR@/p", k, ".pdf", sep = ""))
	draw(k, m)
	dev.off()
}
zz <- outer(1:5, 1:4, "+")
postscript("@DIR@/struct.ps", horizontal = F)
contour(list(x = 1:5, y = 1:4, z = zz), v = c(4.5, 6.5))
dev.off()
postscript("@DIR@/vectors.ps", horizontal = F)
contour(1:5, 1:4, zz, v = c(4.5, 6.5))
dev.off()
postscript("@DIR@/circle.ps", horizontal = F)
par(pin = c(5, 3))
symbols(0, 0, circles = 1, inches = 1, axes = F)
dev.off()
postscript("@DIR@/cells.ps", horizontal = F)
par(xaxs = "i", yaxs = "i")
image(1:2, 1:2, matrix(c(5, NA, 0, 5), 2), zlim = c(1, 5), axes = F)
dev.off()
postscript("@DIR@/clip.ps", horizontal = F)
par(xaxs = "i", yaxs = "i")
plot(c(0, 2), c(0, 1), type = "n", axes = F)
image(c(1.5, 2.5, 3.5), 0.5, matrix(1:3, 3), add = T)
dev.off()
'''


def texts(work, k):
    ps = gs(['-sDEVICE=txtwrite', '-sOutputFile=-'], os.path.join(work, 'p%d.ps' % k))
    pdf = subprocess.run(['pdftotext', os.path.join(work, 'p%d.pdf' % k), '-'], capture_output=True,
                         text=True, check=True).stdout
    return ps, pdf


def pages(path):
    return len(re.findall(r'%%BoundingBox: .*', gs(['-sDEVICE=bbox'], path)))


def check_pictures(work):
    for k, wanted in [(1, {'MatTitle', '10'}), (2, {'TsTitle', '1990'}),
                      (3, {'Alpha', 'Beta', 'Gamma'}), (7, {'2', '4', '6', '8'}),
                      (8, {'12.5', '37.5'}), (10, {'4.5', '6.5'})]:
        for text in texts(work, k):
            assert wanted <= words_of(text), (k, wanted - words_of(text))
    # the time axis is one: 1990 stands once; pairs and persp fill one page
    assert texts(work, 2)[0].count('1990') == 1
    for k in (1, 2, 3, 4):
        assert pages(os.path.join(work, 'p%d.ps' % k)) == 1, k
    assert pages(os.path.join(work, 'p4.ps')) == 1
    # ten stars four to a page: three pages, the heads numbered
    assert pages(os.path.join(work, 'p5.ps')) == 3
    for text in texts(work, 5):
        heads = re.findall(r'StarHead\s*\S\s*Page\s*(\d)', text)
        assert heads == ['1', '2', '3'], heads
    assert pages(os.path.join(work, 'p11.ps')) == 3
    for text in texts(work, 11):
        heads = re.findall(r'FaceHead\s*\S\s*Page\s*(\d)', text)
        assert heads == ['1', '2', '3'], heads
    for text in texts(work, 6):
        assert 'OnePage' in text and 'Page' not in text.replace('OnePage', ''), text
    # labex 0: the title alone, no level written
    for text in texts(work, 9):
        assert words_of(text) - {'NoLabels'} <= set(str(v) for v in range(0, 45, 5)) | {'0'}, text
        assert not re.search(r'\b(6|14|22|26|34)\b', text.replace('NoLabels', ''))


def check_structure(work):
    # An x-y-z structure draws what the three vectors draw, move for move.
    def moves(name):
        with open(os.path.join(work, name), encoding='latin-1') as fh:
            return re.findall(r'^-?\d+ -?\d+ [ML]$', fh.read(), re.M)
    assert moves('struct.ps') and moves('struct.ps') == moves('vectors.ps')


def check_circle(work):
    box = re.search(r'%%HiResBoundingBox: ([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+)',
                    gs(['-sDEVICE=bbox'], os.path.join(work, 'circle.ps')))
    x0, y0, x1, y1 = map(float, box.groups())
    # 2 inches and the width of the line
    assert abs((x1 - x0) - 144) < 2 and abs((y1 - y0) - 144) < 2, (x1 - x0, y1 - y0)


def check_cells(work):
    # A 2 x 2 image filling the plot region: the cells below zlim (0) and
    # missing stay white, the two cells of 5 are painted.
    path = os.path.join(work, 'cells.ps')
    gs(['-sDEVICE=png16m', '-r20', '-sOutputFile=' + path + '.png'], path)
    from postscript_render import read_png
    width, height, rows = read_png(path + '.png')
    painted = [(i, j) for j in range(height) for i in range(width) if sum(rows[j][3 * i:3 * i + 3]) < 3 * 250]
    left, right = min(p[0] for p in painted), max(p[0] for p in painted)
    top, bottom = min(p[1] for p in painted), max(p[1] for p in painted)
    mx, my = (left + right) // 2, (top + bottom) // 2
    def shade(i, j):
        return sum(rows[j][3 * i:3 * i + 3])
    q = (right - left) // 4, (bottom - top) // 4
    lower_left, lower_right = shade(mx - q[0], my + q[1]), shade(mx + q[0], my + q[1])
    upper_left, upper_right = shade(mx - q[0], my - q[1]), shade(mx + q[0], my - q[1])
    # z[1,1] = 5 lower left, z[2,1] = NA lower right, z[1,2] = 0 upper left, z[2,2] = 5 upper right
    assert lower_left < 3 * 250 and upper_right < 3 * 250, (lower_left, upper_right)
    assert lower_right >= 3 * 250 and upper_left >= 3 * 250, (lower_right, upper_left)
    assert right - left > 2 * (bottom - top) // 3


def check_clip(work):
    # Cells 1..3 centred at 1.5, 2.5, 3.5 over usr 0..2: only the first
    # cell (1..2) is painted, in the right half of the plot region.
    path = os.path.join(work, 'clip.ps')
    gs(['-sDEVICE=png16m', '-r20', '-sOutputFile=' + path + '.png'], path)
    from postscript_render import read_png
    width, height, rows = read_png(path + '.png')
    painted = [(i, j) for j in range(height) for i in range(width) if sum(rows[j][3 * i:3 * i + 3]) < 3 * 250]
    left, right = min(p[0] for p in painted), max(p[0] for p in painted)
    my = (min(p[1] for p in painted) + max(p[1] for p in painted)) // 2
    def shade(f):
        i = int(left + f * (right - left))
        return sum(rows[my][3 * i:3 * i + 3])
    assert shade(0.25) >= 3 * 250 and shade(0.75) < 3 * 250, (shade(0.25), shade(0.75))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if not all(shutil.which(tool) for tool in ('gs', 'pdftotext')):
        print('ghostscript or pdftotext is not installed: skipped')
        return 77
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'devices'))
    kelb, home = sys.argv[1:]
    work = tempfile.mkdtemp()
    try:
        run_s(kelb, home, work, PICTURES)
        check_pictures(work)
        check_structure(work)
        check_circle(work)
        check_cells(work)
        check_clip(work)
    finally:
        shutil.rmtree(work)
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
