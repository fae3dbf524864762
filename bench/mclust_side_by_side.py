#!/usr/bin/env python3
"""mclust(method = "sum of squares") and mclust(method = "group-average") on
2000 points in 3 dimensions beside scipy's linkage ward and average, in
the same run; and the unconstrained model on 1000 points with three planted
groups, beside ward on the same points (its time is the figure; the three
groups each side cuts must have the same sizes).

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/mclust_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Both sides cluster the same points (sin(1:6000 * 1.7) by columns, half
squared distances for average, as the engine's recurrence uses them); the
sums of the merged sizes must agree exactly (the same merge sequence), or
the script fails.  Figures are medians of processor time of work less
baseline; peak resident memory from /usr/bin/time.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

S_SETUP = "x <- matrix(sin(1:6000 * 1.7), 2000, 3)\n"
P_SETUP = ("import numpy as np\nfrom scipy.spatial.distance import pdist\n"
           "from scipy.cluster.hierarchy import linkage\n"
           "x = np.sin(np.arange(1, 6001) * 1.7).reshape((2000, 3), order='F').astype(np.float32).astype(float)\n")
RUNS = [("sum of squares", "linkage(x, 'ward')"),
        ("group-average", "linkage(0.5 * pdist(x) ** 2, 'average')")]


def main():
    print("work                                   engine s  peer s  ratio  eng MB  peer MB  result")
    failed = False
    for method, peer in RUNS:
        s_work = S_SETUP + f'm <- mclust(x, method = "{method}")\ncat(sum(m$size), "\\n")\n'
        p_work = P_SETUP + f"z = {peer}\nprint(int(z[:, 3].sum()))\n"
        e, p, out_e, out_p, mem_e, mem_p = measure(__doc__.split("\n")[0], S_SETUP, s_work, P_SETUP, p_work)
        got, want = int(float(out_e.split()[0])), int(out_p.split()[0])
        print(f"mclust {method:17s} 2000 x 3      {e:8.2f} {p:7.2f} {e / p:5.1f}x {mem_e / 1024:7.1f} "
              f"{mem_p / 1024:8.1f}  {got} vs {want}")
        failed |= got != want
    centres = "rep(c(0, 6, 0), c(333, 333, 334))", "rep(c(0, 0, 6), c(333, 333, 334))"
    s_setup = ("x <- matrix(sin(1:3000 * 1.7), 1000, 3)\nx[, 1] <- x[, 1] + %s\nx[, 2] <- x[, 2] + %s\n"
               % centres)
    p_setup = ("import numpy as np\nfrom scipy.cluster.hierarchy import linkage, fcluster\n"
               "x = np.sin(np.arange(1, 3001) * 1.7).reshape((1000, 3), order='F')\n"
               "x[333:666, 0] += 6\nx[666:, 1] += 6\nx = x.astype(np.float32).astype(float)\n")
    s_work = s_setup + ('m <- mclust(x, method = "unconstrained")\n'
                        "cat(sort(table(mclass(m, 3))), \"\\n\")\n")
    p_work = p_setup + ("z = linkage(x, 'ward')\n"
                        "print(' '.join(str(c) for c in sorted(np.bincount(fcluster(z, 3, 'maxclust'))[1:])))\n")
    e, p, out_e, out_p, mem_e, mem_p = measure(__doc__.split("\n")[0], s_setup, s_work, p_setup, p_work)
    got, want = out_e.split(), out_p.split()
    print(f"mclust unconstrained vs ward 1000 x 3 {e:8.2f} {p:7.2f} {e / p:5.1f}x {mem_e / 1024:7.1f} "
          f"{mem_p / 1024:8.1f}  {' '.join(got)} vs {' '.join(want)}")
    failed |= got != want
    if failed:
        print("mclust_side_by_side: the results differ", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
