# Reference penalised Cox fits by direct maximisation (scipy BFGS, gtol
# 1e-10) on data made here from a fixed seed (60 rows, 10 groups, no tied
# times): the ridge against statsmodels PHReg's Breslow log partial
# likelihood less theta/2 sum(b^2); the gamma and gaussian frailties with
# a fixed theta against the partial likelihood written out in numpy with
# the group effects as offsets, less (1/theta) sum(exp(u) - u) and
# sum(u^2)/(2 theta).  The gamma frailty's integrated likelihood at two
# thetas against a direct maximisation of the marginal likelihood (the
# frailties integrated out in closed form) over the coefficient and the
# log hazard jumps at the event times.  Run: /usr/bin/python3 golden_coxpen.py > golden_coxpen.txt
import numpy as np
from scipy import optimize
from scipy.special import gammaln
import statsmodels.api as sm

rng = np.random.default_rng(74)
n, m = 60, 10
x1 = np.round(rng.normal(size=n), 3)
x2 = np.round(rng.normal(size=n), 3)
g = np.tile(np.arange(1, m + 1), n // m)
u_true = rng.normal(scale=0.6, size=m)
tt = np.round(rng.exponential(size=n) * np.exp(-0.5 * x1 - u_true[g - 1]), 4) + np.arange(n) * 1e-5
st = (rng.uniform(size=n) < 0.8).astype(int)

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.17g" % x for x in np.ravel(v))))

def pl(eta):
    # Breslow log partial likelihood, no ties
    o = np.argsort(-tt)
    e = eta[o]
    lse = np.logaddexp.accumulate(e)
    return np.sum((e - lse)[st[o] == 1])

def pl_grad(eta):
    o = np.argsort(-tt)
    e = eta[o]
    w = np.exp(e - e.max())
    cum = np.cumsum(w)
    d = st[o] == 1
    # d pl / d eta_j = delta_j - sum_{i event, t_i <= t_j} w_j / cum_i
    inv = np.where(d, 1 / cum, 0.0)
    s = np.cumsum(inv[::-1])[::-1]
    gr = d - w * s
    out = np.empty(n)
    out[o] = gr
    return out

X = np.column_stack([x1, x2])
show("cp.x1", x1); show("cp.x2", x2); show("cp.g", g); show("cp.tt", tt); show("cp.st", st)

theta = 1.5
mod = sm.PHReg(tt, X, status=st, ties="breslow")
r = optimize.minimize(lambda b: -(mod.loglike(b) - theta / 2 * b @ b), np.zeros(2),
                      jac=lambda b: -(mod.score(b) - theta * b), method="BFGS", options={"gtol": 1e-10})
show("cp.ridge.coef", r.x)
show("cp.ridge.loglik", -r.fun)

for dist, th in (("gamma", 0.5), ("gaussian", 0.3)):
    def f(v):
        b, u = v[:1], v[1:]
        eta = x1 * b[0] + u[g - 1]
        pen = np.sum(np.exp(u) - u) / th if dist == "gamma" else np.sum(u * u) / (2 * th)
        return -(pl(eta) - pen)
    def fg(v):
        b, u = v[:1], v[1:]
        eta = x1 * b[0] + u[g - 1]
        ge = pl_grad(eta)
        gu = np.bincount(g - 1, weights=ge, minlength=m)
        gu -= (np.exp(u) - 1) / th if dist == "gamma" else u / th
        return -np.concatenate([[ge @ x1], gu])
    r = optimize.minimize(f, np.zeros(1 + m), jac=fg, method="BFGS", options={"gtol": 1e-10})
    show("cp.%s.coef" % dist, r.x[:1])
    show("cp.%s.frail" % dist, r.x[1:])
    show("cp.%s.loglik" % dist, -r.fun)

def marginal(v, th):
    b, lh = v[0], v[1:]
    nu = 1 / th
    ev_t = np.sort(tt[st == 1])
    H = np.array([np.exp(lh)[ev_t <= t].sum() for t in tt])
    eta = x1 * b
    A = np.bincount(g - 1, weights=H * np.exp(eta), minlength=m)
    d = np.bincount(g - 1, weights=st, minlength=m)
    ll = np.sum(st * eta) + np.sum(lh)
    return -(ll + np.sum(gammaln(nu + d) - gammaln(nu) + nu * np.log(nu) - (nu + d) * np.log(nu + A)))

il = []
for th in (0.5, 0.1):
    r = optimize.minimize(marginal, np.concatenate([[0.0], np.full(st.sum(), -3.0)]), args=(th,), method="BFGS",
                          options={"gtol": 1e-9, "maxiter": 20000})
    il.append(-r.fun)
show("cp.gamma.ilik", il)
