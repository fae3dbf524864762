#!/usr/bin/env python3
"""Writes gam_lo.S: gam with lo() terms against dense numpy backfits.

A loess term's operator is built densely on the distinct values of its
variable (the observations averaged onto them, with their summed weights
as prior weights of the local fits): the local regressions of degree 1 or
2 with tricube weights on the floor(ndist span) nearest points, either at
every distinct value (the direct surface) or at the vertices of the k-d
tree of cells of floor(ndist span / 5) points with cubic Hermite
interpolation between them (the surface the backfit uses); the weighted
projection on the term's polynomial columns is taken off.  The additive
model is backfitted densely (Gauss-Seidel) to 1e-13.  Smoothing-spline
terms use the operator of make_gam.py.
"""
import os
import sys

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
from gam_operators import backfit, term_operator, vec  # noqa: E402

rng = np.random.default_rng(6502)


def local_rows(u, w, q, span, degree):
    """The value and slope rows of the weighted local fit at q."""
    n = len(u)
    nf = min(n, int(np.floor(n * span * 1.0000001)))
    dist = (u - q) ** 2
    idx = np.argsort(dist, kind="stable")[:nf]
    rho = dist[idx[-1]] * max(1.0, span)
    tw = np.clip(1 - np.sqrt(dist[idx] / rho) ** 3, 0, None) ** 3 * w[idx]
    X = np.column_stack([(u[idx] - q) ** k for k in range(degree + 1)])
    sw = np.sqrt(tw)
    cm = np.linalg.pinv(X * sw[:, None]) * sw[None, :]
    value, slope = np.zeros(n), np.zeros(n)
    value[idx], slope[idx] = cm[0], cm[1]
    return value, slope


def direct_operator(u, w, span, degree):
    return np.array([local_rows(u, w, q, span, degree)[0] for q in u])


def interpolated_operator(u, w, span, degree, z=None):
    """Rows of the interpolated surface at z (default: at u)."""
    n = len(u)
    z = u if z is None else z
    margin = 0.005 * (u[-1] - u[0])
    leaves, todo = [], [(1, n, u[0] - margin, u[-1] + margin)]
    fc = int(np.floor(n * (span / 5)))
    while todo:
        l, up, lo, hi = todo.pop()
        if up - l + 1 <= fc:
            leaves.append((lo, hi))
            continue
        m = (l + up) // 2
        t = u[m - 1]
        if t in (lo, hi):
            leaves.append((lo, hi))
            continue
        todo += [(l, m, lo, t), (m + 1, up, t, hi)]
    rows = {}
    for lo, hi in leaves:
        for v in (lo, hi):
            if v not in rows:
                rows[v] = local_rows(u, w, v, span, degree)
    top = max(leaves)[1]
    L = np.zeros((len(z), n))
    for r, q in enumerate(z):
        lo, hi = [c for c in leaves if c[0] <= q < c[1] or (q == c[1] == top)][0]
        h, width = (q - lo) / (hi - lo), hi - lo
        phi0, phi1 = (1 - h) ** 2 * (1 + 2 * h), h * h * (3 - 2 * h)
        psi0, psi1 = h * (1 - h) ** 2, h * h * (h - 1)
        L[r] = phi0 * rows[lo][0] + phi1 * rows[hi][0] + (psi0 * rows[lo][1] + psi1 * rows[hi][1]) * width
    return L


def lo_operator(x, w, span, degree, surface):
    """The n x n operator of a loess term and its nonlinear df (tr L less
    the removed columns)."""
    ux = np.unique(x)
    D = (x[:, None] == ux[None, :]).astype(float)
    wd = D.T @ w
    A = (D * w[:, None]).T / wd[:, None]
    L = surface(ux, wd, span, degree)
    U = np.column_stack([ux ** k for k in range(degree + 1)])
    P = U @ np.linalg.solve(U.T @ (U * wd[:, None]), U.T * wd[None, :])
    return D @ (np.eye(len(ux)) - P) @ L @ A, np.trace(L) - (degree + 1)


