#!/usr/bin/env python3
"""Prints the reference values that the S scripts of this folder compare
with (pasted into them as c(...)):

- gower: Gower's coefficient for the mixed data frame of daisy.S, written
  out from its definition in numpy: numeric |x - y| / range, nominal 0 or 1,
  asymmetric binary without the 0-0 pairs, symmetric binary with them,
  missing values skipped; pairs in the dist order (1,2), (1,3) ...
- kmeans: the points of kmeans.S from their given centres by scikit-learn
  KMeans(init=centres, n_init=1, algorithm="lloyd"): labels and the
  within-cluster sums of squares.
"""
import numpy as np
from sklearn.cluster import KMeans

nan = np.nan
num = np.array([1, 3.5, nan, 7, 2, 4])
nom = np.array(["a", "b", "a", "c", "b", "a"])
asy = np.array([0, 1, 0, 1, 0, nan])
sym = np.array([1, 0, 0, 1, 1, 0])
n = len(num)
rng = np.nanmax(num) - np.nanmin(num)
out = []
for i in range(n):
    for j in range(i + 1, n):
        d = w = 0.0
        if not (np.isnan(num[i]) or np.isnan(num[j])):
            d += abs(num[i] - num[j]) / rng
            w += 1
        d += nom[i] != nom[j]
        w += 1
        if not (np.isnan(asy[i]) or np.isnan(asy[j])) and (asy[i] == 1 or asy[j] == 1):
            d += asy[i] != asy[j]
            w += 1
        d += sym[i] != sym[j]
        w += 1
        out.append(d / w)
print("gower <- c(" + ", ".join(repr(float(v)) for v in out) + ")")

x = np.array([[1, 1], [1.5, 2], [3, 4], [5, 7], [3.5, 5], [4.5, 5], [3.5, 4.5]])
start = x[[0, 3]]
km = KMeans(n_clusters=2, init=start, n_init=1, algorithm="lloyd", tol=0).fit(x)
print("labels:", km.labels_ + 1)
print("withinss:", [float(((x[km.labels_ == l] - km.cluster_centers_[l]) ** 2).sum()) for l in range(2)])
print("centers:", km.cluster_centers_.tolist())

# partition.S: the points, pam's optimum by exhaustive search with sklearn's
# silhouettes, and the smallest fanny objective scipy.optimize finds.
import itertools

from scipy.optimize import minimize
from scipy.spatial.distance import pdist, squareform
from sklearn.metrics import silhouette_samples

p = np.array([[1, 1], [2, 1], [1, 2], [2, 2.5], [8, 8], [9, 8], [8, 9.5], [12, 12]])
d = squareform(pdist(p))
for k in (2, 3):
    best = min(itertools.combinations(range(len(p)), k), key=lambda m: d[:, m].min(axis=1).sum())
    labels = np.array(best)[d[:, best].argmin(axis=1)]
    print("pam k=%d medoids" % k, [b + 1 for b in best], "objective", d[:, best].min(axis=1).sum() / len(p))
    print("  silhouettes", silhouette_samples(d, labels, metric="precomputed").round(7).tolist())


def fanny_objective(theta, k):
    u = np.exp(theta.reshape(len(p), k))
    u /= u.sum(axis=1, keepdims=True)
    w = u ** 2
    return sum((w[:, c, None] * w[None, :, c] * d).sum() / (2 * w[:, c].sum()) for c in range(k))


for k in (2, 3):
    r = minimize(fanny_objective, np.random.default_rng(1).normal(0, 1, len(p) * k), args=(k,),
                 method="BFGS", options={"gtol": 1e-10})
    print("fanny k=%d objective" % k, round(r.fun, 6))
    u = np.exp(r.x.reshape(len(p), k))
    print("  memberships", (u / u.sum(axis=1, keepdims=True)).round(4).tolist())

# hierarchy.S: scipy.cluster.hierarchy.linkage on the Euclidean distances
# of the points, each method's merge heights in increasing order and the
# agglomerative coefficient from the level at which each object first merges.
from scipy.cluster.hierarchy import linkage

h = np.array([[0, 0], [1, 0], [0, 3], [5, 5], [6, 7], [10, 0]])
for method in ["average", "single", "complete", "ward", "weighted"]:
    z = linkage(h, method)
    first = np.zeros(len(h))
    for a, b, height, _ in z:
        for side in (a, b):
            if side < len(h):
                first[int(side)] = height
    print(method, "heights", np.sort(z[:, 2]).round(7).tolist(), "ac", round(float(np.mean(1 - first / z[:, 2].max())), 7))
