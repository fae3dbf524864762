#!/usr/bin/env python3
"""Side-by-side timing of plclust of a 5000-leaf tree into PDF, next to
scipy's dendrogram of the same merges drawn by matplotlib into PDF.

Run by hand (never by ctest):

    /usr/bin/python3 bench/commands_trees_side_by_side.py            # build/host/kelb, 3 rounds
    /usr/bin/python3 bench/commands_trees_side_by_side.py --rounds 5

The tree is built alike on both sides: leaves joined in adjacent pairs,
then the clusters of each level in adjacent pairs (an odd one goes up a
level), merge i at height i, so the leaf order is 1 to n.  The engine
draws it as users write it (pdf.graph, plclust, dev.off); the peer makes a
figure, calls scipy.cluster.hierarchy.dendrogram on the linkage matrix of
the same merges and saves it.  Figures are median processor seconds of
the work less the baseline (start-up and building the tree alone) and the
peak resident memory of the work processes from GNU time.  After the
rounds the row checks its result against the peer's: the merge points of
plclust(plot = F) (10 xn - 5, yn) equal the tops of scipy's links (the
middle of their two feet, their height) as sorted lists, and both PDF
files pass qpdf.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from commands_bench import PEER, WORK, options, readable, remove_work, run, time_rows, write_work  # noqa: E402

N = 5000

S_TREE = f"""n <- {N}
level <- -(1:n)
m1 <- integer(n - 1); m2 <- integer(n - 1)
i <- 0
while(length(level) > 1) {{
	up <- integer(0)
	k <- 1
	while(k < length(level)) {{
		i <- i + 1
		m1[i] <- level[k]; m2[i] <- level[k + 1]
		up <- c(up, i)
		k <- k + 2
	}}
	if(k == length(level)) up <- c(up, level[k])
	level <- up
}}
tree <- list(merge = cbind(m1, m2), height = as.double(1:(n - 1)), order = 1:n)
"""

P_TREE = f"""import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
import numpy as np
from scipy.cluster.hierarchy import dendrogram
n = {N}
level = [-(j + 1) for j in range(n)]
merges = []
while len(level) > 1:
    up = []
    k = 0
    while k + 1 < len(level):
        merges.append((level[k], level[k + 1]))
        up.append(len(merges))
        k += 2
    if k == len(level) - 1:
        up.append(level[k])
    level = up
size = {{}}
def ident(m):
    return -m - 1 if m < 0 else n + m - 1
def count(m):
    return 1 if m < 0 else size[m]
Z = np.zeros((n - 1, 4))
for i, (a, b) in enumerate(merges, start=1):
    size[i] = count(a) + count(b)
    Z[i - 1] = (ident(a), ident(b), float(i), size[i])
"""

S_WORK = "pdf.graph(path)\nplclust(tree)\ndev.off()\n"
P_WORK = "fig, ax = plt.subplots()\ndendrogram(Z, ax=ax)\nfig.savefig(path)\n"
S_CHECK = ("postscript(tempfile())\nz <- plclust(tree, plot = F)\n"
           "cat(format(10 * z$xn - 5, digits = 9), \"\\n\", format(z$yn, digits = 9), \"\\n\")\n")
P_CHECK = ("d = dendrogram(Z, no_plot=True)\n"
           "print(' '.join(repr((ic[0] + ic[3]) / 2) for ic in d['icoord']))\n"
           "print(' '.join(repr(dc[1]) for dc in d['dcoord']))\n")


def points(text):
    rows = [line.split() for line in text.strip().split("\n") if line.strip()]
    return sorted(zip((float(v) for v in rows[0]), (float(v) for v in rows[1])))


def main():
    a, kelb, env = options(__doc__.split("\n")[0])
    print("work                 engine s  peer s  ratio  eng MB  peer MB  result")
    s_path = os.path.join(WORK, f"kelb-trees-{os.getpid()}.pdf")
    p_path = os.path.join(WORK, f"kelb-trees-{os.getpid()}.peer.pdf")
    files = {
        "base.S": S_TREE,
        "work.S": S_TREE + f"path <- \"{s_path}\"\n" + S_WORK,
        "check.S": S_TREE + S_CHECK,
        "base.py": P_TREE,
        "work.py": P_TREE + f"path = {p_path!r}\n" + P_WORK,
        "check.py": P_TREE + P_CHECK,
    }
    work, f = write_work(files)
    es, ps, me, mp, said = time_rows(kelb, env, f, a.rounds)
    mine, theirs = points(run([kelb, "/BATCH", f["check.S"]], env)[2]), points(run([PEER, f["check.py"]], env)[2])
    ok = len(mine) == N - 1 and all(abs(u[0] - v[0]) <= 1e-6 * abs(v[0]) and u[1] == v[1]
                                    for u, v in zip(mine, theirs)) and len(theirs) == N - 1
    ok = ok and readable(s_path, "pdf") and readable(p_path, "pdf")
    result = "same merges, both read" if ok else "MISMATCH"
    print(f"{'plclust 5000 leaves':<20} {es:8.3f} {ps:7.3f} {es / ps:6.2f} {me / 1024:7.1f} {mp / 1024:8.1f}  {result}")
    remove_work(work, f, (s_path, p_path))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
