#!/usr/bin/env python3
# Writes ../lme_structures.S: lme with a random intercept (or slope), a
# within-cluster correlation structure (corAR1, corCAR1 at real times,
# corARMA with p = 2, corCompSymm) and a variance function (varIdent,
# varPower, varFixed, none), against a dense numpy (restricted)
# likelihood, V_i = tau^2 z_i z_i' + sigma^2 D_i G_i D_i with
# D_i the standard-deviation multipliers and G_i the correlation matrix,
# maximised by scipy.optimize; the fixed effects by generalised least
# squares.  Estimates to 1e-5 relative, the log-likelihood to 1e-8, and
# the intervals of the variance parameters (inverse central-difference
# Hessian in log tau, the correlation parameters, the variance parameters
# on their reported scale and log sigma) to 1e-3.
# Run from this folder with /usr/bin/python3: python3 gen_lme_structures.py
import os

import numpy as np
from scipy.optimize import minimize
from scipy.stats import norm

from dense_hessian import hessian, vec

rng = np.random.default_rng(6389)
M = 24
sizes = rng.integers(4, 9, M)
g = np.repeat(np.arange(M), sizes)
n = len(g)
t = np.concatenate([np.cumsum(np.round(rng.uniform(0.3, 1.7, s), 2)) for s in sizes])
x = np.round(rng.uniform(0, 3, n), 3)
s = np.where(rng.uniform(size=n) < 0.5, "lo", "hi")
v = np.round(rng.uniform(0.5, 4, n), 3)
sd = np.where(s == "lo", 0.5, 1.0) * v ** 0.3
e = np.zeros(n)
for k in range(M):
    prev = rng.normal(0, 1)
    for i in np.where(g == k)[0]:
        prev = 0.5 * prev + rng.normal(0, 0.85)
        e[i] = prev
y = np.round(1 + 0.5 * x + rng.normal(0, 1, M)[g] + 0.7 * sd * e, 4)
X = np.column_stack([np.ones(n), x])


def corr(kind, r, tt):
    if kind == "ar1":
        lag = np.abs(np.subtract.outer(np.arange(len(tt)), np.arange(len(tt))))
        return r[0] ** lag
    if kind == "car1":
        return r[0] ** np.abs(np.subtract.outer(tt, tt))
    if kind == "cs":
        return (1 - r[0]) * np.eye(len(tt)) + r[0]
    lag = np.abs(np.subtract.outer(np.arange(len(tt)), np.arange(len(tt))))
    rho = [1.0, r[0] / (1 - r[1])]
    for h in range(2, len(tt)):
        rho.append(r[0] * rho[-1] + r[1] * rho[-2])
    return np.array(rho)[lag]


def mult(wkind, w):
    if wkind == "ident":
        return np.where(s == "lo", w[0], 1.0)
    if wkind == "power":
        return np.abs(v) ** w[0]
    if wkind == "none":
        return np.ones(n)
    return np.sqrt(v)


def negll(nat, kind, wkind, reml):
    nc = 2 if kind == "ar2" else 1
    nw = 0 if wkind in ("fixed", "none") else 1
    tau2 = np.exp(2 * nat[0])
    r = nat[1:1 + nc]
    w = nat[1 + nc:1 + nc + nw]
    s2 = np.exp(2 * nat[-1])
    dm = mult(wkind, w)
    Vis, logdet = [], 0.0
    XtVX, XtVy = np.zeros((2, 2)), np.zeros(2)
    for k in range(M):
        i = g == k
        z = x[i] if kind == "cs" else np.ones(i.sum())
        V = tau2 * np.outer(z, z) + s2 * np.outer(dm[i], dm[i]) * corr(kind, r, t[i])
        Vi = np.linalg.inv(V)
        Vis.append(Vi)
        logdet += np.linalg.slogdet(V)[1]
        XtVX += X[i].T @ Vi @ X[i]
        XtVy += X[i].T @ Vi @ y[i]
    b = np.linalg.solve(XtVX, XtVy)
    q = sum((y[g == k] - X[g == k] @ b) @ Vis[k] @ (y[g == k] - X[g == k] @ b) for k in range(M))
    if reml:
        return 0.5 * ((n - 2) * np.log(2 * np.pi) + logdet + np.linalg.slogdet(XtVX)[1] + q), b
    return 0.5 * (n * np.log(2 * np.pi) + logdet + q), b


def natural(u, kind, wkind):
    # The optimiser's unconstrained parameters to the reported ones.
    nc = 2 if kind == "ar2" else 1
    out = list(u)
    if kind == "ar1":
        out[1] = np.tanh(u[1])
    elif kind == "car1":
        out[1] = 1 / (1 + np.exp(-u[1]))
    elif kind == "cs":
        out[1] = (np.exp(u[1]) - 1 / (max(sizes) - 1)) / (np.exp(u[1]) + 1)
    else:
        p2 = np.tanh(u[2])
        out[2] = p2
        out[1] = (1 - p2) * np.tanh(u[1])
    if wkind == "ident":
        out[1 + nc] = np.exp(u[1 + nc])
    return np.array(out)


