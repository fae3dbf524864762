# Reference curves of Cox fits for new covariate values, by numpy brute
# force over the event times at the coefficients statsmodels PHReg fits:
# the cumulative hazard of a subject with covariates z (Breslow: the
# events' weight over the risk set's weighted risk relative to z; Efron:
# the j-th of d tied events sees that risk less j/d of the events'), and
# its variance, the hazard's own sum of squares plus the coefficients'
# share d' V d (d the sum of the increments times the risk-set mean of
# x - z).  statsmodels' own baseline_cumulative_hazard stands one event
# time behind (its value at each time sums the earlier ones), which the
# script checks, so it is the reference only through that shift.
# Run: /usr/bin/python3 golden_coxcurve.py > golden_coxcurve.txt.
import numpy as np
from statsmodels.duration.hazard_regression import PHReg
from golden_tables import table, here

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.15g" % x for x in np.ravel(v, order="F"))))

syn = table(here + "/golden.txt")
x1, x2, st, t, d = (syn["syn." + k] for k in ("x1", "x2", "strata", "t", "d"))
X = np.column_stack([x1, x2])

def curve(z, b, V, strata, efron):
    H_all, var_all = [], []
    for s in np.unique(strata):
        ins = strata == s
        H, Vh, dv = 0.0, 0.0, np.zeros(2)
        for u in np.unique(t[ins & (d == 1)]):
            risk = ins & (t >= u)
            dead = risk & (t == u) & (d == 1)
            r = np.exp((X - z) @ b)
            k = int(dead.sum())
            for j in range(k):
                f = j / k if efron else 0.0
                den = r[risk].sum() - f * r[dead].sum()
                mean = ((r[risk, None] * (X[risk] - z)).sum(0) - f * (r[dead, None] * (X[dead] - z)).sum(0)) / den
                H += 1 / den
                Vh += 1 / den ** 2
                dv += mean / den
            H_all.append(H)
            var_all.append(Vh + dv @ V @ dv)
    return np.exp(-np.array(H_all)), np.array(var_all)

newz = np.array([[0.5, 1.0], [-1.0, 2.0]])
for ties in ("breslow", "efron"):
    fit = PHReg(t, X, status=d, ties=ties).fit()
    b, V = fit.params, fit.cov_params()
    if ties == "breslow":
        surv0, _ = curve(np.zeros(2), b, V, np.ones(len(t)), False)
        sm = fit.baseline_cumulative_hazard[0][1]
        assert np.allclose(sm[1:], -np.log(surv0[:-1]), rtol=1e-12)
    for i, z in enumerate(newz):
        s, v = curve(z, b, V, np.ones(len(t)), ties == "efron")
        show("cc.%s.surv%d" % (ties, i + 1), s)
        show("cc.%s.se%d" % (ties, i + 1), np.sqrt(v))
    fit = PHReg(t, X, status=d, strata=st, ties=ties).fit()
    s, v = curve(newz[0], fit.params, fit.cov_params(), st, ties == "efron")
    show("cc.%s.strata.surv" % ties, s)
    show("cc.%s.strata.se" % ties, np.sqrt(v))
show("cc.times", np.unique(t[d == 1]))
