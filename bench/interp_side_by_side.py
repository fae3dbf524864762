#!/usr/bin/env python3
"""interp of 10^4 scattered points onto a 200 x 200 grid beside
scipy.interpolate.griddata, in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/interp_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

The points are x, y = 10 frac(43758.5453 sin(12.9898 k)) and
10 frac(24634.6345 sin(78.233 k)), k = 1..10^4 (the same doubles on both
sides, rounded to single precision as the engine's routine sees them), with
z = sin(x) cos(y).  Rows:

- interp (linear pieces, ncp = 0) beside griddata(method = "linear"): the
  same grid cells must lie outside the hull and the values agree to 1e-4 (every 97th cell, and the sums);
- interp with ncp = 5 (Akima's quintic) beside griddata(method = "cubic")
  (Clough-Tocher): different surfaces, so only the cells outside the hull
  must agree and every 97th cell lies within 0.02 of the peer's on average.

Each side runs as whole processes, the work and a baseline that only
builds the data, in alternating rounds; a figure is the median of
processor time of work less baseline, with peak resident memory.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

N, G = 10000, 200
S_SETUP = (
    "k <- 1:%d\n" % N +
    "fr <- function(v) v - floor(v)\n"
    "x <- 10 * fr(43758.5453 * sin(12.9898 * k))\n"
    "y <- 10 * fr(24634.6345 * sin(78.233 * k))\n"
    "z <- sin(x) * cos(y)\n"
    "g <- seq(0, 10, length = %d)\n" % G)
P_SETUP = (
    "import numpy as np\nfrom scipy.interpolate import griddata\n"
    "k = np.arange(1, %d + 1, dtype=float)\n" % N +
    "fr = lambda v: v - np.floor(v)\n"
    "x = (10 * fr(43758.5453 * np.sin(12.9898 * k))).astype(np.float32).astype(float)\n"
    "y = (10 * fr(24634.6345 * np.sin(78.233 * k))).astype(np.float32).astype(float)\n"
    "z = (np.sin(x) * np.cos(y)).astype(np.float32).astype(float)\n"
    "g = np.linspace(0, 10, %d)\n" % G +
    "gx, gy = np.meshgrid(g, g, indexing='ij')\n")
# The result: the cells outside the hull, the sum inside, and every 97th
# cell (NA as 1e9).
REPORT_S = ("v <- as.vector(r$z)\nw <- v[seq(1, length(v), by = 97)]\nw[is.na(w)] <- 1e9\n"
            "cat(sum(is.na(v)), format(sum(v[!is.na(v)]), digits = 12), format(w, digits = 9), \"\\n\")\n")
REPORT_P = ("v = r.ravel(order='F')\nw = np.where(np.isnan(v[::97]), 1e9, v[::97])\n"
            "print(int(np.isnan(v).sum()), repr(float(v[~np.isnan(v)].sum())), ' '.join(repr(float(u)) for u in w))\n")


def values(out):
    words = out.split()
    return int(words[0]), float(words[1]), [float(w) for w in words[2:]]


def main():
    rows = []
    for label, ncp, method, tol, mean_tol in [("linear (ncp = 0) vs griddata linear", 0, "linear", 1e-4, None),
                                               ("quintic (ncp = 5) vs griddata cubic", 5, "cubic", None, 0.02)]:
        work_s = S_SETUP + "r <- interp(x, y, z, g, g, ncp = %d)\n" % ncp + REPORT_S
        work_p = P_SETUP + "r = griddata(np.column_stack([x, y]), z, (gx, gy), method='%s')\n" % method + REPORT_P
        e, p, out_e, out_p, mem_e, mem_p = measure(__doc__.split("\n")[0], S_SETUP, work_s, P_SETUP, work_p)
        na_e, sum_e, v_e = values(out_e)
        na_p, sum_p, v_p = values(out_p)
        if na_e != na_p or len(v_e) != len(v_p):
            sys.exit("interp_side_by_side: %s: %d cells outside the hull against %d" % (label, na_e, na_p))
        diffs = [abs(a - b) for a, b in zip(v_e, v_p)]
        if tol is not None and (max(diffs) > tol or abs(sum_e - sum_p) > tol * (G * G)):
            sys.exit("interp_side_by_side: %s: values differ by %g" % (label, max(diffs)))
        if mean_tol is not None and sum(diffs) / len(diffs) > mean_tol:
            sys.exit("interp_side_by_side: %s: values differ by %g on average" % (label, sum(diffs) / len(diffs)))
        rows.append((label, e, p, mem_e, mem_p))
    print("work                                     engine s  peer s  ratio  eng MB  peer MB")
    for name, e, p, me, mp in rows:
        print("%-40s %8.3f %7.3f %5.2fx %7.1f %8.1f" % (name, e, p, e / p, me / 1024, mp / 1024))


if __name__ == "__main__":
    main()
