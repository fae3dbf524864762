# Reference censored-data regression fits by direct maximisation, in
# numpy/scipy, of the location-scale log-likelihood with censoring and
# truncation (BFGS with analytic gradients over the coefficients and the
# log scale, gtol 1e-11).  The parameters are the coefficients and the
# scale itself; the log-likelihood is on the scale of the times (the
# Jacobian -log(t - threshold) for exact rows of the log-scale models);
# standard errors from the inverse of a central-difference Hessian of the
# analytic gradient.  The data are rounded to single precision first, as
# the compiled fit takes them.  Run:
#   /usr/bin/python3 golden_censor_reg.py > golden_censor_reg.txt
import numpy as np
from scipy import optimize, special, stats

np.seterr(all="ignore")

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.17g" % x for x in np.ravel(v))))

f32 = lambda v: np.asarray(v, dtype=np.float32).astype(float)

# family: log f, log F, log S, F, f, f' (in z)
def sev():
    return dict(logf=lambda z: z - np.exp(z), logF=lambda z: np.log(-np.expm1(-np.exp(z))),
                logS=lambda z: -np.exp(z), F=lambda z: -np.expm1(-np.exp(z)),
                f=lambda z: np.exp(z - np.exp(z)), fp=lambda z: (1 - np.exp(z)) * np.exp(z - np.exp(z)),
                dlogf=lambda z: 1 - np.exp(z))
def nor():
    return dict(logf=stats.norm.logpdf, logF=stats.norm.logcdf, logS=stats.norm.logsf, F=stats.norm.cdf,
                f=stats.norm.pdf, fp=lambda z: -z * stats.norm.pdf(z), dlogf=lambda z: -z)
def lgs():
    return dict(logf=stats.logistic.logpdf, logF=stats.logistic.logcdf, logS=stats.logistic.logsf,
                F=stats.logistic.cdf, f=stats.logistic.pdf,
                fp=lambda z: (1 - 2 * stats.logistic.cdf(z)) * stats.logistic.pdf(z),
                dlogf=lambda z: -np.tanh(z / 2))
families = {"extreme": (sev, False), "weibull": (sev, True), "exponential": (sev, True), "rayleigh": (sev, True),
            "normal": (nor, False), "lognormal": (nor, True), "logistic": (lgs, False), "loglogistic": (lgs, True)}

def logprob(fam, code, z1, z2):
    # log-probability of each row and its derivative in z1, z2 (density rows: in z1 only)
    out = np.zeros(len(code))
    d1 = np.zeros(len(code))
    d2 = np.zeros(len(code))
    e = code == 1
    out[e] = fam["logf"](z1[e]); d1[e] = fam["dlogf"](z1[e])
    r = code == 2
    out[r] = fam["logS"](z1[r]); d1[r] = -fam["f"](z1[r]) / np.exp(fam["logS"](z1[r]))
    l = code == 3
    out[l] = fam["logF"](z1[l]); d1[l] = fam["f"](z1[l]) / np.exp(fam["logF"](z1[l]))
    i = code == 4
    P = fam["F"](z2[i]) - fam["F"](z1[i])
    out[i] = np.log(P); d1[i] = -fam["f"](z1[i]) / P; d2[i] = fam["f"](z2[i]) / P
    return out, d1, d2

