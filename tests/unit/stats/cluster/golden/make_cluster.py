#!/usr/bin/env python3
"""Writes cluster.txt: independent references for the cluster routines.
Each line is "name: numbers"; matrices are by columns.

- dist.*: held-out points and scipy.spatial.distance.pdist (euclidean,
  cityblock, chebyshev) in the column-wise pair order (1,2), (1,3) ...
- link.<method>.*: points, and for every merge of
  scipy.cluster.hierarchy.linkage on their Euclidean distances the sorted
  member objects (from 1) followed by the height, merges in scipy's order.
- pam<t>.*: points, and for k = 2 and 3 the smallest mean distance to the
  nearest medoid over every k-subset (exhaustive search); the build and
  swap averages of the numpy build-and-swap in pam_reference.py (a local
  search, which may stop above the optimum), the labels of its medoids
  (numbered by first appearance) and
  sklearn.metrics.silhouette_samples(metric="precomputed") for them.
- km.*: points, starting centres, and sklearn KMeans(init=centres,
  n_init=1, algorithm="lloyd"): labels (from 1), centres, inertia; and
  km.hw*: other starts with the labels, centres and sums of squares of
  the numpy AS 136 transcription in as136.py.
- ell.*: points and the area of the smallest enclosing ellipse by a numpy
  Khachiyan iteration to tolerance 0.01, scaled to hold every point.
"""
import itertools

import numpy as np
from scipy.cluster.hierarchy import linkage
from scipy.spatial.distance import pdist, squareform
from sklearn.cluster import KMeans
from sklearn.metrics import silhouette_samples

from as136 import kmeans_as136
from pam_reference import pam_ref

rng = np.random.default_rng(71)
out = ["# made by make_cluster.py; do not edit"]


def put(name, values):
    out.append(name + ": " + " ".join(repr(float(v)) for v in np.ravel(values, order="F")))


x = rng.normal(0, 3, (9, 4))
put("dist.x", x)
for name, metric in [("euclidean", "euclidean"), ("manhattan", "cityblock"), ("maximum", "chebyshev")]:
    put("dist." + name, pdist(x, metric))

pts = rng.normal(0, 1, (12, 2)) + np.repeat([[0, 0], [4, 0], [0, 5]], 4, axis=0)
put("link.x", pts)
for method in ["average", "single", "complete", "ward", "weighted"]:
    z = linkage(pts, method)
    members = {i: [i + 1] for i in range(len(pts))}
    rows = []
    for s, (a, b, h, _) in enumerate(z):
        m = sorted(members[int(a)] + members[int(b)])
        members[len(pts) + s] = m
        rows.extend(m + [h])
    put("link." + method, rows)

for t in range(3):
    n = 14
    p = rng.normal(0, 1, (n, 2)) + np.repeat([[0, 0], [3, 1], [1, 4]], [5, 5, 4], axis=0) * (t + 1) / 2
    put("pam%d.x" % t, p)
    d = squareform(pdist(p))
    for k in (2, 3):
        best, med = None, None
        for m in itertools.combinations(range(n), k):
            v = d[:, m].min(axis=1).sum() / n
            if best is None or v < best - 1e-12:
                best, med = v, m
        put("pam%d.k%d.objective" % (t, k), [best])
        build, swap, med = pam_ref(d, k)
        put("pam%d.k%d.pam" % (t, k), [build, swap])
        near = np.array(med)[d[:, med].argmin(axis=1)]
        labels, seen = [], {}
        for j in near:
            seen.setdefault(j, len(seen) + 1)
            labels.append(seen[j])
        put("pam%d.k%d.labels" % (t, k), labels)
        put("pam%d.k%d.widths" % (t, k), silhouette_samples(d, labels, metric="precomputed"))

blobs = rng.normal(0, 0.6, (60, 2)) + np.repeat([[0, 0], [5, 1], [2, 6]], 20, axis=0)
start = blobs[[0, 25, 45]]
put("km.x", blobs)
put("km.start", start)
km = KMeans(n_clusters=3, init=start, n_init=1, algorithm="lloyd", tol=0).fit(blobs)
put("km.labels", km.labels_ + 1)
put("km.centers", km.cluster_centers_)
put("km.inertia", [km.inertia_])
# Two starts in one group: here the Hartigan-Wong transfers and Lloyd's
# iteration may end apart, so the reference is the AS 136 transcription.
for name, rows in [("hw1", [0, 1, 25]), ("hw2", [3, 40, 41, 59])]:
    labels, centres, wss, fault = kmeans_as136(blobs, blobs[rows], 10)
    put("km.%s.start" % name, blobs[rows])
    put("km.%s.labels" % name, labels)
    put("km.%s.centers" % name, centres)
    put("km.%s.wss" % name, wss)


def khachiyan(points, tol):
    n, dim = points.shape
    q = np.vstack([points.T, np.ones(n)])
    u = np.full(n, 1 / n)
    err = 1 + tol
    while err > tol:
        x = q @ np.diag(u) @ q.T
        m = np.einsum("ij,ji->i", q.T @ np.linalg.inv(x), q)
        j = np.argmax(m)
        step = (m[j] - dim - 1) / ((dim + 1) * (m[j] - 1))
        new = (1 - step) * u
        new[j] += step
        err = np.linalg.norm(new - u)
        u = new
    c = points.T @ u
    a = np.linalg.inv(points.T @ np.diag(u) @ points - np.outer(c, c)) / dim
    r = max((pt - c) @ a @ (pt - c) for pt in points)
    return np.pi / np.sqrt(np.linalg.det(a / r))


ell = rng.normal(0, 1, (30, 2)) @ np.array([[2, 0.5], [0, 1]])
put("ell.x", ell)
put("ell.area", [khachiyan(ell, 0.01)])

with open(__file__.replace("make_cluster.py", "cluster.txt"), "w") as f:
    f.write("\n".join(out) + "\n")
