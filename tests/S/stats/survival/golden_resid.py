# Reference residuals of Cox fits, by numpy brute force over the distinct
# event times (no risk-set bookkeeping shared with the routines), at the
# coefficients statsmodels PHReg fits: score and Schoenfeld residuals with
# Breslow and Efron ties, case weights, strata, and (start, stop] data; the
# martingale residuals of a (start, stop] fit; and the Breslow Schoenfeld
# residuals of statsmodels itself as a second reference.  Run:
# /usr/bin/python3 golden_resid.py > golden_resid.txt; the lines are S
# assignments.
import numpy as np
from statsmodels.duration.hazard_regression import PHReg
from golden_counting import counting_data
from golden_tables import table, here

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.15g" % x for x in np.ravel(v, order="F"))))

def residuals(start, stop, ev, X, strata, w, b, efron, off=0):
    """Score (n x p), Schoenfeld (events x p, by stratum then time) and
    martingale residuals at coefficients b."""
    n, p = X.shape
    r = np.exp(X @ b + off)
    score = np.zeros((n, p))
    mart = ev.astype(float).copy()
    scho = []
    for s in np.unique(strata):
        ins = strata == s
        for u in np.unique(stop[ins & (ev == 1)]):
            risk = ins & (start < u) & (stop >= u)
            dead = risk & (stop == u) & (ev == 1)
            k = int(dead.sum())
            wr = w * r
            D, e = wr[risk].sum(), wr[dead].sum()
            a, ae = (wr[risk, None] * X[risk]).sum(0), (wr[dead, None] * X[dead]).sum(0)
            v = w[dead].sum()
            fs = np.arange(k) / k if efron else np.zeros(k)
            means = [(a - f * ae) / (D - f * e) for f in fs]
            hs = [(v / k) / (D - f * e) for f in fs]
            for j in np.where(risk)[0]:
                if dead[j]:
                    score[j] += sum((X[j] - m) / k - (1 - f) * (X[j] - m) * r[j] * h
                                    for f, m, h in zip(fs, means, hs))
                    mart[j] -= r[j] * sum((1 - f) * h for f, h in zip(fs, hs))
                else:
                    score[j] -= sum((X[j] - m) * r[j] * h for m, h in zip(means, hs))
                    mart[j] -= r[j] * sum(hs)
            mbar = np.mean(means, axis=0)
            for j in np.where(dead)[0]:
                scho.append(X[j] - mbar)
    return score, np.array(scho), mart

# The synthetic right-censored set of golden.py (ties, two strata), read
# from its table, here without its offset, and case weights.
syn = table(here + "/golden.txt")
x1, x2, st, t, d = (syn["syn." + k] for k in ("x1", "x2", "strata", "t", "d"))
n = len(t)
rng = np.random.default_rng(74)
X = np.column_stack([x1, x2])
wt = np.round(rng.uniform(0.5, 2, size=n), 1)
zero = np.full(n, -np.inf)
for ties in ("breslow", "efron"):
    fit = PHReg(t, X, status=d, strata=st, ties=ties).fit()
    sc, sch, _ = residuals(zero, t, d, X, st, np.ones(n), fit.params, ties == "efron")
    assert np.allclose(sc.sum(0), 0, atol=1e-8)
    show("rs.%s.coef" % ties, fit.params)
    show("rs.%s.score" % ties, sc)
    show("rs.%s.schoenfeld" % ties, sch)
    if ties == "breslow":
        sm = fit.schoenfeld_residuals
        sm = np.concatenate([sm[(st == s) & (d == 1)][np.argsort(t[(st == s) & (d == 1)], kind="stable")]
                             for s in (1, 2)])
        assert np.allclose(sm, sch, atol=1e-12, rtol=0)
    # weighted, at fixed coefficients (the S side fits with iter.max = 0)
    sc, _, _ = residuals(zero, t, d, X, st, wt, np.array([0.3, -0.5]), ties == "efron")
    show("rw.%s.score" % ties, sc)
show("rs.weights", wt)

# The (start, stop] set of golden_counting.py, with its offset.
start, stop, ev, X, st, off = counting_data()
for ties in ("breslow", "efron"):
    fit = PHReg(stop, X, status=ev, entry=start, strata=st, offset=off, ties=ties).fit()
    sc, sch, mart = residuals(start, stop, ev, X, st, np.ones(len(stop)), fit.params, ties == "efron", off)
    assert np.allclose(sc.sum(0), 0, atol=1e-8) and abs(mart.sum()) < 1e-8
    show("ra.%s.score" % ties, sc)
    show("ra.%s.schoenfeld" % ties, sch)
    show("ra.%s.martingale" % ties, mart)

# The robust variance with clusters (the right-censored set without strata,
# rows i and i + 30 one cluster, Breslow ties: statsmodels' grouped fit
# takes Breslow score residuals whatever its ties), against statsmodels and
# the sandwich of the brute-force score residuals.
X = np.column_stack([x1, x2])
fit = PHReg(t, X, status=d, ties="breslow").fit(groups=np.tile(np.arange(30), 2))
sc, sch, _ = residuals(zero, t, d, X, np.ones(n), np.ones(n), fit.params, False)
naive = PHReg(t, X, status=d, ties="breslow").fit()
D = sc @ naive.cov_params()
D = D[:30] + D[30:]
assert np.allclose(D.T @ D, fit.cov_params(), rtol=1e-10, atol=0)
show("rc.coef", fit.params)
show("rc.robust.se", fit.bse)
show("rc.sandwich", D.T @ D)

# The proportional-hazards test on the Breslow fit of that set: scaled
# Schoenfeld residuals against 1 - KM(t-) of the pooled data.
V = naive.cov_params()
times = np.sort(t[d == 1], kind="stable")
ut = np.unique(times)
km = np.cumprod([1 - ((t == u) & (d == 1)).sum() / (t >= u).sum() for u in ut])
g = 1 - np.concatenate([[1], km])[np.searchsorted(ut, times)]
gc = g - g.mean()
k = len(times)
u = gc @ sch
chisq = (u @ V) ** 2 * k / (np.diag(V) * (gc ** 2).sum())
scaled = sch @ V * k
rho = [np.corrcoef(gc, scaled[:, j])[0, 1] for j in range(2)]
show("zph.rho", rho)
show("zph.chisq", chisq)
show("zph.global", k * u @ V @ u / (gc ** 2).sum())
