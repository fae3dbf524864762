#!/usr/bin/env python3
"""Writes mm_fit.S: the pieces of MM regression against independent
references on Brownlee's stackloss data and on a line with vertical
outliers and bad leverage points.

- Tuning constants by scipy's quad and brentq: the efficiency at the normal,
  (E psi')^2 / E psi^2, of the final loss, and the constant of the initial
  loss whose chi has mean half its bound at the normal.
- The M-step from a given start with the scale held, against statsmodels'
  RLM (TukeyBiweight(c) and HuberT(t), the scale fixed, coefficients
  converged to 1e-14), and an IRLS of the optimal loss written in numpy;
  Huber's psi with the scale re-estimated, against RLM with HuberScale;
  the standard errors of summary against RLM's H1 covariance.
- The S-estimate over every p-subset: the exact fit through each subset
  and the root of its scale equation sum chi(r/s) = (n - p) b by brentq;
  the least scale and its subset.
- f (X'X)^-1 and the pseudo-inverse of X'X for a rank-deficient design.
Run: /usr/bin/python3 make_mm_fit.py
"""
import itertools

import numpy as np
from scipy import integrate, optimize, stats
import statsmodels.api as sm
from statsmodels.robust import norms

from s_literals import s_vector, s_matrix, write_script
import regression_data as data

np.seterr(all="ignore")  # the scale's bracket starts at 1e-300


def optimal(x, c):
    """psi, psi', rho (= chi) of the optimal family, from its polynomials."""
    s = x / c
    a = np.abs(s)
    t = s * s
    mid = (a > 2) & (a <= 3)
    v = c * (-1.944 * s + 1.728 * s ** 3 - 0.312 * s ** 5 + 0.016 * s ** 7)
    v = np.where(s > 0, np.maximum(v, 0), -np.abs(v))
    psi = np.where(a <= 2, x, np.where(mid, v, 0.0))
    psp = np.where(a <= 2, 1.0, np.where(mid, -1.944 + 5.184 * t - 1.56 * t ** 2 + 0.112 * t ** 3, 0.0))
    rho = np.where(a <= 2, x * x / 2,
                   np.where(mid, c * c * (1.792 - 0.972 * t + 0.432 * t ** 2 - 0.052 * t ** 3 + 0.002 * t ** 4),
                            3.25 * c * c))
    return psi, psp, rho


def bisquare(x, c):
    t = (x / c) ** 2
    inside = np.abs(x) < c
    psi = np.where(inside, 6 * x / c ** 2 * (1 - t) ** 2, 0.0)
    psp = np.where(inside, 6 * (1 - t) * (1 - 5 * t) / c ** 2, 0.0)
    rho = np.where(inside, ((t - 3) * t + 3) * t, 1.0)
    return psi, psp, rho


FAMILY = {1: optimal, 2: bisquare}
BOUND = {1: lambda c: 3.25 * c * c, 2: lambda c: 1.0}
KNOTS = {1: lambda c: [-3 * c, -2 * c, 2 * c, 3 * c], 2: lambda c: [-c, c]}


def normal_mean(f, knots):
    pts = [-np.inf] + sorted(knots) + [np.inf]
    return sum(integrate.quad(lambda z: float(f(z)) * stats.norm.pdf(z), a, b, epsabs=1e-14, epsrel=1e-13)[0]
               for a, b in zip(pts[:-1], pts[1:]))


def efficiency(ipsi, c):
    g = FAMILY[ipsi]
    m1 = normal_mean(lambda z: g(np.array(z), c)[1], KNOTS[ipsi](c))
    m2 = normal_mean(lambda z: g(np.array(z), c)[0] ** 2, KNOTS[ipsi](c))
    return m1 * m1 / m2


def c_final(ipsi, eff):
    return optimize.brentq(lambda c: efficiency(ipsi, c) - eff, 0.1, 20, xtol=1e-14)


def c_initial(ipsi):
    g = FAMILY[ipsi]
    return optimize.brentq(lambda c: normal_mean(lambda z: g(np.array(z), c)[2], KNOTS[ipsi](c)) / BOUND[ipsi](c)
                           - 0.5, 0.1, 20, xtol=1e-14)


def mscale(r, p, ipsi, c, b):
    """The root of sum chi(r/s) = (n - p) b, or 0 when every residual is 0."""
    g = FAMILY[ipsi]
    n = len(r)
    if not np.any(r != 0):
        return 0.0
    f = lambda s: g(r / s, c)[2].sum() - (n - p) * b
    hi = np.abs(r).max() * 10 + 1
    while f(hi) > 0:
        hi *= 2
    return optimize.brentq(f, 1e-300, hi, xtol=1e-300, rtol=1e-15, maxiter=1000)


