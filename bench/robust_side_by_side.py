#!/usr/bin/env python3
"""Side-by-side timing of cor(x, na.method = "available") on a 10^5 by 50
matrix with missing values against the same correlations by numpy masked
arrays, by the method of side_by_side.py (whole processes, set-up
subtracted, medians of alternating rounds).  Both sides take the same data
(sin(1:5e6 * 1.7) by columns, every 97th value from the 7th missing),
centre each column on the mean of its present values, sum each pair over
the rows where both are present, divide by the count of those rows less
one and scale by the columns' own standard deviations; the printed
results are the sums of the absolute correlations.  Run by hand, with the
options of side_by_side.py:

    python3 bench/robust_side_by_side.py --rounds 5 --cpu
"""
import side_by_side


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
             "report(np.abs(v / np.outer(s, s)).ravel())")]


if __name__ == "__main__":
    side_by_side.rows = rows
    side_by_side.main()
