#!/usr/bin/env python3
"""Writes smooth_spline.S: smooth.spline against a dense penalised
least-squares solve in numpy (the B-spline basis from scipy's BSpline).

The reference fit collapses tied x itself (summed weights, weighted mean
of y), scales the weights to mean 1 and x to [0, 1], places the knots as
the smoothing spline does, and solves (B'WB + lambda P) c = B'Wy densely.
It is checked for df 5 (the lambda whose hat-matrix trace is 5, by brentq),
for a given lambda, for the GCV and CV minima over s with
lambda = ratio 256^(3s - 1) (a fine grid refined by a bounded search), and
for derivatives of the fit, linear past the ends.  scipy's
make_smoothing_spline, the exact natural spline, is compared at the same
trace; the penalty's constant 0.333 in place of 1/3 keeps the two apart by
the amount printed.
"""
import os
import sys

import numpy as np
from scipy.interpolate import BSpline, make_smoothing_spline
from scipy.optimize import brentq, minimize_scalar

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "..", "unit", "stats", "smooth", "golden"))
from spline_bands import bands, inner_knots  # noqa: E402

rng = np.random.default_rng(6520261230)


def vec(v):
    return "c(" + ", ".join(repr(float(a)) for a in np.ravel(v)) + ")"


class Reference:
    """The dense fit of collapsed, normalised data on [0, 1]."""

    def __init__(self, x, y, w):
        ux = np.unique(x)
        ix = np.searchsorted(ux, x)
        wbar = np.bincount(ix, weights=w)
        self.yin = np.bincount(ix, weights=w * y) / wbar
        self.wbar = wbar / wbar[wbar > 0].mean()
        self.ux, self.lo, self.range = ux, ux[0], ux[-1] - ux[0]
        u = (ux - ux[0]) / self.range
        k = inner_knots(len(u))
        inner = [u[(j - 1) * (len(u) - 1) // (k - 1)] for j in range(1, k + 1)]
        t = np.concatenate([[u[0]] * 3, inner, [u[-1]] * 3])
        self.t, m, P, H, r, B, W, BWB, Pd = bands(u, self.yin, np.sqrt(self.wbar), t)
        self.u, self.B, self.W, self.BWB, self.Pd, self.r = u, B, W, BWB, Pd, r
        self.ratio = H[0, 2:m - 3].sum() / P[0, 2:m - 3].sum()
        self.S = W.sum()

    def fit(self, lam):
        A = self.BWB + lam * self.Pd
        c = np.linalg.solve(A, self.r)
        lev = self.W * np.einsum("ij,jk,ik->i", self.B, np.linalg.inv(A), self.B)
        return c, self.B @ c, lev

    def lam(self, s):
        return self.ratio * 256.0 ** (3 * s - 1)

    def gcv(self, s):
        _, f, lev = self.fit(self.lam(s))
        return (self.W * (self.yin - f) ** 2).sum() / self.S / (1 - lev.sum() / self.S) ** 2

    def cv(self, s):
        _, f, lev = self.fit(self.lam(s))
        return (self.W * ((self.yin - f) / (1 - lev)) ** 2).sum() / self.S

    def df_lam(self, df):
        return self.lam(brentq(lambda s: self.fit(self.lam(s))[2].sum() - df, -0.5, 1.5, xtol=1e-14))

    def best(self, crit):
        grid = np.linspace(0, 1.5, 1501)
        vals = np.array([crit(g) for g in grid])
        k = int(np.argmin(vals))
        assert 5 <= k <= 1495, "the minimum must lie inside the searched interval"
        s = minimize_scalar(crit, bounds=(grid[k - 1], grid[k + 1]), method="bounded",
                            options={"xatol": 1e-12}).x
        return self.lam(s)

    def predict(self, c, x, nu):
        u = (np.asarray(x, float) - self.lo) / self.range
        sp = BSpline(self.t, c, 3)
        inside = np.clip(u, 0, 1)
        v = sp(inside, nu=nu)
        if nu == 0:
            v = v + sp(inside, nu=1) * (u - inside)
        elif nu >= 2:
            v = np.where(u == inside, v, 0.0)
        return v / self.range ** nu


lines = [
    "# smooth.spline against a dense penalised least-squares solve in numpy",
    "# (made by make_smooth_spline.py; do not edit): df matching, a given",
    "# penalty, GCV and CV, weights with tied x, the knot subset of 200",
    "# distinct values, predict with derivatives, and the errors.",
]
# 40 distinct x of which 12 are tied (52 observations), uneven weights.
ux = np.sort(rng.choice(np.arange(0, 5000), size=40, replace=False) / 500.0)
x = np.concatenate([ux, rng.choice(ux, size=12)])
order = rng.permutation(len(x))
x = x[order]
y = np.round(np.sin(x) + rng.normal(0, 0.3, len(x)), 3)
w = np.round(rng.uniform(0.5, 3, len(x)), 2)
ref = Reference(x, y, w)
lines += [f"xt <- {vec(x)}", f"yt <- {vec(y)}", f"wt <- {vec(w)}"]

c5, f5, lev5 = ref.fit(ref.df_lam(5))
lines += [
    "f5 <- smooth.spline(xt, yt, wt, df = 5)",
    f"all(f5$x == {vec(ref.ux)})",
    f"max(abs(f5$yin - {vec(ref.yin)})) < 1e-12",
    f"max(abs(f5$w - {vec(ref.wbar)})) < 1e-12",
    "abs(f5$df - 5) < 1e-6",
    f"max(abs(f5$y - {vec(f5)})) < 1e-6",
    f"max(abs(f5$lev - {vec(lev5)})) < 1e-6",
]
# The exact natural spline of scipy at the same trace, on the data as given.
lam_sp = brentq(lambda lam: np.trace(np.column_stack([
    make_smoothing_spline(ref.ux, e, ref.wbar, lam=lam)(ref.ux) for e in np.eye(len(ref.ux))])) - 5,
    1e-6, 10, xtol=1e-14)
sp5 = make_smoothing_spline(ref.ux, ref.yin, ref.wbar, lam=lam_sp)(ref.ux)
print("scipy's natural spline at trace 5 differs from the dense fit by", np.abs(sp5 - f5).max())
lines.append(f"max(abs(f5$y - {vec(sp5)})) < {float(10 * np.abs(sp5 - f5).max() + 1e-8):.1e}")

lam = 2e-4
cg, fg, levg = ref.fit(lam)
gcv = (ref.W * (ref.yin - fg) ** 2).sum() / ref.S / (1 - levg.sum() / ref.S) ** 2
lines += [
    f"fl <- smooth.spline(xt, yt, wt, spar = {lam!r})",
    f"max(abs(fl$y - {vec(fg)})) < 1e-10",
    f"max(abs(fl$lev - {vec(levg)})) < 1e-9",
    f"abs(fl$df - {levg.sum()!r}) < 1e-9",
    f"abs(fl$cv.crit - {gcv!r}) < 1e-10",
    f"abs(fl$pen.crit - {(ref.W * (ref.yin - fg) ** 2).sum()!r}) < 1e-10",
]
for name, crit, extra in (("GCV", ref.gcv, ""), ("CV", ref.cv, ", cv = T")):
    lam = ref.best(crit)
    _, fb, _ = ref.fit(lam)
    s = np.log(lam / ref.ratio) / np.log(256) / 3 + 1 / 3
    lines += [
        f"fb <- smooth.spline(xt, yt, wt{extra})",
        f"max(abs(fb$y - {vec(fb)})) < 1e-5",
        f"abs(fb$cv.crit - {crit(s)!r}) < 1e-9",
    ]
xnew = np.array([-1.0, 0.3, 2.5, 4.0, 7.77, 9.0, 10.0, 12.0])
lines.append(f"xn <- {vec(xnew)}")
for nu, tol in ((0, 1e-6), (1, 1e-5), (2, 1e-4)):
    args = "" if nu == 0 else f", deriv = {nu}"
    lines.append(f"max(abs(predict(f5, xn{args})$y - {vec(ref.predict(c5, xnew, nu))})) < {tol}")

# 200 distinct x: the knot subset (100 inner knots), unit weights.
x2 = np.sort(rng.uniform(0, 3, 200))
y2 = np.round(np.cos(2 * x2) + rng.normal(0, 0.2, 200), 4)
ref2 = Reference(x2, y2, np.ones(200))
_, f2, _ = ref2.fit(ref2.df_lam(6))
lines += [
    f"x2 <- {vec(x2)}",
    f"y2 <- {vec(y2)}",
    "f2 <- smooth.spline(x2, y2, df = 6)",
    f"length(f2$fit$coef) == {len(ref2.t) - 4}",
    f"max(abs(f2$y - {vec(f2)})) < 1e-6",
]
lines += [
    "# The caller's weights are not changed: a second fit is the same.",
    "wcopy <- wt",
    "all(smooth.spline(xt, yt, wt, df = 5)$y == f5$y) && all(wt == wcopy)",
    "print(f5)",
    "xs <- c(1, 2, 3, 1, 2, 3)",
    "r <- try(smooth.spline(xs, c(1, 2, 3, 4, 5, 6)))",
    "r <- try(smooth.spline(c(1, NA, 3, 4, 5), c(1, 2, 3, 4, 5)))",
    "r <- try(smooth.spline(xt, yt, df = 41))",
    "r <- try(smooth.spline(xt, yt, df = 5, spar = 0.1))",
    "r <- try(smooth.spline(xt, yt, -wt))",
    "r <- try(smooth.spline(double(0), double(0)))",
    "r <- try(predict(f5, xn, deriv = 4))",
    "# No penalty on more coefficients than points: the band factorisation fails.",
    "r <- try(smooth.spline(xt, yt, spar = 0))",
]
open(os.path.join(here, "smooth_spline.S"), "w").write("\n".join(lines) + "\n")
