#!/usr/bin/env python3
"""Writes splines_basis.S: bs and ns against scipy's BSpline.

bs's columns are BSpline.design_matrix's on the knots at the quantiles of x
(numpy's linear-interpolation quantiles), the first dropped without an
intercept.  For ns, the natural cubic splines are the cubic B-spline
combinations with no second derivative at the boundary knots (the null
space of those two rows, scipy.linalg.null_space), linear past them; fits
and predictions on new data, which depend on the spanned space only, are
the least-squares fits on that space.
"""
import os

import numpy as np
from scipy.interpolate import BSpline
from scipy.linalg import null_space

here = os.path.dirname(os.path.abspath(__file__))
rng = np.random.default_rng(65652026)


def vec(v):
    return "c(" + ", ".join(repr(float(a)) for a in np.ravel(v)) + ")"


n = 60
x = np.round(rng.uniform(0, 6, n), 3)
y = np.round(np.sin(x) + rng.normal(0, 0.2, n), 4)
a, b = x.min(), x.max()
xn = np.array([0.5, 1.7, 3.0, 4.25, 5.5])
lines = [
    "# bs and ns against scipy's BSpline (made by make_splines_basis.py; do not",
    "# edit): the basis columns, lm fits over them and predictions on new data",
    "# that remake the basis with the fit's knots.",
    f"x <- {vec(x)}",
    f"y <- {vec(y)}",
    f"xn <- {vec(xn)}",
]

knots = np.quantile(x, [1 / 3, 2 / 3])
t = np.concatenate([[a] * 4, knots, [b] * 4])
B = BSpline.design_matrix(x, t, 3).toarray()
lines += [
    "b5 <- bs(x, df = 5)",
    f"max(abs(attr(b5, \"knots\") - {vec(knots)})) < 1e-14",
    f"max(abs(unclass(b5) - matrix({vec(B[:, 1:].T)}, {n}, 5))) < 1e-14",
]
D = np.column_stack([np.ones(n), B[:, 1:]])
coef = np.linalg.lstsq(D, y, rcond=None)[0]
Dn = np.column_stack([np.ones(len(xn)), BSpline.design_matrix(xn, t, 3).toarray()[:, 1:]])
lines += [
    "fb <- lm(y ~ bs(x, df = 5))",
    f"max(abs(fitted(fb) - {vec(D @ coef)})) < 1e-10",
    f"max(abs(predict(fb, data.frame(x = xn)) - {vec(Dn @ coef)})) < 1e-10",
]
# Degree 2 on given knots with the intercept column, in a model without one.
k2 = np.array([1.5, 3.0, 4.5])
t2 = np.concatenate([[a] * 3, k2, [b] * 3])
B2 = BSpline.design_matrix(x, t2, 2).toarray()
c2 = np.linalg.lstsq(B2, y, rcond=None)[0]
lines += [
    "f2 <- lm(y ~ bs(x, knots = c(1.5, 3, 4.5), degree = 2, intercept = T) - 1)",
    f"max(abs(fitted(f2) - {vec(B2 @ c2)})) < 1e-10",
    f"max(abs(predict(f2, data.frame(x = xn)) - {vec(BSpline.design_matrix(xn, t2, 2).toarray() @ c2)})) < 1e-10",
]

kn = np.quantile(x, [0.25, 0.5, 0.75])
tn = np.concatenate([[a] * 4, kn, [b] * 4])
m = len(tn) - 4
const = np.array([[BSpline(tn, np.eye(m)[j], 3)(e, nu=2) for j in range(m)] for e in (a, b)])
N = null_space(const)
Bn = BSpline.design_matrix(x, tn, 3).toarray() @ N
theta = np.linalg.lstsq(Bn, y, rcond=None)[0]
f = BSpline(tn, N @ theta, 3)
xo = np.concatenate([[-1.0], xn, [7.0]])
inside = np.clip(xo, a, b)
pred = f(inside) + f(inside, nu=1) * (xo - inside)
lines += [
    "fn <- lm(y ~ ns(x, df = 4))",
    f"max(abs(fitted(fn) - {vec(Bn @ theta)})) < 1e-10",
    f"max(abs(predict(fn, data.frame(x = {vec(xo)})) - {vec(pred)})) < 1e-10",
    "gn <- glm(y ~ ns(x, df = 4))",
    f"max(abs(predict(gn, data.frame(x = {vec(xo)})) - {vec(pred)})) < 1e-10",
    "dim(ns(x, df = 4))",
    "r <- try(bs(x, df = 2))",
    "r <- try(ns(x, knots = c(-1, 2)))",
    "r <- try(bs(character(3)))",
]
open(os.path.join(here, "splines_basis.S"), "w").write("\n".join(lines) + "\n")
