#!/usr/bin/env python3
"""dist + hclust(method = "average") on 5000 points in 5 dimensions beside
scipy's pdist + linkage(method="average"), and dist alone on 3000 points
in 10 dimensions beside pdist, in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/cluster_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Each side runs as whole processes, the work and a baseline that only
builds the points, in alternating rounds; a row's figure is the median of
processor time (user + system) of work less baseline.  Both sides cluster
the same points (sin(1:25000 * 1.7) by columns); the sums of the merge
heights must agree to single precision (1e-5 relative), and the sums of
the distances (kept in single precision by the engine) to 1e-6 relative,
or the script fails.  Peak resident memory of each work process comes from /usr/bin/time.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

S_SETUP = "x <- matrix(sin(1:25000 * 1.7), 5000, 5)\n"
S_WORK = S_SETUP + 'h <- hclust(dist(x), "average")\ncat(format(sum(h$height), digits = 10), "\\n")\n'
P_SETUP = ("import numpy as np\nfrom scipy.spatial.distance import pdist\n"
           "from scipy.cluster.hierarchy import linkage\n"
           "x = np.sin(np.arange(1, 25001) * 1.7).reshape((5000, 5), order='F')\n")
P_WORK = P_SETUP + "z = linkage(pdist(x), 'average')\nprint(repr(z[:, 2].sum()))\n"
DIST_S_SETUP = "x <- matrix(sin(1:30000 * 1.3), 3000, 10)\n"
DIST_S_WORK = DIST_S_SETUP + 'cat(format(sum(as.double(dist(x))), digits = 15), "\\n")\n'
DIST_P_SETUP = ("import numpy as np\nfrom scipy.spatial.distance import pdist\n"
                "x = np.sin(np.arange(1, 30001) * 1.3).reshape((3000, 10), order='F')\n")
DIST_P_WORK = DIST_P_SETUP + "print(repr(pdist(x).sum()))\n"


def same_sum(out_e, out_p, tol):
    """The first numbers of both outputs agree to tol relative."""
    got, want = float(out_e.split()[0]), float(out_p.split()[0])
    return abs(got - want) <= tol * abs(want)


def main():
    print(f"work                                   engine s  peer s  ratio  eng MB  peer MB  result")
    ok = True
    for label, work, tol in [("dist + hclust average, 5000 x 5 points", (S_SETUP, S_WORK, P_SETUP, P_WORK), 1e-5),
                             ("dist, 3000 x 10 points", (DIST_S_SETUP, DIST_S_WORK, DIST_P_SETUP, DIST_P_WORK),
                              1e-6)]:
        e, p, out_e, out_p, mem_e, mem_p = measure(__doc__.split("\n")[0], *work)
        ok = ok and same_sum(out_e, out_p, tol)
        print(f"{label:39s} {e:8.2f} {p:7.2f} {e / p:5.1f}x {mem_e / 1024:7.1f} "
              f"{mem_p / 1024:8.1f}  {float(out_e.split()[0]):.10g} vs {float(out_p.split()[0]):.10g}")
    if not ok:
        print("cluster_side_by_side: the sums differ", file=sys.stderr)
        sys.exit(1)

if __name__ == "__main__":
    main()