class model:
    def __init__(self, dist, X, lo, hi, code, w=None, tlo=None, thi=None, tcode=None, threshold=0.0, fixed=None):
        self.famf, self.log = families[dist]
        self.fam = self.famf()
        self.X = f32(X)
        self.lo, self.hi, self.code = f32(lo), f32(hi), np.asarray(code)
        self.w = np.ones(len(code)) if w is None else f32(w)
        self.tcode = np.ones(len(code), int) if tcode is None else np.asarray(tcode)
        self.tlo = np.zeros(len(code)) if tlo is None else f32(tlo)
        self.thi = np.zeros(len(code)) if thi is None else f32(thi)
        self.th = threshold
        self.fixed = dict(fixed or {})
        if dist == "exponential": self.fixed[X.shape[1]] = 1.0
        if dist == "rayleigh": self.fixed[X.shape[1]] = 0.5
        tr = (lambda v: np.log(v - threshold)) if self.log else (lambda v: v - threshold)
        with np.errstate(all="ignore"):
            self.y1 = tr(self.lo); self.y2 = tr(self.hi)
            self.t1 = tr(self.tlo); self.t2 = tr(self.thi)
        self.p = X.shape[1] + 1
        self.free = [j for j in range(self.p) if j not in self.fixed]

    def full(self, th):
        v = np.zeros(self.p)
        for j, x in self.fixed.items(): v[j] = x
        v[self.free] = th
        return v

    def ll_grad(self, par):
        b, s = par[:-1], par[-1]
        mu = self.X @ b
        z1 = (self.y1 - mu) / s; z2 = (self.y2 - mu) / s
        lp, d1, d2 = logprob(self.fam, self.code, z1, np.where(self.code == 4, z2, 0))
        ll = lp.copy()
        ll[self.code == 1] -= np.log(s)
        if self.log: ll[self.code == 1] -= self.y1[self.code == 1]
        # d/dmu = -(d1 + d2)/s; d/ds = -(d1 z1 + d2 z2)/s, and -1/s for density rows
        gmu = -(d1 + d2) / s
        gs = -(d1 * z1 + d2 * np.where(self.code == 4, z2, 0)) / s - (self.code == 1) / s
        # truncation: less the log-probability of the range
        tc = self.tcode
        tz1 = (self.t1 - mu) / s; tz2 = (self.t2 - mu) / s
        tcode_as = np.where(tc == 2, 3, np.where(tc == 3, 2, np.where(tc == 4, 4, 0)))
        m = tc != 1
        if m.any():
            tl, e1, e2 = logprob(self.fam, tcode_as[m], tz1[m], np.where(tc[m] == 4, tz2[m], 0))
            ll[m] -= tl
            gmu[m] -= -(e1 + e2) / s
            gs[m] -= -(e1 * tz1[m] + e2 * np.where(tc[m] == 4, tz2[m], 0)) / s
        w = self.w
        g = np.concatenate([self.X.T @ (w * gmu), [np.sum(w * gs)]])
        return np.sum(w * ll), g

    def fit(self, start):
        fn = lambda th: -self.ll_grad(self.full(th))[0]
        gr = lambda th: -self.ll_grad(self.full(th))[1][self.free]
        # minimised over log sigma, so that the scale stays positive
        ls = self.p - 1 in self.free
        to = lambda u: np.concatenate([u[:-1], np.exp(u[-1:])]) if ls else u
        def fu(u):
            return fn(to(u))
        def gu(u):
            g = gr(to(u))
            if ls: g[-1] *= np.exp(u[-1])
            return g
        u = np.array(start, float)[self.free]
        if ls: u[-1] = np.log(u[-1])
        for _ in range(3):
            r = optimize.minimize(fu, u, jac=gu, method="BFGS", options=dict(gtol=1e-11, maxiter=10000))
            u = r.x
        th = to(u)
        par = self.full(th)
        k = len(self.free)
        H = np.zeros((k, k))
        for a in range(k):
            h = 1e-5 * max(1.0, abs(th[a]))
            e = np.zeros(k); e[a] = h
            H[:, a] = (gr(th + e) - gr(th - e)) / (2 * h)
        H = (H + H.T) / 2
        se = np.zeros(self.p)
        se[self.free] = np.sqrt(np.diag(np.linalg.inv(H)))
        return par, -fn(th), se, np.max(np.abs(gr(th)))

