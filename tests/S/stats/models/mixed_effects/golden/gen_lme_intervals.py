#!/usr/bin/env python3
# Writes ../lme_intervals.S: intervals of the variance parameters of lme on
# the orthodontic growth data (Potthoff and Roy, 1964).  The reference
# maximises the dense (restricted) log-likelihood with scipy.optimize over
# nu = (log sd of each random effect, Fisher z of their correlation, the
# AR(1) coefficient when there is one, log sigma), takes the inverse of a
# central-difference Hessian of minus that log-likelihood in nu as the
# covariance, and maps nu -+ z * se back: exp for the standard deviations,
# tanh for the correlation.  Bounds to 1e-4 relative.
# Run from this folder with /usr/bin/python3: python3 gen_lme_intervals.py
import os

import numpy as np
import scipy.optimize as so
from scipy.stats import norm

from dense_hessian import hessian, vec

D = [[26, 25, 29, 31], [21.5, 22.5, 23, 26.5], [23, 22.5, 24, 27.5], [25.5, 27.5, 26.5, 27],
     [20, 23.5, 22.5, 26], [24.5, 25.5, 27, 28.5], [22, 22, 24.5, 26.5], [24, 21.5, 24.5, 25.5],
     [23, 20.5, 31, 26], [27.5, 28, 31, 31.5], [23, 23, 23.5, 25], [21.5, 23.5, 24, 28],
     [17, 24.5, 26, 29.5], [22.5, 25.5, 25.5, 26], [23, 24.5, 26, 30], [22, 21.5, 23.5, 25],
     [21, 20, 21.5, 23], [21, 21.5, 24, 25.5], [20.5, 24, 24.5, 26], [23.5, 24.5, 25, 26.5],
     [21.5, 23, 22.5, 23.5], [20, 21, 21, 22.5], [21.5, 22.5, 23, 25], [23, 23, 23.5, 24],
     [20, 21, 22, 21.5], [16.5, 19, 19, 19.5], [24.5, 25, 28, 28]]
Y = np.array(D, float)
ages = np.array([8.0, 10, 12, 14])
X1 = np.column_stack([np.ones(4), ages])


def negll(nu, slope, ar1, reml):
    q = 2 if slope else 1
    sd = np.exp(nu[:q])
    if slope:
        r = np.tanh(nu[q])
        Dm = np.array([[sd[0] ** 2, r * sd[0] * sd[1]], [r * sd[0] * sd[1], sd[1] ** 2]])
        Z = X1
    else:
        Dm = np.array([[sd[0] ** 2]])
        Z = X1[:, :1]
    phi = nu[-2] if ar1 else 0.0
    s2 = np.exp(2 * nu[-1])
    Rm = phi ** np.abs(np.subtract.outer(np.arange(4), np.arange(4)))
    V = Z @ Dm @ Z.T + s2 * Rm
    Vi = np.linalg.inv(V)
    ld = np.linalg.slogdet(V)[1]
    xvx = 27 * X1.T @ Vi @ X1
    xvy = X1.T @ Vi @ Y.sum(0)
    beta = np.linalg.solve(xvx, xvy)
    R = Y - X1 @ beta
    quad = np.einsum("gi,ij,gj->", R, Vi, R)
    n, p = 108, 2
    if reml:
        return 0.5 * ((n - p) * np.log(2 * np.pi) + 27 * ld + np.linalg.slogdet(xvx)[1] + quad)
    return 0.5 * (n * np.log(2 * np.pi) + 27 * ld + quad)


def intervals(slope, ar1, reml, start):
    fun = lambda nu: negll(nu, slope, ar1, reml)
    r = so.minimize(fun, start, method="Nelder-Mead",
                    options={"xatol": 1e-10, "fatol": 1e-13, "maxiter": 40000, "maxfev": 80000})
    r = so.minimize(fun, r.x, method="BFGS", options={"gtol": 1e-10})
    nu = r.x
    se = np.sqrt(np.diag(np.linalg.inv(hessian(fun, nu))))
    z = norm.ppf(0.975)
    lo, hi = nu - z * se, nu + z * se
    q = 2 if slope else 1
    rows = [(np.exp(lo[i]), np.exp(nu[i]), np.exp(hi[i])) for i in range(q)]
    if slope:
        rows.append((np.tanh(lo[q]), np.tanh(nu[q]), np.tanh(hi[q])))
    serial = [(lo[-2], nu[-2], hi[-2])] if ar1 else []
    sigma = (np.exp(lo[-1]), np.exp(nu[-1]), np.exp(hi[-1]))
    return np.array(rows), np.array(serial), np.array(sigma)


out = ["# Intervals of lme's variance parameters against a dense likelihood maximised",
       "# by scipy; written by golden/gen_lme_intervals.py.",
       "near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))",
       "ortho <- data.frame(distance = %s, age = %s, Subject = factor(rep(1:27, rep(4, 27))))"
       % (vec(Y.ravel()), vec(np.tile(ages, 27)))]
cases = [("slope.reml", True, False, True, "", [0.8, -1.5, -0.7, 0.3]),
         ("slope.ml", True, False, False, ", est.method = \"ML\"", [0.8, -1.5, -0.7, 0.3]),
         ("ar1.ml", False, True, False, ", est.method = \"ML\", serial.structure = \"ar1\"", [0.7, 0.1, 0.35])]
for label, slope, ar1, reml, extra, start in cases:
    re, serial, sigma = intervals(slope, ar1, reml, np.array(start))
    out.append("fit <- lme(distance ~ age, random = %s, cluster = ~ Subject, data = ortho%s)"
               % ("~ age" if slope else "~ 1", extra))
    out.append("iv <- intervals(fit, which = \"var-cov\")")
    checks = "re = near(iv$reStruct, %s, 1e-4), sigma = near(iv$sigma, %s, 1e-4)" % (vec(re), vec(sigma))
    if ar1:
        checks += ", serial = near(iv$serial, %s, 1e-4)" % vec(serial)
    out.append("c(%s = T, %s)" % (label, checks))
# The five parametrisations give one set of intervals; "all" adds the
# fixed effects' matrix; the printed form.
out.append("iv <- sapply(c(\"matrixlog\", \"cholesky\", \"logcholesky\", \"spherical\", \"givens\"), function(pm, d)")
out.append("\tintervals(lme(distance ~ age, random = ~ age, cluster = ~ Subject, data = d, re.paramtr = pm),")
out.append("\t\twhich = \"var-cov\")$reStruct, d = ortho)")
out.append("all(abs(iv - iv[, 1]) < 1e-4 * abs(iv[, 1]))")
out.append("fit <- lme(distance ~ age, random = ~ age, cluster = ~ Subject, data = ortho)")
out.append("all(intervals(fit, which = \"all\")$fixed == intervals(fit))")
out.append("print(intervals(fit, level = 0.9, which = \"all\"), digits = 4)")
out.append("r <- try(intervals(fit, which = \"sigma\"))")
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "lme_intervals.S"), "w") as fh:
    fh.write("\n".join(out) + "\n")
