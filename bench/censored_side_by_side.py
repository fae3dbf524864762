#!/usr/bin/env python3
"""The censored-data library beside its scipy/numpy peers, in the same run:

  censorReg   Weibull regression with 3 covariates on 10^5 rows, 20 per cent
              interval-censored (the rest exact or right-censored), beside a
              direct maximisation of the same log-likelihood by scipy's BFGS
              with analytic gradients; coefficients and scale compared to 1e-4.
  kaplanMeier 10^4 interval-censored rows with ends on a grid of inspection
              times (open intervals), beside a numpy/scipy.sparse Turnbull EM; F at the
              ends of the innermost intervals compared to 1e-4.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/censored_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Times are processor seconds of the whole process less its set-up alone
(reading the data); peak memory from /usr/bin/time.
"""

import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

REG_FILE = "/tmp/kelb_censored_bench_reg.txt"
KM_FILE = "/tmp/kelb_censored_bench_km.txt"


def make_data():
    rng = np.random.default_rng(1)
    n = 100000
    X = np.round(rng.normal(size=(n, 3)), 3)
    eta = 2 + X @ np.array([0.3, -0.2, 0.1])
    t = np.exp(eta + 0.5 * np.log(rng.exponential(size=n)))
    c = rng.uniform(2, 40, size=n)
    kind = np.where(t <= c, 1, 2)
    icens = rng.uniform(size=n) < 0.2
    lo = np.where(kind == 1, t, c)
    hi = lo.copy()
    lo[icens] = t[icens] * 0.7
    hi[icens] = t[icens] * 1.3
    kind[icens] = 4
    lo, hi = np.round(lo, 4), np.round(hi, 4)
    hi[kind == 2] = np.nan
    np.savetxt(REG_FILE, np.column_stack([X, lo, np.where(np.isnan(hi), -1, hi), kind]), fmt="%.6g")
    m = 10000
    x = rng.exponential(5, size=m)
    a = np.floor(x * rng.uniform(0.5, 1, size=m) * 5) / 5
    b = np.ceil(x * rng.uniform(1, 1.5, size=m) * 5) / 5
    b = np.where(b <= a, a + 0.2, b)
    np.savetxt(KM_FILE, np.column_stack([a, b]), fmt="%.6g")


REG_SETUP_S = """d <- matrix(scan('%s'), ncol = 6, byrow = T)
bd <- data.frame(x1 = d[, 1], x2 = d[, 2], x3 = d[, 3], lo = d[, 4], hi = ifelse(d[, 6] == 2, NA, d[, 5]))
bd$hi[d[, 6] == 1] <- bd$lo[d[, 6] == 1]
""" % REG_FILE
REG_WORK_S = REG_SETUP_S + """f <- censorReg(censor(lo, hi, type = "interval") ~ x1 + x2 + x3, data = bd)
cat(format(c(f$coefficients, f$scale), digits = 12), "\\n")
"""
REG_SETUP_P = """import numpy as np
d = np.loadtxt('%s')
""" % REG_FILE
REG_WORK_P = REG_SETUP_P + """from scipy import optimize
X = np.column_stack([np.ones(len(d)), d[:, :3]])
kind = d[:, 5]
y1 = np.log(d[:, 3]); y2 = np.log(np.where(kind == 4, d[:, 4], 1.0))
e, r, i = kind == 1, kind == 2, kind == 4
def nll(u):
    b, ls = u[:-1], u[-1]
    s = np.exp(ls)
    mu = X @ b
    z1 = (y1 - mu) / s; z2 = (y2 - mu) / s
    w1 = np.exp(z1); w2 = np.exp(z2)
    S1 = np.exp(-w1); S2 = np.exp(-w2)
    P = S1[i] - S2[i]
    ll = np.sum(z1[e] - w1[e] - ls) - np.sum(w1[r]) + np.sum(np.log(P))
    # derivatives in mu and log sigma
    gmu = np.zeros(len(y1)); gls = np.zeros(len(y1))
    gmu[e] = -(1 - w1[e]) / s; gls[e] = -(1 - w1[e]) * z1[e] - 1
    gmu[r] = w1[r] / s; gls[r] = w1[r] * z1[r]
    f1 = w1[i] * S1[i]; f2 = w2[i] * S2[i]
    gmu[i] = (f1 - f2) / (s * P); gls[i] = (f1 * z1[i] - f2 * z2[i]) / P
    return -ll, -np.concatenate([X.T @ gmu, [gls.sum()]])
u0 = np.r_[np.linalg.lstsq(X, y1, rcond=None)[0], 0.0]
res = optimize.minimize(nll, u0, jac=True, method="BFGS", options=dict(gtol=1e-8))
print(" ".join("%.12g" % v for v in np.r_[res.x[:-1], np.exp(res.x[-1])]))
"""

