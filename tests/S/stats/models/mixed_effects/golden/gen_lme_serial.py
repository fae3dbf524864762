#!/usr/bin/env python3
# Writes ../lme_serial.S: lme with a random intercept and AR(1) or MA(1)
# errors within each cluster, at equally spaced times, against a dense
# numpy (restricted) likelihood maximised by scipy.optimize over the
# variance ratio, the residual variance and the correlation parameter, the
# fixed effects by generalised least squares: fixed effects, variances and
# the correlation parameter to 1e-5 relative, the log-likelihood to 1e-8.
# Run from this folder with /usr/bin/python3: python3 gen_lme_serial.py
import os

import numpy as np
from scipy.optimize import minimize

rng = np.random.default_rng(6317)
M = 25
sizes = rng.integers(4, 9, M)
g = np.repeat(np.arange(M), sizes)
t = np.concatenate([np.arange(s) for s in sizes]).astype(float)
n = len(g)
x = np.round(rng.uniform(0, 3, n), 3)
e = np.zeros(n)
for k in range(M):
    idx = np.where(g == k)[0]
    prev = rng.normal(0, 1)
    for i in idx:
        prev = 0.6 * prev + rng.normal(0, 0.8)
        e[i] = prev
y = np.round(1 + 0.5 * x + rng.normal(0, 1, M)[g] + e, 4)
X = np.column_stack([np.ones(n), x])


def corr(kind, r, tt):
    d = np.abs(tt[:, None] - tt[None, :])
    if kind == "ar1":
        return r ** d
    r1 = -r / (1 + r * r)
    return np.eye(len(tt)) + r1 * (d == 1)


def negll(par, kind, reml):
    lam, ls2, a = par  # log(tau^2 / sigma^2), log sigma^2, atanh of the correlation parameter
    r = np.tanh(a)
    s2 = np.exp(ls2)
    Vs, logdet = [], 0.0
    XtVX = np.zeros((2, 2))
    XtVy = np.zeros(2)
    for k in range(M):
        i = g == k
        V = s2 * (corr(kind, r, t[i]) + np.exp(lam))
        Vi = np.linalg.inv(V)
        Vs.append(Vi)
        logdet += np.linalg.slogdet(V)[1]
        XtVX += X[i].T @ Vi @ X[i]
        XtVy += X[i].T @ Vi @ y[i]
    b = np.linalg.solve(XtVX, XtVy)
    q = sum((y[g == k] - X[g == k] @ b) @ Vs[k] @ (y[g == k] - X[g == k] @ b) for k in range(M))
    if reml:
        return 0.5 * ((n - 2) * np.log(2 * np.pi) + logdet + np.linalg.slogdet(XtVX)[1] + q), b
    return 0.5 * (n * np.log(2 * np.pi) + logdet + q), b


def fit(kind, reml):
    best = None
    for start in ([0.0, 0.0, 0.5], [-1.0, -0.5, 0.2], [0.5, 0.3, -0.3]):
        r = minimize(lambda p: negll(p, kind, reml)[0], start, method="BFGS",
                     options={"gtol": 1e-10, "maxiter": 10000})
        r = minimize(lambda p: negll(p, kind, reml)[0], r.x, method="Nelder-Mead",
                     options={"xatol": 1e-12, "fatol": 1e-14, "maxiter": 40000})
        if best is None or r.fun < best.fun:
            best = r
    lam, ls2, a = best.x
    b = negll(best.x, kind, reml)[1]
    return b, np.exp(ls2 + lam), np.exp(ls2), np.tanh(a), -best.fun


def vec(v):
    return "c(" + ", ".join(repr(float(z)) for z in np.ravel(v)) + ")"


out = ["# lme with serial correlation against a dense numpy likelihood; written by",
       "# golden/gen_lme_serial.py.",
       "near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))",
       "d <- data.frame(y = %s, x = %s, time = %s, g = %s)" % (vec(y), vec(x), vec(t), vec(g + 1))]
for kind in ("ar1", "ma1"):
    for reml in (False, True):
        b, tau2, s2, r, ll = fit(kind, reml)
        meth = "RML" if reml else "ML"
        out.append("fit <- lme(y ~ x, cluster = ~ g, data = d, serial.structure = \"%s\", "
                   "serial.covariate = ~ time, est.method = \"%s\")" % (kind, meth))
        out.append("c(%s.%s = T, fixef = near(fixef(fit), %s, 1e-5), re.var = near(fit$re.cov, %r, 1e-5),"
                   % (kind, meth, vec(b), tau2))
        out.append("\tsigma2 = near(fit$sigma^2, %r, 1e-5), par = near(fit$serial, %r, 1e-5),"
                   % (s2, r))
        out.append("\tloglik = near(fit$loglik, %r, 1e-8))" % ll)
# The default times are the rows' order within the cluster: the same fit.
out.append("f2 <- lme(y ~ x, cluster = ~ g, data = d, serial.structure = \"ma1\", est.method = \"RML\")")
out.append("near(f2$loglik, fit$loglik, 1e-12)")
out.append("r <- try(lme(y ~ x, cluster = ~ g, data = d, serial.structure = \"ar1\", serial.covariate = ~ rev(time)))")
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "lme_serial.S"), "w") as f:
    f.write("\n".join(out) + "\n")
