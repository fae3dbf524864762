#!/usr/bin/env python3
# Writes ../varcomp_likelihood.S: variance components by ML and REML.
# The reference is the dense likelihood of y ~ N(X b, sum_k s_k^2 Z_k Z_k'
# + s^2 I) maximised by scipy.optimize (restricted: the likelihood of the
# error contrasts, with -1/2 log det X'X), its fixed effects and predicted
# random effects by generalised least squares, and the covariance of the
# estimates as the inverse of a central-difference Hessian of the dense
# negative log-likelihood in (sigma_k^2, sigma^2[, beta]).  statsmodels
# MixedLM with variance-component formulas (one group holding every row)
# must agree with the scipy optimum to 1e-5 before a case is written.
# Cases: a balanced one-way layout, a two-way nested layout with a fixed
# and a random factor, and two crossed random factors with a covariate.
# Run from this folder with /usr/bin/python3: python3 gen_varcomp_likelihood.py
import os
import warnings

import numpy as np

from dense_hessian import hessian
from varcomp_layouts import chars, indicators, nested_layout, vec
import pandas as pd
import scipy.optimize as so
from scipy.stats import norm
from scipy.stats import t as t_dist
import statsmodels.formula.api as smf

warnings.simplefilter("ignore")
rng = np.random.default_rng(6342)


def negll(theta, y, X, Zs, reml):
    """Negative (restricted) log-likelihood at variances theta (components,
    then residual); beta at its GLS value.  Returns (f, beta, Vi)."""
    n, p = X.shape
    V = sum(t * Z @ Z.T for t, Z in zip(theta[:-1], Zs)) + theta[-1] * np.eye(n)
    Vi = np.linalg.inv(V)
    xvx = X.T @ Vi @ X
    beta = np.linalg.solve(xvx, X.T @ Vi @ y)
    r = y - X @ beta
    ld = np.linalg.slogdet(V)[1]
    if reml:
        f = 0.5 * ((n - p) * np.log(2 * np.pi) + ld + np.linalg.slogdet(xvx)[1]
                   - np.linalg.slogdet(X.T @ X)[1] + r @ Vi @ r)
    else:
        f = 0.5 * (n * np.log(2 * np.pi) + ld + r @ Vi @ r)
    return f, beta, Vi


def negll_full(par, y, X, Zs):
    m = len(Zs) + 1
    theta, beta = par[:m], par[m:]
    n = len(y)
    V = sum(t * Z @ Z.T for t, Z in zip(theta[:-1], Zs)) + theta[-1] * np.eye(n)
    r = y - X @ beta
    return 0.5 * (n * np.log(2 * np.pi) + np.linalg.slogdet(V)[1] + r @ np.linalg.solve(V, r))


def fit(y, X, Zs, reml):
    m = len(Zs) + 1
    obj = lambda lt: negll(np.exp(lt), y, X, Zs, reml)[0]
    best = None
    for start in [np.zeros(m)] + [rng.normal(0, 1.5, m) for _ in range(4)]:
        r = so.minimize(obj, start, method="Nelder-Mead",
                        options={"xatol": 1e-10, "fatol": 1e-13, "maxiter": 20000, "maxfev": 40000})
        r = so.minimize(obj, r.x, method="BFGS", options={"gtol": 1e-11})
        if best is None or r.fun < best.fun:
            best = r
    theta = np.exp(best.x)
    f, beta, Vi = negll(theta, y, X, Zs, reml)
    r = y - X @ beta
    b = np.concatenate([t * Z.T @ Vi @ r for t, Z in zip(theta, Zs)])
    if reml:
        H = hessian(lambda t: negll(t, y, X, Zs, True)[0], theta, 1e-2)
    else:
        H = hessian(lambda z: negll_full(z, y, X, Zs), np.concatenate([theta, beta]), 1e-2)
    C = np.linalg.inv(H)[:m, :m]
    covb = np.linalg.inv(X.T @ Vi @ X)
    return theta, beta, b, -f, C, covb


def statsmodels_check(frame, fixed, vc, theta, reml):
    frame = frame.assign(one=1)
    md = smf.mixedlm(fixed, frame, groups="one", re_formula="0", vc_formula=vc)
    r = md.fit(reml=reml, method=["bfgs"], gtol=1e-10, maxiter=5000)
    sm = np.concatenate([r.vcomp, [r.scale]])
    order = np.argsort(list(vc.keys()))  # statsmodels sorts the components by name
    ours = np.concatenate([theta[:-1][order], theta[-1:]])
    assert np.allclose(sm, ours, rtol=1e-5, atol=0), (sm, ours)