KM_SETUP_S = "d <- matrix(scan('%s'), ncol = 2, byrow = T)\n" % KM_FILE
KM_WORK_S = KM_SETUP_S + """f <- kaplanMeier(censor(d[, 1], d[, 2], type = "interval") ~ 1)
k <- is.finite(f$lower)
cat(format(rbind(f$lower[k], f$prob[k]), digits = 12), "\\n")
"""
KM_SETUP_P = "import numpy as np\nd = np.loadtxt('%s')\n" % KM_FILE
KM_WORK_P = KM_SETUP_P + """lo = d[:, 0] + 1e-6; hi = d[:, 1] - 1e-6     # open intervals
pts = sorted([(v, 0) for v in lo] + [(v, 1) for v in hi])
inner = [(a[0], b[0]) for a, b in zip(pts, pts[1:]) if a[1] == 0 and b[1] == 1]
L = np.array([a for a, b in inner]); R = np.array([b for a, b in inner])
# each row covers a run of innermost intervals: a sparse incidence matrix
from scipy import sparse
first = np.searchsorted(L, lo, side="left")
last = np.searchsorted(R, hi, side="right") - 1
rows = np.repeat(np.arange(len(lo)), last - first + 1)
cols = np.concatenate([np.arange(f, l + 1) for f, l in zip(first, last)])
A = sparse.csr_matrix((np.ones(len(rows)), (rows, cols)), shape=(len(lo), len(L)))
At = A.T.tocsr()
p = np.full(len(L), 1.0 / len(L))
for it in range(100000):
    pn = p * (At @ (1 / (A @ p))) / len(lo)
    if np.max(np.abs(pn - p)) < 1e-9:
        p = pn
        break
    p = pn
print(" ".join("%.12g %.12g" % (r + 1e-6, f) for r, f in zip(R, np.cumsum(p))))
"""


def same_regression(out_e, out_p):
    """The coefficients and scale of both sides agree to 1e-4."""
    ve = np.array([float(v) for v in out_e.split()[-5:]])
    vp = np.array([float(v) for v in out_p.split()[-5:]])
    return len(ve) == len(vp) == 5 and np.max(np.abs(ve - vp)) < 1e-4


def main():
    make_data()
    ok = True
    te, tp, oe, op, me, mp = measure("censored-data library beside scipy", REG_SETUP_S, REG_WORK_S, REG_SETUP_P,
                                     REG_WORK_P)
    good = same_regression(oe, op)
    ok = ok and good
    print("%-40s %8.3f s %8.3f s %6.2fx  peak %6.1f / %6.1f MB  %s" % (
        "censorReg weibull n=1e5 p=3 20% interval", te, tp, te / tp, me / 1024, mp / 1024, "ok" if good else "MISMATCH"))
    te, tp, oe, op, me, mp = measure("censored-data library beside numpy", KM_SETUP_S, KM_WORK_S, KM_SETUP_P,
                                     KM_WORK_P)
    we = np.array([float(v) for v in oe.split()])
    wp = np.array([float(v) for v in op.split()])
    fe = dict(zip(np.round(we[0::2], 4), we[1::2]))  # the engine's rows: time, F
    pe = dict(zip(np.round(wp[0::2], 4), wp[1::2]))
    common = [t for t in pe if t in fe]
    print("  F compared at %d of %d interval ends, largest difference %.2g" % (
        len(common), len(pe), max(abs(fe[t] - pe[t]) for t in common) if common else float("nan")))
    good = len(common) > 0 and max(abs(fe[t] - pe[t]) for t in common) < 1e-4
    ok = ok and good
    print("%-40s %8.3f s %8.3f s %6.2fx  peak %6.1f / %6.1f MB  %s" % (
        "kaplanMeier n=1e4 interval-censored", te, tp, te / tp, me / 1024, mp / 1024, "ok" if good else "MISMATCH"))
    return ok


if __name__ == "__main__":
    sys.exit(0 if main() else 1)
