#!/usr/bin/env python3
"""Survival curves drawn by plot and lines, read back by ghostscript and
measured on the pixels against statsmodels' Kaplan-Meier estimate.

Usage: survival_render.py kelb home

plot of a survfit draws each curve as steps: in the middle of every step
the curve lies at the level statsmodels finds for that time, and it drops
at the event times; its confidence limits lie above and below it; the
strata of a grouped fit are two curves, the second dashed; lines adds a
curve to a plot already drawn; the censoring times are marked.  Run with
/usr/bin/python3 (statsmodels); exits 77 (skipped) without it or without
ghostscript.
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

TIME = [2, 3, 3, 5, 6, 8, 9, 11, 12, 15, 17, 20, 4, 7, 10, 13, 14, 16, 18, 22]
STATUS = [1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1]
GROUP = ['a'] * 12 + ['b'] * 8

# Each page: a frame whose user limits are printed, then curves.
PROGRAM = r'''
postscript("@DIR@/surv.ps", horizontal = F)
time <- c(@TIME@)
status <- c(@STATUS@)
g <- rep(c("a", "b"), c(12, 8))
one <- survfit(Surv(time, status) ~ 1)
two <- survfit(Surv(time, status) ~ g)
frame <- function() {
	box()
	cat("usr", par("usr"), "\n")
}
plot(one, conf.int = F, mark.time = F, axes = F)
frame()
plot(one, mark.time = F, axes = F)
frame()
plot(two, mark.time = F, axes = F)
frame()
plot(two, mark.time = F, axes = F, lty = c(1, 1))
frame()
lines(one, conf.int = F, mark.time = F)
plot(one, conf.int = F, axes = F)
frame()
dev.off()
'''


def dark_columns(png):
    """For each column the rows of its dark pixels, the frame's box, and the size."""
    width, height, rows = read_png(png)
    cols = [[] for _ in range(width)]
    for j, row in enumerate(rows):
        for i in range(width):
            if row[3 * i] + row[3 * i + 1] + row[3 * i + 2] < 3 * 128:
                cols[i].append(j)
    used = [i for i in range(width) if cols[i]]
    left, right = min(used), max(used)
    top = min(min(c) for c in cols if c)
    bottom = max(max(c) for c in cols if c)
    return cols, (left, right, top, bottom)


def km(times, status):
    from statsmodels.duration.survfunc import SurvfuncRight
    f = SurvfuncRight(times, status)
    return list(zip(f.surv_times, f.surv_prob))


def level_at(curve, t):
    s = 1.0
    for u, p in curve:
        if u <= t:
            s = p
    return s


def levels(cols, box, usr, t):
    """The user y of the runs of dark pixels in the column of time t, the
    frame's edges left out."""
    left, right, top, bottom = box
    i = round(left + (t - usr[0]) / (usr[1] - usr[0]) * (right - left))
    found, run = [], []
    for j in cols[i] + [None]:
        if j is not None and top + 2 < j < bottom - 2 and (not run or j == run[-1] + 1):
            run.append(j)
            continue
        if run:
            found.append(usr[2] + (bottom - sum(run) / len(run)) / (bottom - top) * (usr[3] - usr[2]))
        run = [j] if j is not None and top + 2 < j < bottom - 2 else []
    return found


def middles(curve, end):
    """Times in the middle of each step of a curve, and the step's level."""
    edges = [0.0] + [u for u, _ in curve] + [end]
    return [((a + b) / 2, level_at(curve, (a + b) / 2)) for a, b in zip(edges, edges[1:]) if b - a > 0.5]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        import statsmodels  # noqa: F401
    except ImportError:
        print('statsmodels is not installed: skipped')
        return 77
    if not shutil.which('gs'):
        print('ghostscript is not installed: skipped')
        return 77
    kelb, home = sys.argv[1:]
    work = tempfile.mkdtemp()
    try:
        program = PROGRAM.replace('@TIME@', ', '.join(map(str, TIME))).replace(
            '@STATUS@', ', '.join(map(str, STATUS)))
        printed = run_s(kelb, home, work, program)
        usrs = [[float(v) for v in line.split()[1:]] for line in re.findall(r'^usr .*$', printed, re.M)]
        assert len(usrs) == 5, printed
        gs(['-sDEVICE=png16m', '-r100', '-sOutputFile=' + os.path.join(work, 'surv%d.png')],
           os.path.join(work, 'surv.ps'))
        pages = [dark_columns(os.path.join(work, 'surv%d.png' % k)) for k in range(1, 6)]
        one = km(TIME, STATUS)
        strata = [km([t for t, g in zip(TIME, GROUP) if g == k], [s for s, g in zip(STATUS, GROUP) if g == k])
                  for k in ('a', 'b')]
        tol = 0.012
        # the steps at statsmodels' levels, one curve
        for t, want in middles(one, max(TIME)):
            got = levels(pages[0][0], pages[0][1], usrs[0], t)
            assert len(got) == 1 and abs(got[0] - want) < tol, (t, want, got)
        # with the limits: one line above and one below
        for t, want in middles(one, max(TIME))[1:-1]:
            got = sorted(levels(pages[1][0], pages[1][1], usrs[1], t))
            assert len(got) == 3 and got[0] < want - tol and abs(got[1] - want) < tol and got[2] > want + tol, \
                (t, want, got)
        # two strata; drawn solid both, and lines adds the curve of all
        for page in (2, 3):
            for t in (5.5, 8.5, 12.5, 16.5):
                got = levels(pages[page][0], pages[page][1], usrs[page], t)
                want = sorted({level_at(strata[0], t), level_at(strata[1], t)} |
                              ({level_at(one, t)} if page == 3 else set()))
                assert all(any(abs(g - w) < tol for g in got) for w in want), (page, t, want, got)
        # the second stratum is dashed: it leaves gaps along its steps
        dashed = sum(len(pages[2][0][i]) for i in range(len(pages[2][0])))
        solid = sum(len(pages[3][0][i]) for i in range(len(pages[3][0])))
        assert dashed < solid, (dashed, solid)
        # the censoring marks add ink to the curve alone
        marked = sum(len(c) for c in pages[4][0])
        plain = sum(len(c) for c in pages[0][0])
        assert marked > plain + 20, (marked, plain)
    finally:
        shutil.rmtree(work)
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
