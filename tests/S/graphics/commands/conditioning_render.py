#!/usr/bin/env python3
"""Dot charts and conditioning plots drawn from S, rendered by ghostscript
and measured on the pixels.

Usage: conditioning_render.py kelb home

The points are drawn in red (colour 2 of the device's colour table), so
each one is a red blob on the rendered page.  A dot chart puts value i on
line i from the top at equal spacing, at x in proportion to the value, and
a grouped one leaves room for each group's heading line with its summary
point on it.  A conditioning plot puts each panel's points in its own
quadrant of the array below the given panel, the first panel at the
bottom left, the intervals of a numeric given variable holding the points
counted here independently; the given panel shows a bar for each interval
or level, and the headings give the intervals' ends with the digits that
tell them apart.  Exits 77
(skipped) when ghostscript is absent.
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'devices'))
from plot_render import gs, run_s  # noqa: E402
from postscript_render import read_png  # noqa: E402

PROGRAM = r'''
postscript("@DIR@/charts.ps", horizontal = F, colors = matrix(c(0, 1, 0, 0, 0, 0), 2, 3))
dotchart(c(3, 7, 5), labels = c("a", "bb", "ccc"), col = 2, pch = 16)
dotchart(1:5, labels = c("u1", "u2", "v1", "v2", "v3"), groups = c("U", "U", "V", "V", "V"),
	gdata = c(1.5, 4), col = 2, pch = 16)
d <- data.frame(x = 1:12, y = (1:12)^2, g = factor(rep(c("p", "q", "r"), 4)))
coplot(y ~ x | g, data = d, panel = function(x, y) points(x, y, col = 2, pch = 16))
w <- c(1, 5, 2, 8, 3, 9, 4, 7, 6, 10)
cat("intervals", t(co.intervals(w, number = 2, overlap = 0)), "\n")
coplot(seq(along = w) ~ w | w, given.values = co.intervals(w, number = 2, overlap = 0),
	panel = function(x, y) points(x, y, col = 2, pch = 16))
a <- c(25.1, 27.3, 29.9, 30.2, 33.3, 36.8, 41.5, 43.9)
coplot(seq(along = a) ~ a | a, given.values = cbind(c(23.87707, 30.0051), c(31.2113, 44.05119)))
dev.off()
'''


def red_blobs(path):
    """Centres (x, y) of the connected groups of red pixels, top to bottom."""
    width, height, rows = read_png(path)
    red = set()
    for y, row in enumerate(rows):
        for x in range(width):
            r, g, b = row[3 * x:3 * x + 3]
            if r > 150 and g < 100 and b < 100:
                red.add((x, y))
    blobs = []
    while red:
        stack = [red.pop()]
        members = []
        while stack:
            x, y = stack.pop()
            members.append((x, y))
            for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1),
                      (x + 1, y + 1), (x - 1, y - 1), (x + 1, y - 1), (x - 1, y + 1)):
                if n in red:
                    red.remove(n)
                    stack.append(n)
        blobs.append((sum(p[0] for p in members) / len(members),
                      sum(p[1] for p in members) / len(members)))
    return sorted(blobs, key=lambda b: b[1]), width, height


def close(a, b, tol):
    return abs(a - b) <= tol


def check_dotchart(pages):
    blobs, _, _ = red_blobs(pages[0])
    assert len(blobs) == 3, blobs
    (x1, y1), (x2, y2), (x3, y3) = blobs
    # values 3, 7, 5 from the top: the third halfway between the others
    assert close((x3 - x1) / (x2 - x1), 0.5, 0.03), blobs
    assert x1 < x3 < x2 and close(y2 - y1, y3 - y2, 2), blobs

    blobs, _, _ = red_blobs(pages[1])
    # heading U (1.5), u1, u2, heading V (4), v1, v2, v3
    assert len(blobs) == 7, blobs
    ys = [b[1] for b in blobs]
    step = ys[2] - ys[1]
    assert close(ys[1] - ys[0], step, 2) and close(ys[4] - ys[3], step, 2), ys
    # half a line between the groups
    assert close(ys[3] - ys[2], 1.5 * step, 2), ys
    xs = [b[0] for b in blobs]
    unit = xs[2] - xs[1]          # values 1 and 2
    for got, value in zip(xs, [1.5, 1, 2, 4, 3, 4, 5]):
        assert close(got, xs[1] + (value - 1) * unit, 2), (xs, value)


# The panels of a conditioning plot lie below the given panel, which takes
# the top quarter of the page.
ARRAY_TOP = 0.25


def quadrant_counts(path):
    blobs, width, height = red_blobs(path)
    counts = {}
    middle = height * (ARRAY_TOP + (1 - ARRAY_TOP) / 2)
    for x, y in blobs:
        key = ('top' if y < middle else 'bottom') + ('left' if x < width / 2 else 'right')
        counts.setdefault(key, []).append((x, y))
    return counts


def check_coplot(pages, intervals):
    counts = quadrant_counts(pages[2])
    # panels p, q, r: bottom left, bottom right, top left
    assert sorted((k, len(v)) for k, v in counts.items()) == [
        ('bottomleft', 4), ('bottomright', 4), ('topleft', 4)], counts
    for points in counts.values():
        # y = x^2 rises with x in every panel
        by_x = sorted(points)
        assert all(a[1] > b[1] for a, b in zip(by_x, by_x[1:])), points

    w = [1, 5, 2, 8, 3, 9, 4, 7, 6, 10]
    (a1, b1), (a2, b2) = intervals
    want = [sum(a1 <= v <= b1 for v in w), sum(a2 <= v <= b2 for v in w)]
    assert want[0] + want[1] >= len(w), (intervals, want)
    # two panels side by side, the first on the left
    blobs, width, _ = red_blobs(pages[3])
    got = [sum(x < width / 2 for x, _ in blobs), sum(x >= width / 2 for x, _ in blobs)]
    assert got == want, (blobs, want)


def given_bars(path):
    """The rows of the given panel (the top quarter of the page) crossed by
    a dark bar, counted as runs of such rows."""
    width, height, rows = read_png(path)
    bars, inside = 0, False
    for row in rows[:int(height * ARRAY_TOP)]:
        dark = sum(1 for x in range(width) if sum(row[3 * x:3 * x + 3]) < 3 * 128)
        # a bar is a long dark run, longer than the panel's frame is thick
        solid = width * 0.1 < dark < width * 0.7
        bars += solid and not inside
        inside = solid
    return bars


def check_given_panels(work, pages):
    """Above the panels, the given panel: its title, and one bar for each
    interval or level; the headings give the ends with the digits that tell
    them apart, no more."""
    for page, panels in ((2, 3), (3, 2), (4, 2)):
        assert given_bars(pages[page]) == panels, (page, given_bars(pages[page]))
        text = gs(['-sDEVICE=txtwrite', '-dFirstPage=%d' % (page + 1), '-dLastPage=%d' % (page + 1),
                   '-sOutputFile=-'], os.path.join(work, 'charts.ps'))
        assert 'Given :' in text, (page, text)
    text = gs(['-sDEVICE=txtwrite', '-dFirstPage=5', '-dLastPage=5', '-sOutputFile=-'],
              os.path.join(work, 'charts.ps'))
    headings = re.findall(r'a: (\S+) to (\S+)', text)
    assert sorted(headings) == [('24', '31'), ('30', '44')], headings


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if not shutil.which('gs'):
        print('ghostscript is not installed: skipped')
        return 77
    kelb, home = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        printed = run_s(kelb, home, work, PROGRAM)
        ends = [float(v) for v in printed.split('intervals')[1].split()[:4]]
        gs(['-sDEVICE=png16m', '-r50', '-sOutputFile=' + os.path.join(work, 'p%d.png')],
           os.path.join(work, 'charts.ps'))
        pages = [os.path.join(work, 'p%d.png' % k) for k in range(1, 6)]
        assert all(os.path.exists(p) for p in pages), os.listdir(work)
        check_dotchart(pages)
        check_coplot(pages, [(ends[0], ends[1]), (ends[2], ends[3])])
        check_given_panels(work, pages)
        print('ok')
    return 0


sys.exit(main())
