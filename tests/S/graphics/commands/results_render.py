#!/usr/bin/env python3
"""The results of the library drawn by plot, lines and points, read back by
ghostscript and poppler.

Usage: results_render.py kelb home

x-y structures (lowess, smooth.spline, loess.smooth, supsmu, whose results
hold a call or a list beside x and y) each add ink to a frame, and plot of
one is labelled by its expression.  A regular series is drawn exactly as
type = "l" draws it, not as points, against its time axis; so are the
residuals of arima.mle.  Colours given per point to plot and points give
as many hues on the page, and legend takes numbered plotting characters.
spectrum titles its plot with the series given and prints nothing.
Exits 77 (skipped) when a reader is absent.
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
from postscript_render import read_png  # noqa: E402

FRAME = 'plot(x, y, type = "n", axes = F, xlab = "", ylab = "")\nbox()\n'
STRUCTURES = r'''
postscript("@DIR@/xy.ps", horizontal = F)
x <- c(1, 3, 2, 5, 4, 6, 8, 7, 9, 10, 12, 11)
y <- c(2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 13, 11)
@FRAME@
@FRAME@lines(smooth.spline(x, y))
@FRAME@lines(loess.smooth(x, y))
@FRAME@points(supsmu(x, y))
plot(lowess(x, y), axes = F, xlab = "", ylab = "")
box()
plot(lowess(x, y))
dev.off()
'''.replace('@FRAME@', FRAME)

SERIES = r'''
postscript("@DIR@/series.ps", horizontal = F)
s <- rts(sin(1:60 / 5) + (1:60) / 40, start = c(1990, 1), frequency = 12)
plot(s)
plot(s, type = "l")
plot(s, type = "p")
fit <- arima.mle(s, model = list(order = c(1, 0, 0)))
plot(fit$residuals)
dev.off()
'''

HUES = r'''
pdf.graph("@DIR@/hues.pdf")
plot(1:30, col = c(2, 3, 4), pch = 16, cex = 1.5, axes = F, xlab = "", ylab = "")
points(1:30, 30:1, col = c(5, 6, 7), pch = 16, cex = 1.5)
legend(2, 28, c("one", "two"), pch = c(1, 2))
dev.off()
'''

SPECTRUM = r'''
pdf.graph("@DIR@/spec.pdf")
lake <- rts(cos(1:64 / 3) + (1:64 %% 5) / 4, frequency = 4)
spectrum(lake)
dev.off()
'''


def ink(png):
    """The set of dark pixels (column, row) of a rendered page."""
    width, height, rows = read_png(png)
    return {(i, j) for j, row in enumerate(rows) for i in range(width)
            if row[3 * i] + row[3 * i + 1] + row[3 * i + 2] < 3 * 128}


def page_text(ps, page):
    return gs(['-sDEVICE=txtwrite', '-dFirstPage=%d' % page, '-dLastPage=%d' % page, '-sOutputFile=-'], ps)


def check_structures(work):
    ps = os.path.join(work, 'xy.ps')
    gs(['-sDEVICE=png16m', '-r60', '-sOutputFile=' + os.path.join(work, 'xy%d.png')], ps)
    frame = ink(os.path.join(work, 'xy1.png'))
    for page, what in ((2, 'smooth.spline'), (3, 'loess.smooth'), (4, 'supsmu'), (5, 'lowess')):
        drawn = ink(os.path.join(work, 'xy%d.png' % page))
        assert len(drawn - frame) > 150, (what, len(drawn - frame))
    # plot of a structure is labelled by its expression on x, nothing on y
    assert 'lowess(x, y)' in page_text(ps, 6), page_text(ps, 6)


def check_series(work):
    ps = os.path.join(work, 'series.ps')
    gs(['-sDEVICE=png16m', '-r60', '-sOutputFile=' + os.path.join(work, 'series%d.png')], ps)
    plain, lined, pointed = (ink(os.path.join(work, 'series%d.png' % k)) for k in (1, 2, 3))
    assert plain == lined, (len(plain ^ lined), 'plot of a series is not its line')
    assert len(plain ^ pointed) > 500, len(plain ^ pointed)
    for page in (1, 4):
        words = set(page_text(ps, page).split())
        assert {'1990', '1992', '1994', 'Time'} <= words, (page, words)


def check_hues(work):
    pdf = os.path.join(work, 'hues.pdf')
    run = subprocess.run(['pdftoppm', '-r', '60', '-aa', 'no', '-aaVector', 'no', '-png', pdf,
                          os.path.join(work, 'hues')], capture_output=True, text=True)
    assert run.returncode == 0 and not run.stderr.strip(), run.stderr
    width, height, rows = read_png(os.path.join(work, 'hues-1.png'))
    counts = {}
    for row in rows:
        for i in range(width):
            rgb = tuple(row[3 * i:3 * i + 3])
            if max(rgb) - min(rgb) > 60:
                counts[rgb] = counts.get(rgb, 0) + 1
    hues = [rgb for rgb, k in counts.items() if k >= 40]
    assert len(hues) >= 6, counts


def check_spectrum(work, printed):
    assert printed.strip() == '', printed
    text = subprocess.run(['pdftotext', os.path.join(work, 'spec.pdf'), '-'], capture_output=True, text=True,
                          check=True).stdout
    assert re.search(r'Series: lake\b', text), text


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if not all(shutil.which(tool) for tool in ('gs', 'pdftotext', 'pdftoppm')):
        print('ghostscript, pdftotext or pdftoppm is not installed: skipped')
        return 77
    kelb, home = sys.argv[1:]
    work = tempfile.mkdtemp()
    try:
        run_s(kelb, home, work, STRUCTURES)
        check_structures(work)
        run_s(kelb, home, work, HUES)
        check_hues(work)
        run_s(kelb, home, work, SERIES)
        check_series(work)
        check_spectrum(work, run_s(kelb, home, work, SPECTRUM))
    finally:
        shutil.rmtree(work)
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
