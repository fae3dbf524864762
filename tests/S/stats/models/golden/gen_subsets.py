#!/usr/bin/env python3
# Writes ../subsets.S: stepwise and leaps against a brute-force numpy
# enumeration of every subset (weighted least squares, with and without the
# intercept): the best residual sums of squares of each size with their
# variables, the greedy forward and backward paths and an Efroymson path
# with a removal, with their F statistics, and Mallows' Cp.
# Run from this folder with /usr/bin/python3: python3 gen_subsets.py
import itertools
import os

import numpy as np

rng = np.random.default_rng(6225)
n, m = 30, 5
X = np.round(rng.normal(0, 1, (n, m)), 3)
w = np.round(rng.uniform(0.5, 2, n), 3)
y = np.round(1 + 1.5 * X[:, 0] - 0.8 * X[:, 2] + 0.3 * X[:, 3] + rng.normal(0, 0.7, n), 4)

# An Efroymson path that removes a variable: x3 tracks x1 + x2, which y
# nearly follows, so x3 enters first and goes once both others are in.
n2 = 40
a = np.round(rng.normal(0, 1, n2), 3)
b = np.round(rng.normal(0, 1, n2), 3)
c = np.round(a + b + rng.normal(0, 0.3, n2), 3)
e = np.round(rng.normal(0, 1, n2), 3)
X2 = np.column_stack([a, b, c, e])
y2 = np.round(1.2 * a + 0.8 * b + rng.normal(0, 0.2, n2), 4)
w2 = np.ones(n2)


def rss(X, y, w, cols, intercept):
    parts = ([np.ones(len(y))] if intercept else []) + [X[:, j] for j in cols]
    if not parts:
        return float(np.sum(w * y * y))
    A = np.column_stack(parts) * np.sqrt(w)[:, None]
    b = y * np.sqrt(w)
    coef, *_ = np.linalg.lstsq(A, b, rcond=None)
    r = b - A @ coef
    return float(r @ r)


def best_subsets(X, y, w, intercept, size_max, nbest):
    out = []
    for k in range(1, size_max + 1):
        fits = sorted((rss(X, y, w, s, intercept), s) for s in itertools.combinations(range(X.shape[1]), k))
        out += [(k, v, s) for v, s in fits[:nbest]]
    return out


def forward(X, y, w, intercept):
    inset, steps = [], []
    R = rss(X, y, w, [], intercept)
    while len(inset) < X.shape[1]:
        cand = [(rss(X, y, w, inset + [j], intercept), j) for j in range(X.shape[1]) if j not in inset]
        new, j = min(cand)
        p = len(inset) + 1 + intercept
        steps.append((j + 1, new, (R - new) / (new / (len(y) - p))))
        inset.append(j)
        R = new
    return steps


def backward(X, y, w, intercept):
    inset, steps = list(range(X.shape[1])), []
    while inset:
        k = len(inset) + intercept
        R = rss(X, y, w, inset, intercept)
        cand = [(rss(X, y, w, [i for i in inset if i != j], intercept), j) for j in inset]
        new, j = min(cand)
        steps.append((-(j + 1), new, (new - R) / (R / (len(y) - k))))
        inset.remove(j)
    return steps


def efroymson(X, y, w, fin, fout):
    # With an intercept: size counts it; the newest entry is no removal candidate.
    inset, steps, newest = [], [], None
    n = len(y)
    while True:
        if len(inset) >= X.shape[1]:
            break
        R = rss(X, y, w, inset, True)
        new, j = min((rss(X, y, w, inset + [j], True), j) for j in range(X.shape[1]) if j not in inset)
        size = len(inset) + 1
        F = (R - new) / (new / (n - size - 1))
        if F < fin:
            break
        inset.append(j)
        newest = j
        steps.append((j + 1, new, F))
        while len(inset) >= 2:
            size = len(inset) + 1
            R = rss(X, y, w, inset, True)
            new, k = min((rss(X, y, w, [i for i in inset if i != k], True), k) for k in inset if k != newest)
            F = (new - R) / (R / (n - size))
            if F >= fout:
                break
            steps.append((-(k + 1), new, F))
            inset.remove(k)
    return steps


