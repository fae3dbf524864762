#!/usr/bin/env python3
"""Writes spanning_tree.txt: held-out point sets with the edges and total
length of their Euclidean minimal spanning tree from
scipy.sparse.csgraph.minimum_spanning_tree.

One case per line: "tree n p", then "x:" the n points (p coordinates each,
point after point, as single-precision values), "edges:" the pairs (i, j),
i < j, numbered from 1, in ascending order, and "length:" the total.
"""
import numpy as np
from scipy.sparse.csgraph import minimum_spanning_tree
from scipy.spatial.distance import pdist, squareform

rng = np.random.default_rng(20261231)
out = ["# made by make_spanning_tree.py; do not edit"]
for n, p in [(2, 1), (12, 2), (40, 3), (75, 5)]:
    x = rng.normal(0, 1, (n, p)).astype(np.float32)
    d = squareform(pdist(x.astype(np.float64)))
    t = minimum_spanning_tree(d).tocoo()
    edges = sorted((min(i, j) + 1, max(i, j) + 1) for i, j in zip(t.row, t.col))
    out.append(" ".join(["tree", str(n), str(p), "x:"] + [repr(float(v)) for v in x.ravel()] +
                        ["edges:"] + [f"{i} {j}" for i, j in edges] +
                        ["length:", repr(float(t.sum()))]))
with open(__file__.replace("make_spanning_tree.py", "spanning_tree.txt"), "w") as f:
    f.write("\n".join(out) + "\n")
