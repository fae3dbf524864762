# Reference curves of one subject who moves along a path of covariate
# rows, by numpy brute force over the event times, at the coefficients
# statsmodels PHReg fits to golden_counting.py's (start, stop] set (two
# strata, an offset): along each path row (s, e], in its stratum, every
# distinct event time u in (s, e] adds to the cumulative hazard (Breslow:
# one over the risk set's risk relative to the row's covariates z; Efron:
# the j-th of d tied events sees that risk less j/d of the events'), to
# its sum of squares, and to the coefficients' share d (the increments
# times the risk-set mean of x - z); the variance is that sum plus
# d' V d.  The path's clock adds up the rows' lengths.
# Run: /usr/bin/python3 golden_agsurv1.py > golden_agsurv1.txt.
import numpy as np
from statsmodels.duration.hazard_regression import PHReg
from golden_counting import counting_data

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.15g" % x for x in np.ravel(v, order="F"))))

start, stop, ev, X, st, off = counting_data()
path = [(0.0, 4.0, (0.3, 0.0), 1), (4.0, 9.0, (0.3, 1.0), 1), (3.0, 12.0, (-0.5, 0.0), 2)]

def path_curve(b, V, efron):
    H, Vh, dv, clock = 0.0, 0.0, np.zeros(2), 0.0
    out = {"time": [], "nrisk": [], "nevent": [], "surv": [], "var": []}
    for (s0, s1, z, g) in path:
        z = np.array(z)
        r = np.exp((X - z) @ b + off)
        ins = st == g
        for u in np.unique(stop[ins & (ev == 1)]):
            if not (s0 < u <= s1):
                continue
            risk = ins & (start < u) & (stop >= u)
            dead = risk & (stop == u) & (ev == 1)
            k = int(dead.sum())
            for j in range(k):
                f = j / k if efron else 0.0
                den = r[risk].sum() - f * r[dead].sum()
                num = (r[risk, None] * (X[risk] - z)).sum(0) - f * (r[dead, None] * (X[dead] - z)).sum(0)
                H += 1 / den
                Vh += 1 / den ** 2
                dv += num / den ** 2
            out["time"].append(clock + u - s0)
            out["nrisk"].append(risk.sum())
            out["nevent"].append(k)
            out["surv"].append(np.exp(-H))
            out["var"].append(Vh + dv @ V @ dv)
        clock += s1 - s0
    return out

for ties in ("breslow", "efron"):
    fit = PHReg(stop, X, status=ev, entry=start, strata=st, offset=off, ties=ties).fit()
    c = path_curve(fit.params, fit.cov_params(), ties == "efron")
    for k in ("time", "nrisk", "nevent", "surv", "var"):
        show("ap.%s.%s" % (ties, k), c[k])
