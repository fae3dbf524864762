#!/usr/bin/env python3
"""Side-by-side timing of cor(x, na.method = "available") on a 10^5 by 50
matrix with missing values against the same correlations by numpy masked
arrays, and of hexbin on 10^6 points against a vectorised numpy
transcription of the hexagon lattice rule (32-bit floats, counts by
np.unique), by the method of side_by_side.py (whole processes, set-up
subtracted, medians of alternating rounds).  Both sides take the same data
(sin(1:5e6 * 1.7) by columns, every 97th value from the 7th missing),
centre each column on the mean of its present values, sum each pair over
the rows where both are present, divide by the count of those rows less
one and scale by the columns' own standard deviations; the printed
results are the sums of the absolute correlations, and for hexbin the
numbers of occupied cells and the sums of cell number times count.  Run by hand, with the
options of side_by_side.py:

    python3 bench/robust_side_by_side.py --rounds 5 --cpu
"""
import side_by_side

HEX_SETUP = """import numpy as np
k = np.arange(1, 1000001)
x = ((k * 7919) % 1000003) / 1000003
y = ((k * 104729) % 999983) / 999983"""

HEX_WORK = """f = np.float32
xs, ys = x.astype(f), y.astype(f)
xmin, xmax, ymin, ymax = xs.min(), xs.max(), ys.min(), ys.max()
jinc = 31
c1 = f(f(30) / (xmax - xmin))
c2 = f(f(30) / (f(1.7320508) * (ymax - ymin)))
sx = c1 * (xs - xmin)
sy = c2 * (ys - ymin)
j1 = (sx + f(0.5)).astype(np.int32)
i1 = (sy + f(0.5)).astype(np.int32)
d1 = (sx - j1) ** 2 + f(3) * (sy - i1) ** 2
j2 = sx.astype(np.int32)
i2 = sy.astype(np.int32)
d2 = (sx - j2 - f(0.5)) ** 2 + f(3) * (sy - i2 - f(0.5)) ** 2
first = i1 * 2 * jinc + j1 + 1
shifted = i2 * 2 * jinc + j2 + jinc + 1
cell = np.where(d1 < f(0.25), first, np.where(d1 > f(1 / 3), shifted, np.where(d2 < d1, shifted, first)))
cells, counts = np.unique(cell, return_counts=True)
report((cells * counts).astype(float))"""


def rows(large):
    return [("cor", "cor available, 10^5 by 50 with NA",
             side_by_side.S_REPORT + "\n"
             "x <- matrix(sin(1:5e6 * 1.7), 100000, 50)\nx[seq(7, 5e6, by = 97)] <- NA",
             'report(abs(cor(x, na.method = "available")))',
             side_by_side.PY_REPORT + "\n"
             "import numpy as np\n"
             "x = np.sin(np.arange(1, 5000001) * 1.7).reshape((100000, 50), order='F')\n"
             "x.ravel(order='F')[6::97] = np.nan\n"
             "m = np.ma.masked_invalid(x)",
             "d = (m - m.mean(axis=0)).filled(0.0)\n"
             "present = (~np.ma.getmaskarray(m)).astype(float)\n"
             "v = (d.T @ d) / (present.T @ present - 1)\n"
             "s = np.sqrt(np.diag(v))\n"
             "report(np.abs(v / np.outer(s, s)).ravel())"),
            ("hexbin", "hexbin, 10^6 points, 30 bins",
             side_by_side.S_REPORT + "\n"
             "k <- as.double(1:1000000)\nx <- ((k * 7919) %% 1000003)/1000003\ny <- ((k * 104729) %% 999983)/999983",
             "h <- hexbin(x, y)\nreport(as.double(h$cell) * h$count)",
             side_by_side.PY_REPORT + "\n" + HEX_SETUP,
             HEX_WORK)]


if __name__ == "__main__":
    side_by_side.rows = rows
    side_by_side.main()
