# Reference penalised Weibull fits by direct maximisation (scipy BFGS with
# analytic gradients, gtol 1e-10) of the log-likelihood on the log-time
# scale less the penalty: a ridge theta/2 sum(b^2) on two covariates (the
# intercept and log scale free), and a gaussian frailty sum(u^2)/(2 theta)
# on six groups; the log-likelihood reported on the scale of the times
# (less the sum of log t over the exact rows).  Data from a fixed seed.
# Run: /usr/bin/python3 golden_survpen.py > golden_survpen.txt
import numpy as np
from scipy import optimize

import golden_tables

rng = np.random.default_rng(1174)
n, m = 60, 6
x1 = np.round(rng.normal(size=n), 2)
x2 = np.round(rng.normal(size=n), 2)
g = np.tile(np.arange(1, m + 1), n // m)
u0 = rng.normal(scale=0.4, size=m)
tt = np.round(np.exp(1 + 0.5 * x1 + u0[g - 1] + 0.5 * np.log(rng.exponential(size=n))), 3) + 0.001
st = (rng.uniform(size=n) < 0.8).astype(int)
y = np.log(tt)

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.17g" % x for x in np.ravel(v))))

def weibull(eta, ls):
    return golden_tables.weibull(y, st, eta, ls)

X = np.column_stack([np.ones(n), x1, x2])
show("sp.x1", x1); show("sp.x2", x2); show("sp.g", g); show("sp.tt", tt); show("sp.st", st)
jac = -np.sum(y[st == 1])

f = golden_tables.weibull_ridge(y, st, X, 2.0)
r = optimize.minimize(f, np.array([1.0, 0, 0, 0]), jac=True, method="BFGS", options={"gtol": 1e-10})
show("sp.ridge.coef", r.x[:3]); show("sp.ridge.lscale", r.x[3]); show("sp.ridge.loglik", -r.fun + jac)

th = 0.2
X2 = X[:, :2]
def f2(v):
    b, ls, u = v[:2], v[2], v[3:]
    ll, ge, gl = weibull(X2 @ b + u[g - 1], ls)
    gu = np.bincount(g - 1, weights=ge, minlength=m) - u / th
    return -(ll - np.sum(u * u) / (2 * th)), -np.concatenate([X2.T @ ge, [gl], gu])
r = optimize.minimize(f2, np.concatenate([[1.0, 0, 0], np.zeros(m)]), jac=True, method="BFGS",
                      options={"gtol": 1e-10})
show("sp.frail.coef", r.x[:2]); show("sp.frail.lscale", r.x[2]); show("sp.frail.u", r.x[3:])
show("sp.frail.loglik", -r.fun + jac)