def exhaustive_s(X, y, ipsi, c, b):
    n, p = X.shape
    best = (np.inf, None, None)
    for sub in itertools.combinations(range(n), p):
        A = X[list(sub)]
        if abs(np.linalg.det(A)) < 1e-12 * np.abs(A).max() ** p:
            continue
        theta = np.linalg.solve(A, y[list(sub)])
        s = mscale(y - X @ theta, p, ipsi, c, b)
        if s < best[0]:
            best = (s, theta, sub)
    return best


def rlm(X, y, norm, start, s):
    # init set: the fit keeps the scale given to the model instead of
    # estimating one from the start.
    model = sm.RLM(y, X, M=norm)
    model.scale = s
    res = model.fit(start_params=start, init="given", update_scale=False, conv="coefs", tol=1e-14, maxiter=1000)
    return res.params


def irls_optimal(X, y, start, s, c):
    theta = start.copy()
    for _ in range(1000):
        u = (y - X @ theta) / s
        psi, _, _ = optimal(u, c)
        w = np.where(u == 0, 1.0, psi / np.where(u == 0, 1, u))
        sw = np.sqrt(w)
        new = np.linalg.lstsq(X * sw[:, None], y * sw, rcond=None)[0]
        if np.max(np.abs(new - theta)) <= 1e-14 * s:
            theta = new
            break
        theta = new
    return theta


eff = [(1, 0.90), (1, 0.85), (1, 0.95), (2, 0.90), (2, 0.95)]
finals = [c_final(f, e) for f, e in eff]
c0 = {1: c_initial(1), 2: c_initial(2)}
b0 = {f: 0.5 * BOUND[f](c0[f]) for f in (1, 2)}

u, v, _ = data.leverage_line(70)
L = np.column_stack([np.ones(len(u)), u])
S = data.X
ys = data.y

lines = [
    "# Generated by make_mm_fit.py: do not edit by hand.",
    "# MM regression against scipy, statsmodels and numpy references.",
    "# Tuning constants: efficiency at the normal and the breakdown constant.",
]
for (f, e), c in zip(eff, finals):
    w = "Optimal" if f == 1 else "Bisquare"
    lines.append("abs(.lmRob.tuning(lmRob.robust.control(efficiency = %r, weight = c(\"%s\", \"%s\")))$c1 - %r) < 1e-8"
                 % (e, w, w, c))
for f in (1, 2):
    w = "Optimal" if f == 1 else "Bisquare"
    lines.append("abs(.lmRob.tuning(lmRob.robust.control(weight = c(\"%s\", \"%s\")))$c0 - %r) < 1e-8" % (w, w, c0[f]))

lines += [
    "# The M-step from least squares with the scale held: statsmodels RLM.",
] + data.s_lines + [
    "X <- cbind(1, stack)",
    "ctl <- list(tlo = 1e-13, tua = 1e-10, mxs = 1:1)",
    "ls <- qr.coef(qr(X), stack.loss)",
]
start = np.linalg.lstsq(S, ys, rcond=None)[0]
for name, norm, ipsi, c in [("bisquare", norms.TukeyBiweight(c=4.685), 2, 4.685),
                            ("huber", norms.HuberT(t=1.345), 3, 1.345)]:
    for s in (1.5, 3.0):
        ref = rlm(S, ys, norm, start, s)
        lines.append("z <- .lmRob.irls(X, stack.loss, ls, %r, %d, %r, 0, 0, 500, ctl)" % (s, ipsi, c))
        lines.append("c(z$converged, max(abs(z$coef - %s)) < 1e-8)  # %s, scale %g" % (s_vector(ref), name, s))

# Standard errors of summary: sigma^2 times Huber's correction times
# (X'X)^-1, statsmodels' H1 covariance at its fit with the scale held.
model = sm.RLM(ys, S, M=norms.TukeyBiweight(c=4.685))
model.scale = 1.5
res = model.fit(start_params=start, init="given", update_scale=False, conv="coefs", tol=1e-14, maxiter=1000,
                cov="H1")
