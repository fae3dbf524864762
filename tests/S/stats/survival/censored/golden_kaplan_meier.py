# References for kaplanMeier: statsmodels' SurvfuncRight (the product-limit
# estimate with Greenwood errors, with delayed entry) on right-censored
# and on left-truncated rows, and a numpy Turnbull EM, run until no mass
# moves by 1e-15, on interval-censored rows with distinct end points
# (exact, right-, left- and interval-censored).  Times are rounded to
# single precision first, as the compiled estimate takes them.  Run:
#   /usr/bin/python3 golden_kaplan_meier.py > golden_kaplan_meier.txt
import numpy as np
from statsmodels.duration.survfunc import SurvfuncRight

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%s" % ("NA" if np.isnan(x) else ("Inf" if x == np.inf else "%.17g" % x)) for x in np.ravel(v))))

f32 = lambda v: np.asarray(v, dtype=np.float32).astype(float)
rng = np.random.default_rng(75)

# right-censored, with ties among the times
n = 40
t = f32(rng.integers(1, 25, size=n) / 2.0)
s = (rng.uniform(size=n) < 0.7).astype(int)
sf = SurvfuncRight(t, s)
show("km.rt", t); show("km.rs", s)
show("km.r.times", sf.surv_times); show("km.r.F", 1 - sf.surv_prob); show("km.r.se", sf.surv_prob_se)

# left truncation: entry times distinct from every time
tt = f32(np.round(rng.exponential(5, size=n), 3) + 0.5)
entry = f32(np.round(tt * rng.uniform(0, 0.9, size=n), 3) + 0.0005)
ss = (rng.uniform(size=n) < 0.75).astype(int)
assert not set(entry) & set(tt)
sf = SurvfuncRight(tt, ss, entry=entry)
show("km.tt", tt); show("km.ts", ss); show("km.entry", entry)
show("km.t.times", sf.surv_times); show("km.t.F", 1 - sf.surv_prob); show("km.t.se", sf.surv_prob_se)

# interval-censored data, every end point distinct
n = 50
while True:  # drawn again until every end point is distinct
    x = f32(np.round(rng.exponential(4, size=n), 3) + 0.01)
    kind = rng.integers(1, 5, size=n)    # 1 exact, 2 right, 3 left, 4 interval
    lo = x.copy(); hi = x.copy()
    lo[kind == 2] = f32(np.round(x[kind == 2] * rng.uniform(0.3, 0.9, size=(kind == 2).sum()), 3))
    hi[kind == 2] = np.inf
    hi[kind == 3] = f32(np.round(x[kind == 3] * rng.uniform(1.1, 2, size=(kind == 3).sum()), 3))
    lo[kind == 3] = -np.inf
    lo[kind == 4] = f32(np.round(x[kind == 4] * rng.uniform(0.3, 0.9, size=(kind == 4).sum()), 3))
    hi[kind == 4] = f32(np.round(x[kind == 4] * rng.uniform(1.1, 2.5, size=(kind == 4).sum()), 3))
    fin = np.concatenate([lo[np.isfinite(lo)], hi[np.isfinite(hi) & (kind != 1)]])
    if len(set(fin)) == len(fin) and not set(fin) & set(x[kind == 1]):
        break

w = f32(rng.integers(1, 3, size=n))
# innermost intervals: a left end directly followed by a right end
pts = sorted([(l, 0, i) for i, l in enumerate(lo)] + [(h, 1, i) for i, h in enumerate(hi)],
             key=lambda e: (e[0], e[1]))
inner = [(a[0], b[0]) for a, b in zip(pts, pts[1:]) if a[1] == 0 and b[1] == 1]
L = np.array([a for a, b in inner]); R = np.array([b for a, b in inner])
alpha = (lo[:, None] <= L[None, :]) & (R[None, :] <= hi[:, None])
p = np.full(len(L), 1.0 / len(L))
for it in range(2000000):
    den = alpha @ p
    pn = p * ((w / den) @ alpha) / w.sum()
    if np.max(np.abs(pn - p)) < 1e-15:
        p = pn
        break
    p = pn
show("km.ilo", np.where(np.isfinite(lo), lo, np.nan)); show("km.ihi", np.where(np.isfinite(hi), hi, np.nan))
show("km.iw", w)
show("km.i.R", R); show("km.i.F", np.cumsum(p)); show("km.i.loglik", [np.sum(w * np.log(alpha @ p))])