def fit(kind, wkind, reml, start):
    f = lambda u: negll(natural(u, kind, wkind), kind, wkind, reml)[0]
    best = minimize(f, start, method="BFGS", options={"gtol": 1e-10, "maxiter": 10000})
    best = minimize(f, best.x, method="Nelder-Mead", options={"xatol": 1e-12, "fatol": 1e-14, "maxiter": 40000})
    nat = natural(best.x, kind, wkind)
    g_ = lambda z: negll(z, kind, wkind, reml)[0]
    cov = np.linalg.inv(hessian(g_, nat))
    return nat, negll(nat, kind, wkind, reml)[1], -best.fun, np.sqrt(np.diag(cov))


out = ["# lme with correlation structures and variance functions against a dense numpy",
       "# likelihood; written by golden/gen_lme_structures.py.",
       "near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))",
       "d <- data.frame(y = %s, x = %s, time = %s, v = %s, s = %s, g = %s)"
       % (vec(y), vec(x), vec(t), vec(v), "c(" + ", ".join('"%s"' % z for z in s) + ")", vec(g + 1))]
cases = [("ar1.ident.ML", "ar1", "ident", False, "corAR1(0.3)", "varIdent(form = ~ 1 | s)", [0, 0.5, 0.5, 0]),
         ("car1.power.RML", "car1", "power", True, "corCAR1(form = ~ time | g)", "varPower(form = ~ v)", [0, 0, 0.2, 0]),
         ("ar2.fixed.ML", "ar2", "fixed", False, "corARMA(p = 2)", "varFixed(~ v)", [0, 0.5, 0, 0]),
         ("cs.slope.RML", "cs", "none", True, "corCompSymm(0.2)", None, [0, 0.5, 0])]
z = norm.ppf(0.975)
# The compound-symmetry case fits a response with random slopes.
y2 = np.round(y + rng.normal(0, 0.6, M)[g] * x, 4)
for label, kind, wkind, reml, cor, wt, start in cases:
    if kind == "cs":
        y = y2
        out.append("d$y2 <- %s" % vec(y2))
    nat, b, ll, se = fit(kind, wkind, reml, np.array(start, float))
    nc = 2 if kind == "ar2" else 1
    out.append("fit <- lme(%s ~ x, random = %s, data = d, correlation = %s%s, est.method = \"%s\")"
               % ("y2" if kind == "cs" else "y", "~ x - 1 | g" if kind == "cs" else "~ 1 | g", cor, ", weights = %s" % wt if wt else "",
                  "RML" if reml else "ML"))
    checks = ["fixef = near(fixef(fit), %s, 1e-5)" % vec(b),
              "tau = near(sqrt(fit$re.cov), %r, 1e-5)" % float(np.exp(nat[0])),
              "sigma = near(fit$sigma, %r, 1e-5)" % float(np.exp(nat[-1])),
              "serial = near(fit$serial, %s, 1e-5)" % vec(nat[1:1 + nc]),
              "loglik = near(fit$loglik, %r, 1e-8)" % ll]
    if wkind not in ("fixed", "none"):
        checks.append("varpar = near(fit$varpar, %r, 1e-5)" % float(nat[1 + nc]))
        i = 1 + nc
        band = [nat[i] - z * se[i], nat[i], nat[i] + z * se[i]]
        if wkind == "ident":
            # Reported as ratios: the interval of the log ratio, mapped back.
            lse = se[i] / nat[i]
            band = [nat[i] * np.exp(-z * lse), nat[i], nat[i] * np.exp(z * lse)]
        out.append("iv <- intervals(fit, which = \"var-cov\")")
        checks.append("iv.var = near(iv$varStruct, %s, 1e-3)" % vec(band))
        checks.append("iv.serial = near(iv$serial, %s, 1e-3)"
                      % vec(np.column_stack([nat[1:1 + nc] - z * se[1:1 + nc], nat[1:1 + nc],
                                             nat[1:1 + nc] + z * se[1:1 + nc]])))
    out.append("c(%s = T, %s)" % (label, ",\n\t".join(checks)))
# The old arguments give the same fit as a correlation structure without
# weights; the structures' errors.
out.append("f1 <- lme(y ~ x, cluster = ~ g, data = d, serial.structure = \"car1\", serial.covariate = ~ time)")
out.append("f2 <- lme(y ~ x, random = ~ 1 | g, data = d, correlation = corCAR1(form = ~ time))")
out.append("near(f1$loglik, f2$loglik, 1e-10)")
out.append("print(lme(y ~ x, random = ~ 1 | g, data = d, correlation = corAR1(), weights = varIdent(form = ~ 1 | s)))")
out.append("d$one <- rep(\"a\", nrow(d))")
for bad in ["correlation = corAR1(form = ~ time | s)", "correlation = corAR1(1.2)",
            "correlation = corAR1(), serial.structure = \"ar1\"", "weights = varIdent(form = ~ 1 | one)",
            "weights = varFixed(~ I(-v))", "weights = varIdent(c(hi = 2), form = ~ 1 | s)",
            "weights = 3", "cluster = ~ g"]:
    out.append("r <- try(lme(y ~ x, random = ~ 1 | g, data = d, %s))" % bad)
out.append("r <- try(corARMA(p = 1, q = 2))")
out.append("r <- try(varIdent(form = ~ s))")
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "lme_structures.S"), "w") as fh:
    fh.write("\n".join(out) + "\n")