lines = [
    "# gam with lo() terms against dense numpy backfits (made by make_gam_lo.py;",
    "# do not edit): loess terms alone, with s() terms, of degree 2, and the",
    "# compiled term smoother on its own.",
]
n = 160
x1 = np.round(rng.uniform(0, 1, n), 2)
x2 = np.round(rng.uniform(-2, 2, n), 2)  # ties
x3 = np.round(rng.normal(0, 1, n), 3)
y = np.round(np.sin(5 * x1) + 0.5 * x2 ** 2 + 0.7 * x3 + rng.normal(0, 0.3, n), 4)
w = np.round(rng.uniform(0.5, 2, n), 2)
yrange = y.max() - y.min()
lines += [f"d <- data.frame(y = {vec(y)}, x1 = {vec(x1)}, x2 = {vec(x2)}, x3 = {vec(x3)}, w = {vec(w)})"]

# One loess term and a linear one, with weights: the interpolated surface
# closely, the direct one within the interpolation error.
X = np.column_stack([np.ones(n), x2, x3])
N, df = lo_operator(x2, w, 0.5, 1, interpolated_operator)
eta, f = backfit(X, y, w, [N])
Nd, dfd = lo_operator(x2, w, 0.5, 1, direct_operator)
# At new points: the surface refitted to the partial residual's means on
# the distinct values, less the weighted line of its values there.
ux = np.unique(x2)
Dm = (x2[:, None] == ux[None, :]).astype(float)
wd = Dm.T @ w
means = (Dm * w[:, None]).T @ (y - eta + f[0]) / wd
sfit = interpolated_operator(ux, wd, 0.5, 1) @ means
U = np.column_stack([np.ones(len(ux)), ux])
cl = np.linalg.solve(U.T @ (U * wd[:, None]), U.T @ (wd * sfit))
qn = np.array([-1.234, 0.5, 1.777])
smooth_new = interpolated_operator(ux, wd, 0.5, 1, qn) @ means - (cl[0] + cl[1] * qn)
beta = np.linalg.lstsq(X, eta - f[0], rcond=None)[0]
new_ref = np.column_stack([np.ones(3), qn, [0, 1, -1]]) @ beta + smooth_new
etad, _ = backfit(X, y, w, [Nd])
ctl = "control = gam.control(bf.epsilon = 1e-10, bf.maxit = 200)"
lines += [
    f"g <- gam(y ~ lo(x2) + x3, data = d, weights = w, {ctl})",
    f"max(abs(fitted(g) - {vec(eta)})) < 1e-6",
    f"max(abs(g$smooth[, 1] - {vec(f[0])})) < 1e-6",
    f"abs(g$nl.df - {df!r}) < 1e-6",
    "# the direct surface differs from the interpolated one by its interpolation error",
    f"max(abs(fitted(g) - {vec(etad)})) < 3e-3 * {yrange!r}",
    "tm <- predict(g, type = \"terms\")",
    "max(abs(rowSums(tm) + attr(tm, \"constant\") - fitted(g))) < 1e-10",
    "g",
    "# at new data the term is refitted on its distinct points: the fitted rows",
    "# come back, and new points lie on the same surface (NA outside its box)",
    "max(abs(predict(g, d) - fitted(g))) < 1e-5",
    "dn <- data.frame(x2 = c(-1.234, 0.5, 1.777, 9), x3 = c(0, 1, -1, 0))",
    "pn <- predict(g, dn)",
    f"max(abs(pn[1:3] - {vec(new_ref)})) < 1e-5 && is.na(pn[4])",
    "all(predict(g, dn[1:3, ], se.fit = T)$se.fit > 0)",
    "dim(predict(g, dn, type = \"terms\"))",
]

# Span 0.75, degree 2: the squares of the variable join the removed part.
X2 = np.column_stack([np.ones(n), x2, x2 ** 2, x3])
N2, df2 = lo_operator(x2, w, 0.75, 2, interpolated_operator)
eta2, _ = backfit(X2, y, w, [N2])
lines += [
    f"g2 <- gam(y ~ lo(x2, span = 0.75, degree = 2) + x3, data = d, weights = w, {ctl})",
    f"max(abs(fitted(g2) - {vec(eta2)})) < 1e-6",
    f"abs(g2$nl.df - {df2!r}) < 1e-6",
]