lines += [
    "# The standard errors of summary against statsmodels' H1 covariance.",
    "z <- .lmRob.irls(X, stack.loss, ls, 1.5, 2, 4.685, 0, 0, 500, ctl)",
    "obj <- list(fit.x = X + 0.0, fit.y = stack.loss, coefficients = z$coef, scale = 1.5,",
    "\ttuning = list(ipsi1 = 2:2, c1 = 4.685), robust.control = list(tua = 1e-10))",
    "max(abs(sqrt(diag(.lmRob.cov(obj)))/%s - 1)) < 1e-8" % s_vector(res.bse),
]
# Huber's psi with the scale re-estimated by his second proposal: the
# scale equation is the M-scale's with chi = min(|u|, c)^2 / 2 and b =
# E chi(Z) at the normal, and its fixed-point step is statsmodels'
# HuberScale step when HuberScale's d is the psi's c.
cH = 1.5
bH = cH ** 2 + (1 - cH ** 2) * stats.norm.cdf(cH) - 0.5 - cH / np.sqrt(2 * np.pi) * np.exp(-0.5 * cH ** 2)
resH = sm.RLM(ys, S, M=norms.HuberT(t=cH)).fit(scale_est=sm.robust.scale.HuberScale(d=cH, tol=1e-15, maxiter=100000),
                                                 conv="coefs", tol=1e-14, maxiter=10000)
lines += [
    "# Huber's psi with his second proposal for the scale, re-estimated at each",
    "# step: statsmodels' RLM with HuberScale, whose d is the psi's c.",
    "z <- .lmRob.irls(X, stack.loss, ls, 3, 3, %r, %r, 1, 1000, list(tlo = 1e-14, tua = 1e-10, mxs = 100000:100000))"
    % (cH, bH),
    "c(z$converged, max(abs(z$coef - %s)) < 1e-8, abs(z$scale/%r - 1) < 1e-8)" % (s_vector(resH.params),
                                                                                float(resH.scale)),
]
ref = rlm(S, ys, norms.HuberT(t=1.345), start, 3.0)
lines += [
    "# rreg with the scale given: the same M-step from least squares.",
    "z <- rreg(stack, stack.loss, scale = 3, acc = 1e-13, iter = 500)",
    "max(abs(coef(z) - %s)) < 1e-8" % s_vector(ref),
]
lines += [
    "# The S-estimate over every p-subset against a brute force with brentq.",
    "u <- " + s_vector(u),
    "v <- " + s_vector(v),
    "L <- cbind(1, u)",
    ".exhaust <- function(X, y, ipsi, cc, b, isamp, nrep, seed)",
    "{",
    "\tn <- nrow(X)",
    "\tp <- ncol(X)",
    "\tnw <- p * p + 5 * p + n",
    "\tX <- matrix(as.double(X), n)",
    "\t.Fortran(\"s_hsesmm\", X, as.double(y), n, p, p, n, nw, 2 * p, as.integer(isamp), 1:1, as.integer(nrep),",
    "\t\t1e-300, 1e-15, 1e-10, 1000:1000, iseed = as.integer(seed), ierr = integer(1), smin = double(1),",
    "\t\ttheta = double(p), rs = double(n), it1 = integer(p), double(nw), integer(2 * p), as.integer(ipsi),",
    "\t\tas.double(cc), as.double(b), 0.6745)",
    "}",
]
sref = {}
for dname, X, y in [("L", L, v), ("X", S, ys)]:
    for f in (1, 2):
        s, theta, sub = exhaustive_s(X, y, f, c0[f], b0[f])
        sref[(dname, f)] = (s, theta, sub)
        yname = "v" if dname == "L" else "stack.loss"
        lines.append("z <- .exhaust(%s, %s, %d, %r, %r, 3, 100000, 0)" % (dname, yname, f, c0[f], b0[f]))
        lines.append("c(z$ierr == 0, abs(z$smin/%r - 1) < 1e-10, max(abs(z$theta - %s)) < 1e-8 * max(abs(z$theta)), "
                     "all(z$it1 == %s))" % (s, s_vector(theta), s_vector(np.array(sub) + 1, True)))

