#!/usr/bin/env python3
"""Writes avas_reference.S: avas against its algorithm written here from the
method's steps in double precision (the super smoother and the running-line
smoother of tests/unit/stats/smooth/golden/make_smooth.py, the backfitting, the
variance step with its trapezoidal integration, the R-squared window), on
y = exp(x1 + x2)(1 + noise) with 10% and with 1% noise.  The routine works
in single precision, so the R-squared of its first outer iterations is
checked to 2e-3 and its response transformation to a correlation of 0.9999
with the reference's after as many iterations.

With 1% noise the reference itself moves away from log y after its first
outer iteration: the variance smoother's span, chosen by cross-validation
on the first residuals and kept, follows their pattern, not the noise.
"""
import os
import sys

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../../unit/smooth/golden"))
import make_smooth as ref  # noqa: E402

ref.RATIO = float(np.float32(1e-4))  # the AVAS copy's ratio floor


def s_vec(v):
    return "c(" + ", ".join(repr(float(a)) for a in v) + ")"


def smooth(x, y, w):
    return ref.supsmu(x, y, w, 1, 0.0, 5.0)[0]  # AVAS's span 0 and bass 5


def rlsmo(x, y, w, span):
    if span == 0:
        span = ref.rlsmo_cv(x, y, w)
    smo = ref.line_fit(x, y, w, span, False)[0]
    return smo + (w * y).sum() / w.sum(), span


def backfit(e, X, tx, w, W, rsq, maxit=20, thr=0.01):
    n, p = X.shape
    e = e - tx.sum(1)
    orders = [np.argsort(X[:, i], kind="stable") for i in range(p)]
    passes = 0
    while True:
        r0, passes = rsq, passes + 1
        for i in range(p):
            o = orders[i]
            pr = e[o] + tx[o, i]
            s = smooth(X[o, i], pr, w[o])
            s -= (w[o] * s).sum() / W
            rsq = 1 - (w[o] * (pr - s) ** 2).sum() / W
            tx[o, i] = s
            e[o] = pr - s
        if not (passes < maxit and abs(rsq - r0) > thr and p > 1):
            return rsq


def integrate(u, v, y):
    out = np.zeros(len(y))
    for j, yj in enumerate(y):
        if yj <= u[0]:
            out[j] = (yj - u[0]) * v[0]
            continue
        s, i = 0.0, 1
        while i < len(u) and u[i] < yj:
            s += (u[i] - u[i - 1]) * (v[i] + v[i - 1]) / 2
            i += 1
        if yj > u[-1]:
            s += (yj - u[-1]) * v[-1]
        else:
            d = yj - u[i - 1]
            s += 0.5 * d * (2 * v[i - 1] + d * (v[i] - v[i - 1]) / (u[i] - u[i - 1]))
        out[j] = s
    return out


def avas(X, y, thr=0.01, maxit=20):
    n, p = X.shape
    w = np.ones(n)
    W = w.sum()
    m = (w * y).sum() / W
    ty = (y - m) / np.sqrt((w * y * y).sum() / W - m * m)
    tx = np.zeros((n, p))
    rsq = backfit(ty.copy(), X, tx, w, W, 0.0)
    span, window, slot, history = 0.0, [100.0] * 3, 0, []
    while True:
        fit = tx.sum(1)
        r = ty - fit
        r[np.abs(r) < 1e-10] = 1e-10
        o = np.argsort(fit, kind="stable")
        sm, span = rlsmo(fit[o], np.log(np.abs(r))[o], w[o], span)
        new = integrate(fit[o], np.exp(-sm), ty[o])
        ty[o] = new - (w[o] * new).sum() / W
        ty /= np.sqrt((w / W * ty * ty).sum())
        tx /= np.sqrt((w / W * fit * fit).sum())
        backfit(ty.copy(), X, tx, w, W, rsq)
        rsq = 1 - (w / W * (ty - tx.sum(1)) ** 2).sum()
        history.append(rsq)
        window[slot], slot = rsq, (slot + 1) % 3
        if max(window) - min(window) <= thr or len(history) >= maxit:
            return ty, history, span


rng = np.random.default_rng(6603)
n = 100
x1, x2 = rng.uniform(size=n), rng.uniform(size=n)
X = np.column_stack([x1, x2])
lines = ["# avas against its algorithm written from the method's steps in double",
         "# precision (made by make_avas.py; do not edit), on y = exp(x1 + x2)(1 + noise)",
         "# with 10% and 1% noise: the R-squared of the outer iterations, the",
         "# iteration count and the response transformation.  With 1% noise the",
         "# algorithm itself falls from its first iteration's R-squared.",
         "x1 <- " + s_vec(x1), "x2 <- " + s_vec(x2)]
for tag, noise in [("ten", 0.1), ("one", 0.01)]:
    y = np.exp(x1 + x2) * (1 + rng.normal(0, noise, n))
    ty, history, span = avas(X, y)
    lines += ["y.%s <- %s" % (tag, s_vec(y)), "ty.%s <- %s" % (tag, s_vec(ty)),
              "rsq.%s <- %s" % (tag, s_vec(history)),
              "a <- avas(cbind(x1, x2), y.%s)" % tag,
              "a$iter == length(rsq.%s)" % tag,
              "max(abs(a$iters[, 2] - rsq.%s)) < 2e-3" % tag,
              "cor(a$ty, ty.%s) > 0.9999" % tag,
              "abs(a$span - %r) < 1e-6" % span]
lines += ["# with 1% noise the first iteration comes closest to log y",
          "rsq.one[1] > max(rsq.one[-1])"]
open(os.path.join(here, "avas_reference.S"), "w").write("\n".join(lines) + "\n")
