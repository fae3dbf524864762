#!/usr/bin/env python3
"""Side-by-side timing of lsfit on a 10^5 by 10 matrix (with its intercept
column, 11 columns) against numpy.linalg.lstsq on the same shape, by the
method of side_by_side.py (whole processes, set-up subtracted, medians of
alternating rounds).  Run by hand, with the options of side_by_side.py:

    python3 bench/linear_algebra_side_by_side.py --rounds 5
"""
import side_by_side


def rows(large):
    return [("lsfit", "lsfit, 10^5 by 10 (+ intercept)",
             "x <- matrix(runif(1000000), 100000, 10)\ny <- runif(100000)",
             "r <- lsfit(x, y)",
             "import numpy as np\nrng = np.random.default_rng(1)\n"
             "x = np.column_stack([np.ones(100000), rng.random((100000, 10))])\n"
             "y = rng.random(100000)",
             "r = np.linalg.lstsq(x, y, rcond=None)")]


if __name__ == "__main__":
    side_by_side.rows = rows
    side_by_side.main()
