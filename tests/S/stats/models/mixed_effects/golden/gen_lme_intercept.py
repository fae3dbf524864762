#!/usr/bin/env python3
# Writes ../lme_intercept.S: lme with a fixed part of the intercept alone
# (y ~ 1), its clusters given by random = ~ 1 | g and by an expression
# (~ 1 | x > 4).  The three-cluster fits against statsmodels MixedLM, by
# REML and ML; the two-cluster fit, whose random-effects variance is at its
# bound of 0 where MixedLM stops short, against the REML likelihood
# maximised here directly with scipy.
# Run from this folder with /usr/bin/python3: python3 gen_lme_intercept.py
import os
import warnings

import numpy as np
import statsmodels.api as sm
from scipy.optimize import minimize

warnings.simplefilter("ignore")

Y = [5.1, 4.9, 6.2, 6.8, 3.9, 4.4, 7.1, 7.5, 5.5]
y = np.array(Y)
n = len(y)
X = np.ones((n, 1))


def statsmodels_fit(groups, reml):
    r = sm.MixedLM(y, X, groups=groups).fit(reml=reml)
    return r.fe_params[0], np.asarray(r.cov_re)[0, 0], r.scale, r.llf


def reml_fit(groups):
    Z = (groups[:, None] == np.unique(groups)[None, :]).astype(float)

    def minus(p):
        s2, t2 = np.exp(p)
        V = s2 * np.eye(n) + t2 * Z @ Z.T
        Vi = np.linalg.inv(V)
        b = np.linalg.solve(X.T @ Vi @ X, X.T @ Vi @ y)
        r = y - X @ b
        return 0.5 * (np.linalg.slogdet(V)[1] + np.linalg.slogdet(X.T @ Vi @ X)[1] + r @ Vi @ r +
                      (n - 1) * np.log(2 * np.pi))
    best = min((minimize(minus, [a, b], method="Nelder-Mead",
                         options={"xatol": 1e-12, "fatol": 1e-14, "maxiter": 40000})
                for a in (-1, 0, 1) for b in (-12, -3, 0)), key=lambda r: r.fun)
    s2, t2 = np.exp(best.x)
    V = s2 * np.eye(n) + t2 * Z @ Z.T
    Vi = np.linalg.inv(V)
    b = np.linalg.solve(X.T @ Vi @ X, X.T @ Vi @ y)[0]
    return b, t2, s2, -best.fun


lines = ["# lme of the intercept alone; written by golden/gen_lme_intercept.py.",
         "near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))",
         "dd <- data.frame(y = c(%s), g = rep(c(\"a\", \"b\", \"c\"), c(3, 3, 3)), x = 1:9)"
         % ", ".join(map(str, Y))]
g3 = np.repeat(["a", "b", "c"], 3)
for label, reml in (("groups.reml", True), ("groups.ml", False)):
    b, t2, s2, ll = statsmodels_fit(g3, reml)
    method = "" if reml else ", est.method = \"ML\""
    lines.append("fit <- lme(y ~ 1, data = dd, random = ~ 1 | g%s)" % method)
    lines.append("c(%s = T, fixef = near(fixef(fit), %r, 1e-6), re.cov = near(fit$re.cov, %r, 1e-4),"
                 % (label, b, t2))
    lines.append("\tsigma2 = near(fit$sigma^2, %r, 1e-5), loglik = near(fit$loglik, %r, 1e-8))" % (s2, ll))
b, t2, s2, ll = reml_fit((np.arange(1, n + 1) > 4).astype(int))
lines.append("fit <- lme(y ~ 1, data = dd, random = ~ 1 | x > 4)")
lines.append("c(expression.reml = T, fixef = near(fixef(fit), %r, 1e-6), re.cov = fit$re.cov < 1e-4,"
             % b)
lines.append("\tsigma2 = near(fit$sigma^2, %r, 1e-5), loglik = near(fit$loglik, %r, 1e-7))" % (s2, ll))
lines.append("dimnames(ranef(fit))[[1]]")
lines.append("model.matrix(y ~ 1, dd)[c(1, 9), , drop = F]")
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "lme_intercept.S"), "w") as out:
    out.write("\n".join(lines) + "\n")
