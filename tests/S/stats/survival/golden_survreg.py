# Reference parametric survival fits by direct maximisation of the
# location-scale log-likelihood written out in numpy/scipy (BFGS with
# analytic gradients, gtol 1e-10), for the Weibull, exponential,
# log-normal and log-logistic models with exact, right-, left- and
# interval-censored rows; the log-likelihood is on the scale of the times
# (less the sum of log t over exact rows).  The data: synthetic rows from
# a fixed seed, and the Stanford heart transplant data of statsmodels.
# The exponential model with an intercept only against its closed form;
# standard errors from the inverse of a numerical Hessian.
# Case weights and a log scale per stratum are fitted the same way.
# Run: /usr/bin/python3 golden_survreg.py > golden_survreg.txt.
import numpy as np
np.seterr(all="ignore")
from scipy import optimize, stats
import statsmodels.api as sm

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.17g" % x for x in np.ravel(v))))

# standard error distributions: log f, its derivative, F, 1 - F, f
def dist(code):
    if code == 1:  # smallest extreme value
        return (lambda z: z - np.exp(z), lambda z: 1 - np.exp(z),
                lambda z: -np.expm1(-np.exp(z)), lambda z: np.exp(-np.exp(z)), lambda z: np.exp(z - np.exp(z)))
    if code == 2:
        return (lambda z: stats.logistic.logpdf(z), lambda z: -np.tanh(z / 2), stats.logistic.cdf,
                stats.logistic.sf, stats.logistic.pdf)
    return (stats.norm.logpdf, lambda z: -z, stats.norm.cdf, stats.norm.sf, stats.norm.pdf)

def negll(theta, X, y1, y2, st, code, fixed, wt=None, grp=None):
    p = X.shape[1]
    b = theta[:p]
    if grp is not None:  # a log scale per stratum
        ls = theta[p:][grp]
    else:
        ls = np.log(fixed) if fixed else theta[p]
    if wt is None:
        wt = np.ones(len(y1))
    ls = np.broadcast_to(ls, y1.shape)
    s = np.exp(ls)
    logf, dlogf, F, S, f = dist(code)
    eta = X @ b
    z = (y1 - eta) / s
    z2 = (y2 - eta) / s
    g = np.zeros(len(y1)); ge = np.zeros(len(y1)); gs = np.zeros(len(y1))
    e = st == 1
    g[e] = logf(z[e]) - ls[e]
    ge[e] = -dlogf(z[e]) / s[e]
    gs[e] = -z[e] * dlogf(z[e]) - 1
    r = st == 0
    g[r] = np.log(S(z[r]))
    q = -f(z[r]) / S(z[r])
    ge[r] = -q / s[r]; gs[r] = -z[r] * q
    l = st == 2
    g[l] = np.log(F(z[l]))
    q = f(z[l]) / F(z[l])
    ge[l] = -q / s[l]; gs[l] = -z[l] * q
    iv = st == 3
    T = F(z2[iv]) - F(z[iv])
    g[iv] = np.log(T)
    ge[iv] = -(f(z2[iv]) - f(z[iv])) / (s[iv] * T)
    gs[iv] = -(z2[iv] * f(z2[iv]) - z[iv] * f(z[iv])) / T
    grad = X.T @ (wt * ge)
    if grp is not None:
        grad = np.append(grad, np.bincount(grp, wt * gs))
    elif not fixed:
        grad = np.append(grad, (wt * gs).sum())
    return -(wt * g).sum(), -grad

def fit(X, t1, t2, st, code, logt, fixed=0, wt=None, grp=None):
    y1 = np.log(t1) if logt else t1
    y2 = np.log(t2) if logt else t2
    mid = np.where(st == 3, (y1 + y2) / 2, y1)
    b0 = np.linalg.lstsq(X, mid, rcond=None)[0]
    th = b0 if fixed else np.append(b0, np.zeros(1 if grp is None else grp.max() + 1))
    args = (X, y1, y2, st, code, fixed, wt, grp)
    res = optimize.minimize(negll, th, args=args, jac=True, method="BFGS",
                            options={"gtol": 1e-10, "maxiter": 10000})
    # polish: Newton on the numerical Hessian of the analytic gradient
    th = res.x
    for _ in range(3):
        gr = negll(th, *args)[1]
        h = np.array([(negll(th + 1e-6 * ei, *args)[1] - negll(th - 1e-6 * ei, *args)[1]) / 2e-6
                      for ei in np.eye(len(th))])
        th = th - np.linalg.solve((h + h.T) / 2, gr)
    ll, gr = negll(th, *args)
    assert np.max(np.abs(gr)) < 1e-8, gr
    fit.se = np.sqrt(np.diag(np.linalg.inv((h + h.T) / 2)))
    ll = -ll
    if logt:
        ll -= ((np.ones(len(t1)) if wt is None else wt)[st == 1] * np.log(t1[st == 1])).sum()
    return th, ll

