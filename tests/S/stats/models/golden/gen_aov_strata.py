#!/usr/bin/env python3
# Writes ../aov_strata.S: a split-plot aov, y ~ A * B + Error(block/A),
# against numpy projections onto the strata (the block space less the
# mean, the whole-plot space less the blocks, and the rest), with each
# stratum's sequential sums of squares of the treatment terms projected
# into it; and the tables of effects and means of the balanced two-way
# layout, interaction included, against numpy cell means.
# Run from this folder with /usr/bin/python3: python3 gen_aov_strata.py
import os

import numpy as np

rng = np.random.default_rng(6227)
nb, na, nbb = 4, 3, 2
block = np.repeat(np.arange(nb), na * nbb)
A = np.tile(np.repeat(np.arange(na), nbb), nb)
B = np.tile(np.arange(nbb), nb * na)
n = len(block)
plot_effect = rng.normal(0, 1.0, (nb, na))
y = np.round(10 + 0.8 * block + np.array([0, 1.5, -0.5])[A] + 0.7 * B + 0.4 * (A == 2) * B
             + plot_effect[block, A] + rng.normal(0, 0.5, n), 3)


def dummies(codes, k):
    return np.eye(k)[codes]


def proj(M):
    if M.shape[1] == 0:
        return np.zeros((n, n))
    u, s, _ = np.linalg.svd(M, full_matrices=False)
    u = u[:, s > 1e-9 * max(s[0], 1)]
    return u @ u.T


one = np.ones((n, 1))
P1 = proj(one)
Pb = proj(dummies(block, nb))
Pp = proj(dummies(block * na + A, nb * na))
strata = [Pb - P1, Pp - Pb, np.eye(n) - Pp]

# treatment columns under treatment contrasts (any coding spans the same spaces)
XA = dummies(A, na)[:, 1:]
XB = dummies(B, nbb)[:, 1:]
XAB = np.column_stack([XA[:, i] * XB[:, j] for i in range(XA.shape[1]) for j in range(XB.shape[1])])
terms = [XA, XB, XAB]


def rank(M):
    if M.shape[1] == 0:
        return 0
    s = np.linalg.svd(M, compute_uv=False)
    return int(np.sum(s > 1e-9 * max(s[0], 1)))


tables = []
for Q in strata:
    yq = Q @ y
    rows, cols = [], np.zeros((n, 0))
    prev = 0.0
    prev_rank = 0
    for k, T in enumerate(terms):
        cols = np.column_stack([cols, Q @ T])
        r = rank(cols)
        fitted = proj(cols) @ yq
        ss = float(fitted @ fitted)
        if r > prev_rank:
            rows.append((k, r - prev_rank, ss - prev))
        prev, prev_rank = ss, r
    total_df = rank(Q)
    rdf = total_df - prev_rank
    rss = float(yq @ yq) - prev
    tables.append((rows, rdf, rss))

labels = ["A", "B", "A:B"]


def vec(v):
    return "c(" + ", ".join(repr(float(x)) for x in v) + ")"


lines = ["# A split-plot aov against numpy projections onto its strata, and the",
         "# tables of a balanced two-way layout; written by golden/gen_aov_strata.py.",
         "near <- function(a, b, tol = 1e-10) length(a) == length(b) && all(abs(a - b) <= tol * pmax(abs(b), 1e-300))",
         "d <- data.frame(block = factor(%s), A = factor(%s), B = factor(%s), y = %s)" % (
             vec(block + 1), vec(A + 1), vec(B + 1), vec(y)),
         "fit <- aov(y ~ A * B + Error(block / A), data = d)",
         "s <- summary(fit)",
         "names(s)"]
for i, (rows, rdf, rss) in enumerate(tables):
    names = [labels[k] for k, _, _ in rows] + (["Residuals"] if rdf > 0 else [])
    dfs = [d for _, d, _ in rows] + ([rdf] if rdf > 0 else [])
    sss = [v for _, _, v in rows] + ([rss] if rdf > 0 else [])
    lines.append("t <- s[[%d]]" % (i + 1))
    lines.append("c(stratum = %d, rows = all(attr(t, \"row.names\") == c(%s)), df = all(t$Df == %s), ss = near(t[[\"Sum of Sq\"]], %s))"
                 % (i + 1, ", ".join('"%s"' % x for x in names), vec(dfs), vec(sss)))
lines.append("s")

# model.tables of the two-way layout y ~ A * B (all 24 rows, balanced)
grand = y.mean()
mA = np.array([y[A == i].mean() for i in range(na)])
mB = np.array([y[B == j].mean() for j in range(nbb)])
mAB = np.array([[y[(A == i) & (B == j)].mean() for j in range(nbb)] for i in range(na)])
eAB = mAB - mA[:, None] - mB[None, :] + grand
lines += ["mt <- model.tables(aov(y ~ A * B, data = d))",
          "me <- model.tables(aov(y ~ A * B, data = d), type = \"means\")",
          "c(tables = T, A = near(mt$tables$A, %s), AB = near(as.vector(mt$tables[[\"A:B\"]]), %s)," % (
              vec(mA - grand), vec(eAB.ravel(order="F"))),
          "\tmeans = near(as.vector(me$tables[[\"A:B\"]]), %s), grand = near(me$grand.mean, %r))" % (
              vec(mAB.ravel(order="F")), float(grand)),
          "me",
          "r <- try(model.tables(aov(y ~ A * B, data = d[-1, ])))",
          "r <- try(aov(y ~ A + Error(block) + Error(A), data = d))",
          "# blocks as one error stratum: the within-block table is the one of",
          "# blocks as a treatment, printed with the call",
          "e <- data.frame(block = factor(rep(1:3, c(4, 4, 4))), t = factor(rep(1:4, 3)),",
          "\ty = c(5, 7, 6, 9, 4, 6, 6, 8, 6, 9, 7, 10))",
          "fit <- aov(y ~ t + Error(block), data = e)",
          "fit",
          "w <- summary(fit)$Within",
          "b <- summary(aov(y ~ block + t, data = e))",
          "near(w[[\"Sum of Sq\"]], b[[\"Sum of Sq\"]][2:3])"]

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "aov_strata.S"), "w") as f:
    f.write("\n".join(lines) + "\n")
