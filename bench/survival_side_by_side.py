#!/usr/bin/env python3
"""coxph (Efron ties, 5 covariates) on 10^5 rows beside statsmodels PHReg,
right-censored and in (start, stop] form with late entries, survfit
(Kaplan-Meier) on 10^6 rows beside SurvfuncRight, and survreg (Weibull, 5
covariates) on 10^5 rows beside a direct maximisation of the same
log-likelihood by scipy (BFGS with analytic gradients), and coxph with a
gaussian frailty of 10^4 groups (theta fixed, 5 covariates) on 10^5 rows
beside the penalised partial likelihood written out in numpy and
maximised by scipy (L-BFGS-B with analytic gradients), in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/survival_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Both sides build the same data from sines of the row numbers (times with
many ties, every fifth or third row censored); the sums of the Cox
coefficients must agree to 1e-8 relative, the last Kaplan-Meier value to
1e-12, the Weibull log-likelihoods to 1e-9 and the frailty fits'
penalised log-likelihoods to 1e-9 relative, or the script fails.  Figures: median processor time of work
less baseline, peak resident memory from /usr/bin/time.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

COX_S = ("n <- 100000\ni <- 1:n\n"
         "x <- matrix(sin(rep(i, 5) * rep((1:5 + 0.3) * 1.7, rep(n, 5))), n, 5)\n"
         "tt <- floor(abs(sin(i * 0.913)) * 200) + 1\nst <- as.double(i %% 5 != 0)\n")
COX_S_WORK = COX_S + "f <- coxph(Surv(tt, st) ~ x)\ncat(format(sum(f$coef), digits = 15), \"\\n\")\n"
COX_P = ("import numpy as np\nfrom statsmodels.duration.hazard_regression import PHReg\n"
         "n = 100000\ni = np.arange(1, n + 1, dtype=float)\n"
         "x = np.column_stack([np.sin(i * (k + 0.3) * 1.7) for k in range(1, 6)])\n"
         "tt = np.floor(np.abs(np.sin(i * 0.913)) * 200) + 1\nst = (i % 5 != 0).astype(float)\n")
COX_P_WORK = COX_P + "r = PHReg(tt, x, status=st, ties='efron').fit()\nprint(repr(r.params.sum()))\n"

# (start, stop]: entries at halves, so that no entry falls on an event time
# (statsmodels counts an entry at t in the risk set at t, coxph does not)
AG_S = COX_S + "t0 <- floor(abs(sin(i * 0.37)) * (tt - 1)) + 0.5 * (tt > 1)\n"
AG_S_WORK = AG_S + "f <- coxph(Surv(t0, tt, st) ~ x)\ncat(format(sum(f$coef), digits = 15), \"\\n\")\n"
AG_P = COX_P + ("t0 = np.floor(np.abs(np.sin(i * 0.37)) * (tt - 1)) + 0.5 * (tt > 1)\n")
AG_P_WORK = AG_P + "r = PHReg(tt, x, status=st, entry=t0, ties='efron').fit()\nprint(repr(r.params.sum()))\n"

KM_S = ("n <- 1000000\ni <- 1:n\ntt <- floor(abs(sin(i * 0.913)) * 1000) + 1\n"
        "st <- as.double(i %% 3 != 0)\n")
KM_S_WORK = KM_S + "f <- survfit(Surv(tt, st) ~ 1)\ncat(format(f$surv[length(f$surv)], digits = 15), \"\\n\")\n"
KM_P = ("import numpy as np\nfrom statsmodels.duration.survfunc import SurvfuncRight\n"
        "n = 1000000\ni = np.arange(1, n + 1, dtype=float)\n"
        "tt = np.floor(np.abs(np.sin(i * 0.913)) * 1000) + 1\nst = (i % 3 != 0).astype(float)\n")
KM_P_WORK = KM_P + "f = SurvfuncRight(tt, st)\nprint(repr(f.surv_prob[-1]))\n"

SR_S = COX_S + "tw <- tt + abs(sin(i * 0.31))\n"
SR_S_WORK = SR_S + ("f <- survreg(Surv(tw, st) ~ x)\n"
                    "cat(format(f$loglik[2], digits = 15), \"\\n\")\n")
SR_P = COX_P + ("from scipy import optimize\n"
                "tw = tt + np.abs(np.sin(i * 0.31))\n"
                "X = np.column_stack([np.ones(n), x])\ny = np.log(tw)\nev = st == 1\n")
SR_P_WORK = SR_P + """
def negll(th):
    b, s = th[:-1], np.exp(th[-1])
    z = (y - X @ b) / s
    w = np.exp(z)
    g = np.where(ev, z - w - th[-1], -w)
    dz = np.where(ev, 1 - w, -w)
    grad = np.append(X.T @ (-dz / s), np.sum(-dz * z - ev))
    return -g.sum(), -grad