rng = np.random.default_rng(20261230)
n = 40
x1 = np.round(rng.normal(0, 1, n), 3)
x2 = (rng.uniform(size=n) < 0.5).astype(float)
X = np.column_stack([np.ones(n), x1, x2])
tt = np.round(np.exp(2 + 0.4 * x1 - 0.6 * x2 + 0.7 * np.log(rng.exponential(size=n))), 3) + 0.01
cen = np.round(np.exp(2.3 + rng.normal(0, 0.5, n)), 3)
rs = (tt <= cen).astype(float)            # right-censored at cen
rt = np.minimum(tt, cen)
ls_ = (tt >= 2).astype(float)              # left-censored at 2 (status 0: below 2)
lt = np.where(tt >= 2, tt, 2.0)
# mixed: exact, right, left and intervals of the true time
kind = rng.integers(0, 4, n)
t1 = np.where(kind == 3, np.round(tt * 0.7, 3), np.where(kind == 2, np.round(tt * 1.3, 3), tt))
t2 = np.where(kind == 3, np.round(tt * 1.4, 3), t1)
t1 = np.where(kind == 0, np.round(tt * 0.8, 3), t1)
ist = kind.astype(float)  # 0 right, 1 exact, 2 left, 3 interval
show("sr.x1", x1); show("sr.x2", x2)
show("sr.rt", rt); show("sr.rs", rs); show("sr.lt", lt); show("sr.ls", ls_)
show("sr.t1", t1); show("sr.t2", t2); show("sr.ist", ist)
models = [("weibull", 1, True, 0), ("exponential", 1, True, 1), ("lognormal", 3, True, 0),
          ("loglogistic", 2, True, 0)]
for name, code, logt, fixed in models:
    for tag, a, b, s in (("right", rt, rt, rs), ("left", lt, lt, np.where(ls_ == 1, 1.0, 2.0)),
                         ("interval", t1, t2, ist)):
        th, ll = fit(X, a, b, s, code, logt, fixed)
        show("sr.%s.%s.coef" % (name, tag), th)
        show("sr.%s.%s.loglik" % (name, tag), [ll])
        show("sr.%s.%s.se" % (name, tag), fit.se)
# the distributions on the scale of the times themselves
for name, code in (("extreme", 1), ("logistic", 2), ("gaussian", 3)):
    for tag, a, b, s in (("right", rt, rt, rs),):
        th, ll = fit(X, a, b, s, code, False)
        show("sr.%s.%s.coef" % (name, tag), th)
        show("sr.%s.%s.loglik" % (name, tag), [ll])
        show("sr.%s.%s.se" % (name, tag), fit.se)
# case weights, and a scale per stratum (the strata: x2), Weibull and
# log-normal
wts = 1 + (np.arange(n) % 3)
X2 = X[:, :2]
grp = x2.astype(int)
for name, code in (("weibull", 1), ("lognormal", 3)):
    th, ll = fit(X, rt, rt, rs, code, True, wt=wts.astype(float))
    show("sr.%s.wt.coef" % name, th); show("sr.%s.wt.loglik" % name, [ll]); show("sr.%s.wt.se" % name, fit.se)
    th, ll = fit(X2, t1, t2, ist, code, True, grp=grp)
    show("sr.%s.strata.coef" % name, th); show("sr.%s.strata.loglik" % name, [ll])
    show("sr.%s.strata.se" % name, fit.se)
show("sr.wts", wts)
# the exponential with an intercept only: log(total time / events)
show("sr.exp.closed", [np.log(rt.sum() / rs.sum())])
# Stanford heart transplant data: Weibull and log-normal in age
hd = sm.datasets.heart.load_pandas().data
HX = np.column_stack([np.ones(len(hd)), hd.age.values])
show("heart.time", hd.survival.values); show("heart.status", hd.censors.values); show("heart.age", hd.age.values)
for name, code in (("weibull", 1), ("lognormal", 3)):
    th, ll = fit(HX, hd.survival.values, hd.survival.values, hd.censors.values, code, True)
    show("heart.%s.coef" % name, th); show("heart.%s.loglik" % name, [ll])