# The random and genetic searches against the least scale over every
# subset: how far above it they stay (0 when they reach it).
lines += [
    "# Random subsets from the search's own stream (seed 1313) and the genetic",
    "# search under set.seed: their scale over the least over every subset, - 1.",
    ".genetic <- function(X, y, ipsi, cc, b)",
    "{",
    "\tn <- nrow(X)",
    "\tp <- ncol(X)",
    "\tX <- matrix(as.double(X), n)",
    "\tg <- .genetic.setup(n, p, 10 * p, c(0.15, 0.2, 0.2, 0.2), 50, 50 + 15 * p^2, list(), p)",
    "\t.Fortran(\"s_genemm\", X, as.double(y), n, p, g$popsize, g$prob, g$random.n, g$births.n, pop = g$pop, p,",
    "\t\tobj = double(g$popsize), integer(2 * p), size = g$size, g$nstart, g$csel, 1:1, 1e-15, 1e-10, 1000:1000,",
    "\t\tsmin = double(1), theta = double(p), rs = double(n), double(n), integer(p), double(p), double(p),",
    "\t\tdouble(p), double(p), double(p), double(p * p), cand = integer(p), as.integer(ipsi), as.double(cc),",
    "\t\tas.double(b), 0.6745)",
    "}",
]
for dname, X, y in [("L", L, v), ("X", S, ys)]:
    yname = "v" if dname == "L" else "stack.loss"
    for f in (1, 2):
        s = sref[(dname, f)][0]
        lines.append("z <- .exhaust(%s, %s, %d, %r, %r, 1, 2000, 1313)" % (dname, yname, f, c0[f], b0[f]))
        lines.append("signif(round(z$smin/%r - 1, 12), 2)" % s)
        lines.append("set.seed(7)")
        lines.append("z <- .genetic(%s, %s, %d, %r, %r)" % (dname, yname, f, c0[f], b0[f]))
        lines.append("signif(round(z$smin/%r - 1, 12), 2)" % s)

lines += [
    "# Every member short of rank: no best member, an error.",
    "set.seed(7)",
    "r <- try(.genetic(cbind(1, rep(2, 6)), c(1.5, 2.5, 3.5, 4.5, 5.5, 6.5), 2, 1.5476, 0.5))",
]

# The optimal IRLS from the exhaustive S-estimate with its scale.
lines.append("# The optimal M-step from the S-estimate, scale held: numpy IRLS.")
for dname, X, y in [("L", L, v), ("X", S, ys)]:
    s, theta, _ = sref[(dname, 1)]
    ref = irls_optimal(X, y, theta, s, finals[0])
    yname = "v" if dname == "L" else "stack.loss"
    lines.append("z <- .lmRob.irls(%s, %s, %s, %r, 1, %r, 0, 0, 500, ctl)" % (dname, yname, s_vector(theta), s,
                                                                                  finals[0]))
    lines.append("c(z$converged, max(abs(z$coef - %s)) < 1e-8)" % s_vector(ref))

# Covariances: f (X'X)^-1, and the pseudo-inverse on a rank-deficient design.
lines.append("# f (X'X)^-1 by the packed Cholesky route, against numpy.")
inv = 2.5 * np.linalg.inv(S.T @ S)
lines.append("z <- .Fortran(\"s_ktasmm\", X + 0.0, 21:21, 4:4, 21:21, 10:10, 1e-10, 2.5, double(10), cov = double(10), "
             "info = integer(1))")
packed = [inv[i, j] for i in range(4) for j in range(i + 1)]
lines.append("c(z$info == 0, max(abs(z$cov/%s - 1)) < 1e-10)" % s_vector(packed))
R = np.column_stack([np.ones(6), [1, 2, 3, 4, 5, 7], [2, 4, 6, 8, 10, 14], [0.5, -1, 2, 0, 3, 1]])
pinv = 3 * np.linalg.pinv(R.T @ R)
lines += [
    "# The factor of a design of rank 3 in 4 columns (column 3 twice column 2):",
    "# (R'R)^-1 padded with 0 and taken back through the right transformations",
    "# and the pivots is 3 times the pseudo-inverse of X'X.",
    "R <- " + s_matrix(R),
    "f <- .Fortran(\"s_rmtrmm\", x = R, 6:6, 4:4, 6:6, 1:1, 1e-8, k = integer(1), sf = double(4), sg = double(4), "
    "sh = double(4), ip = integer(4))",
    "f$k",
    "k <- .Fortran(\"s_kiasmm\", x = f$x, f$k, 4:4, 6:6, 10:10, 1.0, 0.0, cov = double(10))",
    "z <- .Fortran(\"s_kfasmm\", f$x, cov = k$cov, f$k, 4:4, 6:6, 10:10, 3.0, double(4), f$sg, f$ip)",
    "max(abs(z$cov - %s)) < 1e-10 * %r" % (s_vector([pinv[i, j] for i in range(4) for j in range(i + 1)]),
                                         float(np.abs(pinv).max())),
]
write_script("mm_fit.S", lines)