b0 = np.linalg.lstsq(X, y, rcond=None)[0]
r = optimize.minimize(negll, np.append(b0, 0.0), jac=True, method="BFGS", options={"gtol": 1e-10})
print(repr(-r.fun - y[ev].sum()))
"""

# distinct times (no ties), so that the peer's partial likelihood is the
# plain one and the engine's Breslow form is the same
FR_S = SR_S + "gr <- i %% 10000 + 1\n"
FR_S_WORK = FR_S + ("f <- coxph(Surv(tw, st) ~ x + frailty(gr, distribution = \"gaussian\", theta = 0.5), "
                    "method = \"breslow\")\ncat(format(f$loglik[2], digits = 15), \"\\n\")\n")
FR_P = SR_P + "gr = (i % 10000).astype(int)\n"
FR_P_WORK = FR_P + """
m, th = 10000, 0.5
o = np.argsort(-tw, kind="stable")
xo, sto, go = x[o], st[o], gr[o]
evo = sto == 1
def negpl(v):
    b, u = v[:5], v[5:]
    e = xo @ b + u[go]
    c = e.max()
    w = np.exp(e - c)
    cum = np.cumsum(w)
    ll = np.sum((e - c - np.log(cum))[evo]) - np.sum(u * u) / (2 * th)
    s = np.cumsum((evo / cum)[::-1])[::-1]
    ge = sto - w * s
    return -ll, -np.concatenate([xo.T @ ge, np.bincount(go, weights=ge, minlength=m) - u / th])
r = optimize.minimize(negpl, np.zeros(5 + m), jac=True, method="L-BFGS-B",
                      options={"gtol": 1e-9, "ftol": 1e-15, "maxiter": 5000})
print(repr(-r.fun))
"""


def main():
    bad = False
    print("work                                 engine s  peer s  ratio  eng MB  peer MB  result")
    for label, tol, parts in [("coxph efron, 1e5 x 5", 1e-8, (COX_S, COX_S_WORK, COX_P, COX_P_WORK)),
                              ("coxph efron (start, stop], 1e5 x 5", 1e-8, (AG_S, AG_S_WORK, AG_P, AG_P_WORK)),
                              ("survfit km, 1e6 rows", 1e-12, (KM_S, KM_S_WORK, KM_P, KM_P_WORK)),
                              ("survreg weibull, 1e5 x 5", 1e-9, (SR_S, SR_S_WORK, SR_P, SR_P_WORK)),
                              ("coxph frailty 1e4 groups, 1e5 x 5", 1e-9, (FR_S, FR_S_WORK, FR_P, FR_P_WORK))]:
        e, p, out_e, out_p, mem_e, mem_p = measure(__doc__.split("\n")[0], *parts)
        got, want = float(out_e.split()[0]), float(out_p.split()[0])
        bad = bad or abs(got - want) > tol * abs(want)
        ratio = f"{e / p:5.1f}x" if p > 0 else "  n/a "
        print(f"{label:36s} {e:8.2f} {p:7.2f} {ratio} {mem_e / 1024:7.1f} {mem_p / 1024:8.1f}  "
              f"{got:.15g} vs {want:.15g}")
    if bad:
        print("survival_side_by_side: the results differ", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
