# Reference curves of (start, stop] data, per stratum at each distinct stop
# time t: the weighted number at risk (start < t <= stop), the weighted
# events at t, the numbers entering (start = t) and censored at t; the
# Kaplan-Meier product with the Greenwood sum, and the tie-corrected
# Fleming-Harrington form, tied events leaving the risk set one at a time
# with the mean event weight.  Checked against statsmodels SurvfuncRight
# with entry times for unit weights.
# Run: /usr/bin/python3 golden_survfit3.py > golden_survfit3.txt.
import numpy as np
from statsmodels.duration.survfunc import SurvfuncRight

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("Inf" if np.isinf(x) else "%.17g" % x for x in np.atleast_1d(v))))

start = np.array([0, 0, 2, 1, 0, 3, 5, 0, 2, 0, 0, 1, 4, 0, 2, 6], float)
stop = np.array([3, 5, 5, 4, 2, 8, 9, 6, 7, 4, 1, 4, 7, 9, 5, 10], float)
status = np.array([1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1], float)
grp = np.array([1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2])
wt = np.array([1, 2, 1.5, 1, 0.5, 1, 2, 1, 1, 1, 2.5, 1, 1, 0.5, 1, 1])

def curves(w, form):
    out = {k: [] for k in ("time", "risk", "event", "enter", "censor", "surv", "se")}
    for g in (1, 2):
        s = grp == g
        S, H, V = 1.0, 0.0, 0.0
        for t in np.unique(stop[s]):
            r = w[s & (start < t) & (t <= stop)].sum()
            ev = s & (stop == t) & (status == 1)
            d = w[ev].sum()
            if d > 0:
                if form == 1:
                    S *= (r - d) / r
                    V += d / ((r - d) * r)
                else:
                    m = ev.sum(); mw = d / m
                    for j in range(m):
                        q = r - j * mw
                        H += mw / q
                        V += mw * mw / ((q - mw) * q)
                    S = np.exp(-H)
            out["time"].append(t); out["risk"].append(r); out["event"].append(d)
            out["enter"].append((s & (start == t)).sum())
            out["censor"].append((s & (stop == t) & (status == 0)).sum())
            out["surv"].append(S); out["se"].append(np.sqrt(V))
    return out

np.seterr(divide="ignore")
km = curves(np.ones(len(wt)), 1)
# statsmodels' curve of stratum 1 with entry times, at its event times
s = grp == 1
sf = SurvfuncRight(stop[s], status[s], entry=start[s])
t1 = np.array(km["time"][:len(np.unique(stop[s]))])
at = np.isin(t1, sf.surv_times)
assert np.allclose(np.array(km["surv"])[:len(t1)][at], sf.surv_prob, atol=1e-12, rtol=0)
assert np.allclose(np.array(km["se"])[:len(t1)][at] * np.array(km["surv"])[:len(t1)][at], sf.surv_prob_se,
                   atol=1e-12, rtol=0)
show("cp.start", start); show("cp.stop", stop); show("cp.status", status); show("cp.grp", grp); show("cp.wt", wt)
for tag, w, form in (("km", np.ones(len(wt)), 1), ("kmw", wt, 1), ("fh2w", wt, 3)):
    o = curves(w, form)
    for k in ("time", "risk", "event", "enter", "censor", "surv", "se"):
        show("cp.%s.%s" % (tag, k), o[k])