def vec(v):
    return "c(" + ", ".join(repr(float(x)) for x in v) + ")"


def ivec(v):
    return "c(" + ", ".join(str(int(x)) for x in v) + ")"


def which_rows(sets, m):
    return ivec([1 if j in s else 0 for s in sets for j in range(m)])


lines = [
    "# Stepwise and all-subsets regression against a brute-force numpy",
    "# enumeration of every subset; written by golden/gen_subsets.py.",
    "near <- function(a, b, tol = 1e-10) length(a) == length(b) && all(abs(a - b) <= tol * pmax(abs(b), 1e-300))",
    "rows <- function(w) as.vector(t(w + 0))",
    "x <- matrix(" + vec(X.ravel(order="F")) + f", {n}, {m})",
    'dimnames(x) <- list(NULL, c("x1", "x2", "x3", "x4", "x5"))',
    "w <- " + vec(w),
    "y <- " + vec(y),
]

for label, call, intercept, size_max, nbest in [
        ("exhaustive", 'stepwise(x, y, w, method = "exhaustive", plot = F)', True, m, 3),
        ("origin", 'stepwise(x, y, w, intercept = F, method = "exhaustive", size.max = 3, nbest = 2)', False, 3, 2)]:
    best = best_subsets(X, y, w, intercept, size_max, nbest)
    lines += [f"s <- {call}",
              f"c({label} = T, rss = near(s$rss, {vec([v for _, v, _ in best])}), "
              f"size = all(s$size == {ivec([k for k, _, _ in best])}), "
              f"which = all(rows(s$which) == {which_rows([st for _, _, st in best], m)}))"]

for label, call, steps in [
        ("forward", 'stepwise(x, y, w, method = "forward")', forward(X, y, w, True)),
        ("backward", 'stepwise(x, y, w, method = "backward")', backward(X, y, w, True))]:
    sets, cur = [], set(range(m)) if label == "backward" else set()
    for v, _, _ in steps:
        (cur.discard if v < 0 else cur.add)(abs(v) - 1)
        sets.append(set(cur))
    lines += [f"s <- {call}",
              f"c({label} = T, rss = near(s$rss, {vec([r for _, r, _ in steps])}), "
              f"f = near(s$f.stat, {vec([f for _, _, f in steps])}), "
              f"which = all(rows(s$which) == {which_rows(sets, m)}))"]

ef = efroymson(X2, y2, w2, 4.0, 4.0)
assert any(v < 0 for v, _, _ in ef), "the Efroymson data must give a removal"
sets, cur = [], set()
for v, _, _ in ef:
    (cur.discard if v < 0 else cur.add)(abs(v) - 1)
    sets.append(set(cur))
lines += ["x2 <- matrix(" + vec(X2.ravel(order="F")) + f", {n2}, 4)",
          "y2 <- " + vec(y2),
          "s <- stepwise(x2, y2, f.crit = c(4, 4))",
          "dimnames(s$which)[[1]]",
          f"c(efroymson = T, rss = near(s$rss, {vec([r for _, r, _ in ef])}), "
          f"f = near(s$f.stat, {vec([f for _, _, f in ef])}), "
          f"which = all(rows(s$which) == {which_rows(sets, 4)}))"]

best = best_subsets(X, y, w, True, m, 4)
full = rss(X, y, w, range(m), True)
s2 = full / (n - m - 1)
cp = [v / s2 + 2 * (k + 1) - n for k, v, _ in best]
ybar = np.sum(w * y) / np.sum(w)
tss = float(np.sum(w * (y - ybar) ** 2))
adj = [1 - (v / (n - k - 1)) / (tss / (n - 1)) for k, v, _ in best]
lines += ["l <- leaps(x, y, w, nbest = 4)",
          f"c(leaps = T, Cp = near(l$Cp, {vec(cp)}), size = all(l$size == {ivec([k + 1 for k, _, _ in best])}), "
          f"which = all(rows(l$which) == {which_rows([st for _, _, st in best], m)}))",
          'l <- leaps(x, y, w, method = "adjr2", nbest = 4)',
          f"c(adjr2 = T, value = near(l$adjr2, {vec(adj)}))"]

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "subsets.S"), "w") as f:
    f.write("\n".join(lines) + "\n")
