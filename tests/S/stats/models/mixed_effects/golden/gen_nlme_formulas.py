#!/usr/bin/env python3
# Writes ../nlme_formulas.S: nlme with a formula per parameter, the
# asymptote a ~ treatment (two coefficients) and the rate k ~ 1, a random
# asymptote, against a reference that alternates, as the fit does,
# penalised nonlinear least squares at the current random-effects variance
# (scipy least_squares on the stacked residuals (y - f, b_i sigma / psi))
# with the dense maximum likelihood of the model linearised there, until
# the likelihood settles: estimates to 1e-4 relative (the random effects
# to 1e-4 of the larger of them and 1), the log-likelihood to 1e-6, and
# the predictions at new data at both levels.
# Run from this folder with /usr/bin/python3: python3 gen_nlme_formulas.py
import os

import numpy as np
import scipy.optimize as so
from scipy.optimize import least_squares

from dense_hessian import vec

rng = np.random.default_rng(8831)
M, n = 12, 6
g = np.repeat(np.arange(M), n)
x = np.round(np.tile(np.linspace(0.25, 3, n), M) + rng.uniform(-0.1, 0.1, M * n), 3)
tr = np.repeat(np.arange(M) % 2, n).astype(float)
A = 9 + 2 * tr[::n][np.arange(M)] + rng.normal(0, 0.8, M)
y = np.round(A[g] * np.exp(-0.55 * x) + rng.normal(0, 0.2, M * n), 4)
X = np.column_stack([np.ones(M * n), tr])


def model(beta, b, rows=None, xx=x, XX=X, gg=g):
    a = XX @ beta[:2] + (b[gg] if b is not None else 0)
    ex = np.exp(-beta[2] * xx)
    return a * ex, np.column_stack([ex * XX[:, 0], ex * XX[:, 1], -a * xx * ex]), ex


def negll(nu, w, D, Z):
    psi2, s2 = np.exp(2 * nu[0]), np.exp(2 * nu[1])
    parts = []
    for i in range(M):
        j = g == i
        V = psi2 * np.outer(Z[j], Z[j]) + s2 * np.eye(n)
        parts.append((np.linalg.inv(V), np.linalg.slogdet(V)[1], D[j], w[j]))
    xvx = sum(Di.T @ Vi @ Di for Vi, _, Di, _ in parts)
    beta = np.linalg.solve(xvx, sum(Di.T @ Vi @ wi for Vi, _, Di, wi in parts))
    return 0.5 * sum(n * np.log(2 * np.pi) + ld + (wi - Di @ beta) @ Vi @ (wi - Di @ beta)
                     for Vi, ld, Di, wi in parts)


def pnls(theta, nu):
    ratio = np.exp(nu[1] - nu[0])

    def res(th):
        return np.concatenate([y - model(th[:3], th[3:])[0], th[3:] * ratio])
    return least_squares(res, theta, method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=100000).x


theta = np.concatenate([[9.0, 0.0, 0.5], np.zeros(M)])
nu = np.array([0.0, -1.0])
last = None
for it in range(300):
    theta = pnls(theta, nu)
    f, D, ex = model(theta[:3], theta[3:])
    w = y - f + ex * theta[3:][g] + D @ theta[:3]
    r = so.minimize(lambda v: negll(v, w, D, ex), nu, method="BFGS", options={"gtol": 1e-11})
    nu = r.x
    if last is not None and abs(r.fun - last) < 1e-12:
        break
    last = r.fun
ll = -r.fun
nx = np.array([0.5, 1.5, 2.5, 1.0])
ng = np.array([0, 1, 4, 7])
ntr = (ng % 2).astype(float)
NX = np.column_stack([np.ones(4), ntr])
p0 = model(theta[:3], None, xx=nx, XX=NX, gg=ng)[0]
p1 = model(theta[:3], theta[3:], xx=nx, XX=NX, gg=ng)[0]

out = ["# nlme with a formula per parameter against an alternation of scipy fits;",
       "# written by golden/gen_nlme_formulas.py.",
       "near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))",
       "near1 <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1))",
       "d <- data.frame(y = %s, x = %s, g = %s, treat = %s)" % (vec(y), vec(x), vec(g + 1), vec(tr)),
       "fit <- nlme(y ~ a * exp(-k * x), fixed = list(a ~ treat, k ~ 1), random = a ~ 1, cluster = ~ g, data = d,",
       "\tstart = c(a = 9, k = 0.5), control = nlme.control(tolerance = 1e-12))",
       "c(formulas = T, fixef = near(fixef(fit), %s, 1e-4), ranef = near1(ranef(fit), %s, 1e-4)," % (vec(theta[:3]), vec(theta[3:])),
       "\tpsi = near(sqrt(fit$re.cov), %r, 1e-4), sigma = near(fit$sigma, %r, 1e-4)," % (float(np.exp(nu[0])), float(np.exp(nu[1]))),
       "\tloglik = near(fit$loglik, %r, 1e-6))" % ll,
       "names(fixef(fit))",
       "dimnames(ranef(fit))[[2]]",
       "nd <- data.frame(x = %s, g = %s, treat = %s)" % (vec(nx), vec(ng + 1), vec(ntr)),
       "c(level0 = near(predict(fit, nd, level = 0), %s, 1e-4), level1 = near(predict(fit, nd), %s, 1e-4))" % (vec(p0), vec(p1)),
       # A model that returns its gradient in the parameters gives the same fit.
       "expo <- function(a, k, x) {",
       "\tv <- a * exp(-k * x)",
       "\tattr(v, \"gradient\") <- cbind(a = exp(-k * x), k = -a * x * exp(-k * x))",
       "\tv",
       "}",
       "f2 <- nlme(y ~ expo(a, k, x), fixed = list(a ~ treat, k ~ 1), random = a ~ 1, cluster = ~ g, data = d,",
       "\tstart = c(\"a.(Intercept)\" = 9, a.treat = 0, k = 0.5), control = nlme.control(tolerance = 1e-12))",
       "c(gradient = T, fixef = near(fixef(f2), fixef(fit), 1e-6), loglik = near(f2$loglik, fit$loglik, 1e-8))",
       # Variables inside parentheses are read from the data like the others.
       "f3 <- nlme((y) ~ a * exp(-k * (x)), fixed = list(a ~ (treat), k ~ 1), random = a ~ 1, cluster = ~ (g), data = d,",
       "\tstart = c(a = 9, k = 0.5), control = nlme.control(tolerance = 1e-12))",
       "c(parentheses = T, fixef = near(fixef(f3), %s, 1e-4), loglik = near(f3$loglik, %r, 1e-6))" % (vec(theta[:3]), ll),
       "bad <- function(a, k, x) {",
       "\tv <- a * exp(-k * x)",
       "\tattr(v, \"gradient\") <- cbind(a = exp(-k * x))",
       "\tv",
       "}",
       "r <- try(nlme(y ~ bad(a, k, x), fixed = list(a ~ treat, k ~ 1), cluster = ~ g, data = d, start = c(a = 9, k = 0.5)))",
       "r <- try(nlme(y ~ a * exp(-k * x), fixed = list(a ~ treat, a ~ 1), cluster = ~ g, data = d, start = c(a = 9)))",
       "r <- try(nlme(y ~ a * exp(-k * x), fixed = list(a ~ treat, 3), cluster = ~ g, data = d, start = c(a = 9)))"]
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "nlme_formulas.S"), "w") as fh:
    fh.write("\n".join(out) + "\n")
