#!/usr/bin/env python3
"""Writes clustering.txt: references for distances and hierarchical
clustering.

- "dist METRIC n p x: ... want: ...": a held-out matrix (rows the objects,
  NaN for missing values) and its packed distances (pairs (1,2), (1,3) ...):
  scipy.spatial.distance.pdist (euclidean, chebyshev, cityblock) over the
  pairs of present values, the sum rescaled by p / k; the binary rule
  (share of the variables where at least one row is non-zero in which they
  differ) in numpy.
- "hclust METHOD n p x: ... height: ... groups K: ...": points, the merge
  heights of scipy.cluster.hierarchy.linkage (single, complete, average on
  Euclidean distances), and fcluster's groups for several k (maxclust) and
  one height h between two merge heights (distance).
"""
import numpy as np
from scipy.cluster.hierarchy import fcluster, linkage
from scipy.spatial.distance import pdist

rng = np.random.default_rng(20261230)
out = ["# made by make_clustering.py; do not edit"]


def nums(values):
    return " ".join(repr(float(v)) for v in values)


x = rng.normal(0, 2, (9, 4)).astype(np.float32)
x[rng.random(x.shape) < 0.15] = np.nan
x[2, :] = [0, 3, 0, 0.5]
x[5, :] = [0, np.nan, 0, 0]
n, p = x.shape
for metric, scipy_name in [("euclidean", "euclidean"), ("maximum", "chebyshev"),
                           ("manhattan", "cityblock"), ("binary", None)]:
    want = []
    for i in range(n):
        for j in range(i + 1, n):
            ok = ~(np.isnan(x[i]) | np.isnan(x[j]))
            a, b = x[i, ok].astype(np.float64), x[j, ok].astype(np.float64)
            k = ok.sum()
            if metric == "binary":
                a, b = (a != 0), (b != 0)
                either = (a | b).sum()
                want.append(np.nan if either == 0 else (a != b).sum() / either)
            elif k == 0:
                want.append(np.nan)
            else:
                v = pdist(np.vstack([a, b]), scipy_name)[0]
                if metric == "euclidean":
                    v = np.sqrt(v * v * p / k)
                elif metric == "manhattan":
                    v = v * p / k
                want.append(v)
    out.append(f"dist {metric} {n} {p} x: {nums(x.ravel(order='F'))} want: {nums(want)}")

for n, p in [(12, 2), (30, 3)]:
    pts = rng.normal(0, 1, (n, p)).astype(np.float32)
    d = pdist(pts.astype(np.float64))
    for method in ["single", "complete", "average"]:
        z = linkage(d, method)
        heights = z[:, 2]
        line = f"hclust {method} {n} {p} x: {nums(pts.ravel(order='F'))} height: {nums(heights)}"
        for k in (1, 2, 3, 5):
            line += f" groups{k}: " + " ".join(str(g) for g in fcluster(z, k, "maxclust"))
        h = (heights[n // 2] + heights[n // 2 + 1]) / 2
        line += f" cut: {h!r} groups: " + " ".join(str(g) for g in fcluster(z, h, "distance"))
        out.append(line)

with open(__file__.replace("make_clustering.py", "clustering.txt"), "w") as f:
    f.write("\n".join(out) + "\n")