# A smoothing-spline term beside a loess term.
lam = 1e-3
X3 = np.column_stack([np.ones(n), x1, x2, x3])
eta3, f3 = backfit(X3, y, w, [term_operator(x1, w, lam), N])
lines += [
    f"g3 <- gam(y ~ s(x1, spar = {lam!r}) + lo(x2) + x3, data = d, weights = w, {ctl})",
    f"max(abs(fitted(g3) - {vec(eta3)})) < 1e-6",
    f"max(abs(g3$smooth[, 2] - {vec(f3[1])})) < 1e-6",
    "g4 <- gam(y ~ s(x1) + lo(x2) + x3, data = d)",
    "summary(g4)",
    "anova(g4)",
]
# The compiled pieces on their own: one sweep of the loess backfit is the
# term smoother applied to the partial residual of the parametric step; a
# further column equal to the loess variable (a rank-deficient design)
# changes nothing; binomial local scoring; the errors.
lines += [
    "g1 <- gam(y ~ lo(x2) + x3, data = d, weights = w, control = gam.control(bf.maxit = 1))",
    "g1$bf.iter",
    "sm <- g1$smooth.terms[[1]]",
    "lo0 <- function(xcols, partial, w, sm) {",
    "\tn <- length(partial); nd <- nrow(sm$x); nv <- ncol(as.matrix(xcols)); s <- .gam.lo.sizes(sm)",
    "\t.Fortran(\"lo0\", as.double(xcols), as.double(partial), as.double(w), n, 1, nv, as.integer(s[\"nvmax\"]),",
    "\t\t0.5, 1, as.integer(sm$match), nd, df = double(1), smooth = double(n), var = double(n),",
    "\t\tcoef = double(nv + 1), integer(s[\"liv\"]), as.integer(s[\"liv\"]), as.integer(s[\"lv\"]),",
    "\t\tdouble(s[\"lv\"]), double(nd * (nv + 9) + 4 * nv + 8))",
    "}",
    "r <- lo0(d$x2, d$y - g1$pfit, d$w, sm)",
    "max(abs(r$smooth - g1$smooth[, 1])) < 1e-12 && max(abs(r$var - g1$var[, 1])) < 1e-12",
    "abs(r$df + 1 - g1$nl.df - 1) < 1e-12",
    "r2 <- lo0(cbind(d$x2, d$x2), d$y - g1$pfit, d$w, sm)",
    "c(max(abs(r2$smooth - r$smooth)) < 1e-10, abs(r2$df - r$df) < 1e-10, max(abs(r2$var - r$var)) < 1e-10)",
    "# observations matched to slot ndist + 1 get smooth 0 and variance factor 0",
    "sm0 <- sm",
    "sm0$match[1:5] <- nrow(sm$x) + 1",
    "r0 <- lo0(d$x2, d$y - g1$pfit, d$w, sm0)",
    "c(all(r0$smooth[1:5] == 0), all(r0$var[1:5] == 0), all(r0$var[-(1:5)] > 0))",
    "gm <- gam((y > 1) ~ s(x1) + lo(x2) + x3, family = binomial, data = d)",
    "c(gm$converged, abs(sum(gm$prior.weights * residuals(gm, \"deviance\")^2) - deviance(gm)) < 1e-8)",
    "gb <- gam((y > 1) ~ lo(x2) + x3, family = binomial, data = d)",
    "c(gb$converged, all(fitted(gb) > 0 & fitted(gb) < 1))",
    "gb",
    "r <- try(gam(y ~ lo(x1), data = data.frame(y = c(1, 2, 3, 4, 5, 6), x1 = c(1, 2, 3, 1, 2, 3))))",
    "r <- try(gam(y ~ lo(x2, span = 0), data = d))",
    "r <- try(gam(y ~ lo(x2, degree = 3), data = d))",
    "r <- try(gam(y ~ lo(x2), data = d[integer(0), ]))",
]
open(os.path.join(here, "gam_lo.S"), "w").write("\n".join(lines) + "\n")