rng = np.random.default_rng(20261230)
n = 60
x1 = f32(np.round(rng.normal(size=n), 3))
x2 = f32(rng.integers(0, 2, size=n))
X = np.column_stack([np.ones(n), x1, x2])
eta = 1.5 + 0.3 * x1 - 0.4 * x2
ev = np.log(rng.exponential(size=n))          # smallest extreme value errors
tt = f32(np.round(np.exp(eta + 0.6 * ev), 3) + 0.001)
cens = f32(np.round(rng.uniform(1, 12, size=n), 3))
status = (tt <= cens).astype(int)
rt = np.where(status == 1, tt, cens)
# mixed codes: exact, right, left, interval (width 20-80% of the time)
kind = rng.integers(1, 5, size=n)
lo = tt.copy(); hi = tt.copy()
lo[kind == 2] = f32(np.round(tt[kind == 2] * 0.7, 3))
hi[kind == 3] = f32(np.round(tt[kind == 3] * 1.4, 3)); lo[kind == 3] = hi[kind == 3]
lo[kind == 4] = f32(np.round(tt[kind == 4] * 0.6, 3)); hi[kind == 4] = f32(np.round(tt[kind == 4] * 1.5, 3))
# left truncation (entry before the time) and right truncation (observed only below a bound)
entry = f32(np.round(rt * rng.uniform(0, 0.8, size=n), 3))
rbound = f32(np.round(tt * rng.uniform(1.05, 3, size=n), 3))
tlo4 = f32(np.round(tt * rng.uniform(0.2, 0.9, size=n), 3)); thi4 = f32(np.round(tt * rng.uniform(1.1, 2.5, size=n), 3))
w = f32(rng.integers(1, 4, size=n))

show("cr.x1", x1); show("cr.x2", x2); show("cr.rt", rt); show("cr.rs", status); show("cr.tt", tt)
show("cr.kind", kind); show("cr.lo", lo); show("cr.hi", hi); show("cr.entry", entry); show("cr.rbound", rbound)
show("cr.tlo", tlo4); show("cr.thi", thi4); show("cr.w", w)

start = np.array([1.0, 0.0, 0.0, 1.0])
right_code = np.where(status == 1, 1, 2)
mixed_code = kind
cases = []
for d in ["weibull", "exponential", "rayleigh", "lognormal", "loglogistic"]:
    cases.append((d + ".right", model(d, X, rt, rt, right_code)))
for d in ["weibull", "lognormal", "loglogistic"]:
    cases.append((d + ".mixed", model(d, X, lo, hi, mixed_code)))
for d in ["extreme", "normal", "logistic"]:
    # on the log times, as the raw response
    cases.append((d + ".mixed", model(d, X, np.log(lo).astype(np.float32), np.log(hi).astype(np.float32),
                                      mixed_code)))
cases.append(("weibull.lefttrunc", model("weibull", X, rt, rt, right_code, tlo=entry, thi=entry,
                                         tcode=np.where(entry > 0, 3, 1))))
cases.append(("lognormal.righttrunc", model("lognormal", X, tt, tt, np.ones(n, int), tlo=rbound, thi=rbound,
                                            tcode=np.full(n, 2))))
cases.append(("weibull.inttrunc", model("weibull", X, tt, tt, np.ones(n, int), tlo=tlo4, thi=thi4,
                                        tcode=np.full(n, 4))))
# the threshold is taken off the times before they are rounded to single precision
cases.append(("weibull.threshold", model("weibull", X, rt - 0.05, rt - 0.05, right_code)))
cases.append(("weibull.fixed", model("weibull", X, rt, rt, right_code, fixed={2: -0.25})))
cases.append(("loglogistic.weights", model("loglogistic", X, lo, hi, mixed_code, w=w)))
for name, m in cases:
    st = start.copy()
    if not m.log: st[0] = 0.5
    par, ll, se, g = m.fit(st)
    assert g < 1e-6, (name, g)
    show("cr." + name + ".coef", par)
    show("cr." + name + ".loglik", [ll])
    show("cr." + name + ".se", se)
