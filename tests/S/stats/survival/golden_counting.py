# Reference values for the (start, stop] Cox fits, from statsmodels PHReg
# (which takes entry times) and a numpy brute force of the same partial
# likelihood: a synthetic set with delayed entry, a time-dependent
# covariate (subjects split into two intervals), tied stop times, two
# strata and an offset.  Run: /usr/bin/python3 golden_counting.py >
# golden_counting.txt; the lines are S assignments.
import numpy as np
from statsmodels.duration.hazard_regression import PHReg

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.15g" % x for x in np.atleast_1d(v))))

def counting_data():
    rng = np.random.default_rng(109)
    m = 40
    # entries and split times at halves, event times whole: statsmodels counts
    # an entry at an event time in that risk set, these fits do not (start < t),
    # so the reference data keep the two apart
    entry = np.round(rng.uniform(0, 3, size=m)) + 0.5
    z1 = rng.normal(size=m)
    t = np.ceil(entry + rng.exponential(scale=6 * np.exp(-0.4 * z1)))
    d = (rng.uniform(size=m) < 0.8).astype(float)
    strat = np.repeat([1, 2], m // 2)
    # the second covariate changes at a split time inside half the intervals
    start, stop, ev, x1, x2, st, off = [], [], [], [], [], [], []
    for i in range(m):
        cut = entry[i] + 2
        o = np.round(rng.normal(scale=0.2), 2)
        if i % 2 == 0 and cut < t[i]:
            for (a, b, e, v) in ((entry[i], cut, 0, 0.0), (cut, t[i], d[i], 1.0)):
                start.append(a); stop.append(b); ev.append(e); x1.append(z1[i]); x2.append(v)
                st.append(strat[i]); off.append(o)
        else:
            start.append(entry[i]); stop.append(t[i]); ev.append(d[i]); x1.append(z1[i]); x2.append(0.0)
            st.append(strat[i]); off.append(o)
    start, stop, ev, x1, x2, st, off = map(np.array, (start, stop, ev, x1, x2, st, off))
    X = np.column_stack([x1, x2])
    return start, stop, ev, X, st, off

def brute(b, efron):
    # log partial likelihood over the distinct stop times of each stratum
    eta = X @ b + off
    r = np.exp(eta)
    L = 0.0
    for s in np.unique(st):
        ins = st == s
        for u in np.unique(stop[ins & (ev == 1)]):
            dead = ins & (stop == u) & (ev == 1)
            risk = ins & (start < u) & (stop >= u)
            k = int(dead.sum())
            D, e = r[risk].sum(), r[dead].sum()
            L += eta[dead].sum()
            for j in range(k):
                L -= np.log(D - (j / k if efron else 0) * e)
    return L

if __name__ == "__main__":
    start, stop, ev, X, st, off = counting_data()
    x1, x2 = X[:, 0], X[:, 1]
    for ties in ("breslow", "efron"):
        mod = PHReg(stop, X, status=ev, entry=start, strata=st, offset=off, ties=ties)
        r = mod.fit()
        assert abs(brute(r.params, ties == "efron") - r.llf) < 1e-9
        show("ag.%s.coef" % ties, r.params)
        show("ag.%s.se" % ties, r.bse)
        show("ag.%s.loglik" % ties, r.llf)
        show("ag.%s.loglik0" % ties, brute(np.zeros(2), ties == "efron"))
    show("ag.start", start)
    show("ag.stop", stop)
    show("ag.event", ev)
    show("ag.x1", x1)
    show("ag.x2", x2)
    show("ag.strata", st)
    show("ag.offset", off)