out = ["# varcomp by ML and REML against a dense likelihood maximised by scipy (and",
       "# statsmodels MixedLM); written by golden/gen_varcomp_likelihood.py.",
       "near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))"]


def case(label, formula, frame_name, y, X, Zs, frame, fixed, vc):
    for method in ["reml", "ml"]:
        theta, beta, b, ll, C, covb = fit(y, X, Zs, method == "reml")
        statsmodels_check(frame, fixed, vc, theta, method == "reml")
        out.append("v <- varcomp(%s, data = %s, method = \"%s\")" % (formula, frame_name, method))
        out.append("c(%s.%s = T, var = near(v$variances, %s, 1e-5), loglik = near(v$loglik, %r, 1e-8)," %
                   (label, method, vec(theta), float(ll)))
        out.append("\tcoef = near(coef(v), %s, 1e-5), ranef = near(ranef(v), %s, 1e-5)," % (vec(beta), vec(b)))
        out.append("\tcov = near(v$var.variances, %s, 1e-4))" % vec(C))
        # Intervals: each log variance -+ z se / estimate; the fixed
        # effects from t on n - p degrees of freedom.
        w = norm.ppf(0.95) * np.sqrt(np.diag(C)) / theta
        h = t_dist.ppf(0.95, len(y) - X.shape[1]) * np.sqrt(np.diag(covb))
        out.append("iv <- intervals(v, level = 0.9)")
        out.append("c(%s.%s.intervals = T, var = near(iv$variances, %s, 1e-4), fixed = near(iv$fixed, %s, 1e-5))"
                   % (label, method, vec(np.concatenate([theta * np.exp(-w), theta, theta * np.exp(w)])),
                      vec(np.concatenate([beta - h, beta, beta + h]))))


# Balanced one-way, as in the MINQUE script: REML is the ANOVA estimate.
g = np.repeat(["a", "b", "c", "d", "e"], 4)
y1 = np.round(10 + rng.normal(0, 1.5, 5)[np.repeat(np.arange(5), 4)] + rng.normal(0, 1, 20), 3)
out.append("d1 <- data.frame(y = %s, g = factor(%s))" % (vec(y1), chars(g)))
out.append("is.random(d1$g) <- T")
f1 = pd.DataFrame({"y": y1, "g": g})
case("oneway", "y ~ g", "d1", y1, np.ones((20, 1)), [indicators(g)], f1, "y ~ 1", {"g": "0 + C(g)"})

# Two-way nested: fixed A, random B within A, unbalanced.
A, B, cells, y2, XA = nested_layout(rng, 4)
n = len(A)
out.append("d2 <- data.frame(y = %s, A = factor(%s), B = factor(%s))" % (vec(y2), chars(A), chars(B)))
out.append("is.random(d2$B) <- T")
out.append("options(contrasts = c(\"contr.treatment\", \"contr.poly\"))")
f2 = pd.DataFrame({"y": y2, "A": A, "cell": cells})
case("nested", "y ~ A + A:B", "d2", y2, XA, [indicators(cells)], f2, "y ~ A", {"cell": "0 + C(cell)"})

# Two crossed random factors (some cells empty) and a fixed covariate.
R, Cc, x = [], [], []
for i in range(4):
    for j in range(5):
        if (i + j) % 4 == 3:
            continue
        for _ in range(rng.integers(1, 4)):
            R.append("r%d" % (i + 1))
            Cc.append("c%d" % (j + 1))
            x.append(round(float(rng.uniform(0, 3)), 2))
n3 = len(R)
x = np.array(x)
ref = {l: rng.normal(0, 1.0) for l in sorted(set(R))}
cef = {l: rng.normal(0, 0.6) for l in sorted(set(Cc))}
y3 = np.round(2 + 0.8 * x + np.array([ref[a] + cef[b] for a, b in zip(R, Cc)]) + rng.normal(0, 0.5, n3), 3)
X3 = np.column_stack([np.ones(n3), x])
out.append("d3 <- data.frame(y = %s, x = %s, r = factor(%s), k = factor(%s))" % (vec(y3), vec(x), chars(R),
                                                                              chars(Cc)))
out.append("is.random(d3$r) <- T")
out.append("is.random(d3$k) <- T")
f3 = pd.DataFrame({"y": y3, "x": x, "r": R, "k": Cc})
case("crossed", "y ~ x + r + k", "d3", y3, X3, [indicators(R), indicators(Cc)], f3, "y ~ x",
     {"r": "0 + C(r)", "k": "0 + C(k)"})
out.append("print(v, digits = 4)")
out.append("r <- try(intervals(varcomp(y ~ g, data = d1)))")

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "varcomp_likelihood.S"), "w") as fh:
    fh.write("\n".join(out) + "\n")
