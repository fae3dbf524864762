#!/usr/bin/env python3
"""Whole plots drawn from S through the plotting functions, read back by
ghostscript, qpdf and poppler.

Usage: plot_render.py kelb home

A plot with titles and tick labels through postscript() and pdf.graph():
ghostscript renders it (bbox, png16m) and txtwrite finds the texts, qpdf
checks the PDF without warnings and pdftotext finds the same texts.  On
the rendered page a cross drawn at user coordinates lands at their
fractions of the frame box() draws, on linear and logarithmic axes, and a
line towards x = 1e30 runs from its start to the frame's edge on both
devices, with no coordinate in the file beyond the page.  Five
plots in a 2 x 2 layout give two pages, and every plot type renders.
Exits 77 (skipped) when a reader is absent.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'devices'))
from postscript_render import read_png  # noqa: E402

TITLES = r'''
postscript("@DIR@/titles.ps", horizontal = F)
plot(1:10, main = "Tmain", sub = "Ssub", xlab = "Xlab", ylab = "Ylab")
dev.off()
pdf.graph("@DIR@/titles.pdf")
plot(1:10, main = "Tmain", sub = "Ssub", xlab = "Xlab", ylab = "Ylab")
dev.off()
'''

# Each page: the frame alone, then a cross of two short segments centred on
# (X, Y); the S program prints the user limits the fractions are taken in.
CROSS = r'''
postscript("@DIR@/cross.ps", horizontal = F)
plot(0:1, 0:1, type = "n", axes = F, xlab = "", ylab = "")
box()
par(usr = c(0, 1, 0, 1))
segments(c(0.2, 0.25), c(0.75, 0.7), c(0.3, 0.25), c(0.75, 0.8))
cat("usr", par("usr"), "\n")
plot(c(1, 1000), c(1, 1000), type = "n", axes = F, log = "xy", xlab = "", ylab = "")
box()
segments(c(7, 10), c(100, 70), c(14, 10), c(100, 140))
cat("usr", par("usr"), "\n")
dev.off()
'''

# A level line from the middle of the frame towards x = 1e30, on both
# devices: it must run from the middle to the frame's right edge.
FAR = r'''
for(file in c("@DIR@/far.ps", "@DIR@/far.pdf")) {
	if(file == "@DIR@/far.ps") postscript(file, horizontal = F) else pdf.graph(file)
	plot(0:1, 0:1, type = "n", axes = F, xlab = "", ylab = "")
	box()
	par(usr = c(0, 1, 0, 1))
	lines(c(0.5, 1e30), c(0.5, 0.5))
	dev.off()
}
'''

PAGES = r'''
postscript("@DIR@/pages.ps", horizontal = F)
par(mfrow = c(2, 2))
for(i in 1:5) plot(1:i + 1, main = paste("plot", i))
dev.off()
postscript("@DIR@/types.ps", horizontal = F)
par(mfrow = c(2, 4))
y <- c(3, 1, NA, 4, 1, 5, 9, 2, 6)
for(k in c("p", "l", "b", "o", "h", "s", "S", "n")) plot(y, type = k, main = k)
dev.off()
'''


def run_s(kelb, home, work, program):
    script = os.path.join(work, 'draw.S')
    open(script, 'w').write(program.replace('@DIR@', work))
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=work)
    if run.returncode != 0 or run.stderr.strip() or 'Problem' in run.stdout:
        sys.exit('the S program failed: %s%s' % (run.stdout, run.stderr))
    return run.stdout


def gs(args, path):
    run = subprocess.run(['gs', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-q'] + args + [path],
                         capture_output=True, text=True)
    text = run.stdout + run.stderr
    if run.returncode != 0 or re.search(r'Error|error:', text):
        sys.exit('ghostscript failed (%s): %s' % (' '.join(args), text[-2000:]))
    return text


def words_of(text):
    return set(re.findall(r'[A-Za-z0-9.]+', text))


def check_titles(work):
    ps = os.path.join(work, 'titles.ps')
    pages = re.findall(r'%%BoundingBox: .*', gs(['-sDEVICE=bbox'], ps))
    assert len(pages) == 1, pages
    gs(['-sDEVICE=png16m', '-r30', '-sOutputFile=' + os.path.join(work, 't.png')], ps)
    wanted = {'Tmain', 'Ssub', 'Xlab', 'Ylab', '2', '4', '6', '8', '10'}
    found = words_of(gs(['-sDEVICE=txtwrite', '-sOutputFile=-'], ps))
    assert wanted <= found, wanted - found
    pdf = os.path.join(work, 'titles.pdf')
    check = subprocess.run(['qpdf', '--check', pdf], capture_output=True, text=True)
    assert check.returncode == 0 and 'WARNING' not in check.stdout + check.stderr, check.stdout + check.stderr
    text = subprocess.run(['pdftotext', pdf, '-'], capture_output=True, text=True, check=True).stdout
    assert wanted <= words_of(text), wanted - words_of(text)


def dark(rgb):
    return sum(rgb) < 3 * 128


def check_crosses(work, limits):
    ps = os.path.join(work, 'cross.ps')
    out = os.path.join(work, 'cross%d.png')
    gs(['-sDEVICE=png16m', '-r100', '-sOutputFile=' + out], ps)
    points = [(0.25, 0.75), (10.0, 100.0)]
    logs = [False, True]
    for page, ((x, y), log, usr) in enumerate(zip(points, logs, limits), 1):
        width, height, rows = read_png(out % page)
        pixels = [(i, j) for j in range(height) for i in range(width)
                  if dark(rows[j][3 * i:3 * i + 3])]
        # The frame: the extreme dark columns and rows; the cross lies inside.
        left, right = min(p[0] for p in pixels), max(p[0] for p in pixels)
        top, bottom = min(p[1] for p in pixels), max(p[1] for p in pixels)
        inside = [p for p in pixels if left + 4 < p[0] < right - 4 and top + 4 < p[1] < bottom - 4]
        assert inside, 'no cross drawn on page %d' % page
        cx = sum(p[0] for p in inside) / len(inside)
        cy = sum(p[1] for p in inside) / len(inside)
        fx, fy = (cx - left) / (right - left), (bottom - cy) / (bottom - top)
        if log:
            import math
            x, y = math.log10(x), math.log10(y)
        ex = (x - usr[0]) / (usr[1] - usr[0])
        ey = (y - usr[2]) / (usr[3] - usr[2])
        assert abs(fx - ex) < 0.01 and abs(fy - ey) < 0.01, (page, fx, fy, ex, ey)


def check_far_line(work):
    ps, pdf = os.path.join(work, 'far.ps'), os.path.join(work, 'far.pdf')
    numbers = [abs(float(v)) for v in re.findall(rb'-?\d+(?:\.\d+)?', open(ps, 'rb').read().split(b'%%Page: 1')[1])]
    assert max(numbers) < 1e7, 'a coordinate beyond the page: %g' % max(numbers)
    gs(['-sDEVICE=png16m', '-r60', '-sOutputFile=' + os.path.join(work, 'far-ps.png')], ps)
    subprocess.run(['pdftoppm', '-r', '60', '-png', '-singlefile', pdf, os.path.join(work, 'far-pdf')], check=True)
    for name in ('far-ps.png', 'far-pdf.png'):
        width, height, rows = read_png(os.path.join(work, name))
        pixels = [(i, j) for j in range(height) for i in range(width) if dark(rows[j][3 * i:3 * i + 3])]
        left, right = min(p[0] for p in pixels), max(p[0] for p in pixels)
        top, bottom = min(p[1] for p in pixels), max(p[1] for p in pixels)
        inside = [p for p in pixels if left + 3 < p[0] < right - 3 and top + 3 < p[1] < bottom - 3]
        assert inside, 'no line drawn in %s' % name
        xs = [p[0] for p in inside]
        fx0, fx1 = (min(xs) - left) / (right - left), (max(xs) - left) / (right - left)
        fy = (bottom - sum(p[1] for p in inside) / len(inside)) / (bottom - top)
        assert abs(fx0 - 0.5) < 0.02 and fx1 > 0.97 and abs(fy - 0.5) < 0.02, (name, fx0, fx1, fy)


def check_pages(work):
    boxes = re.findall(r'%%BoundingBox: .*', gs(['-sDEVICE=bbox'], os.path.join(work, 'pages.ps')))
    assert len(boxes) == 2, boxes
    types = os.path.join(work, 'types.ps')
    gs(['-sDEVICE=png16m', '-r30', '-sOutputFile=' + os.path.join(work, 'types.png')], types)
    found = words_of(gs(['-sDEVICE=txtwrite', '-sOutputFile=-'], types))
    assert set('plbohsSn') <= found, set('plbohsSn') - found


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if not all(shutil.which(tool) for tool in ('gs', 'qpdf', 'pdftotext', 'pdftoppm')):
        print('ghostscript, qpdf, pdftotext or pdftoppm is not installed: skipped')
        return 77
    kelb, home = sys.argv[1:]
    work = tempfile.mkdtemp()
    try:
        run_s(kelb, home, work, TITLES)
        check_titles(work)
        printed = run_s(kelb, home, work, CROSS)
        limits = [[float(v) for v in line.split()[1:]] for line in printed.splitlines() if line.startswith('usr')]
        assert len(limits) == 2, printed
        check_crosses(work, limits)
        run_s(kelb, home, work, FAR)
        check_far_line(work)
        run_s(kelb, home, work, PAGES)
        check_pages(work)
    finally:
        shutil.rmtree(work)
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
