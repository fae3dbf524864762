# Reference values for the survival S tests, from statsmodels (PHReg,
# SurvfuncRight) over the Gehan 6-MP remission data and a small synthetic
# set with ties, strata and an offset.  Run: python3 golden.py > golden.txt; the
# lines are S assignments, pasted into the scripts that use them.
import numpy as np
from statsmodels.duration.hazard_regression import PHReg
from statsmodels.duration.survfunc import SurvfuncRight

mp_t = [6,6,6,6,7,9,10,10,11,13,16,17,19,20,22,23,25,32,32,34,35]
mp_s = [1,1,1,0,1,0,1,0,0,1,1,0,0,0,1,1,0,0,0,0,0]
pl_t = [1,1,2,2,3,4,4,5,5,8,8,8,8,11,11,12,12,15,17,22,23]
time = np.array(mp_t + pl_t, float)
status = np.array(mp_s + [1]*21, float)
treat = np.array([1]*21 + [0]*21, float)

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("NA" if np.isnan(x) else "%.15g" % x for x in np.atleast_1d(v))))

for ties in ("breslow", "efron"):
    r = PHReg(time, treat[:, None], status=status, ties=ties).fit()
    show("gehan.%s.coef" % ties, r.params)
    show("gehan.%s.se" % ties, r.bse)
    show("gehan.%s.loglik" % ties, r.llf)
    null = PHReg(time, treat[:, None], status=status, ties=ties).loglike(np.zeros(1))
    show("gehan.%s.loglik0" % ties, null)

for g in (1, 0):
    sf = SurvfuncRight(time[treat == g], status[treat == g])
    show("km.g%d.time" % g, sf.surv_times)
    show("km.g%d.surv" % g, sf.surv_prob)
    show("km.g%d.se" % g, sf.surv_prob_se)

# Synthetic: two covariates, tied times, two strata, an offset.
rng = np.random.default_rng(73)
n = 60
x1 = rng.normal(size=n)
x2 = rng.integers(0, 3, size=n).astype(float)
st = np.repeat([1, 2], n // 2)
off = np.round(rng.normal(scale=0.3, size=n), 2)
t = np.ceil(rng.exponential(scale=np.exp(-0.5 * x1 + 0.3 * x2), size=n) * 5)
d = (rng.uniform(size=n) < 0.75).astype(float)
for ties in ("breslow", "efron"):
    r = PHReg(t, np.column_stack([x1, x2]), status=d, strata=st, offset=off, ties=ties).fit()
    show("syn.%s.coef" % ties, r.params)
    show("syn.%s.se" % ties, r.bse)
    show("syn.%s.loglik" % ties, r.llf)
show("syn.t", t)
show("syn.d", d)
show("syn.x1", x1)
show("syn.x2", x2)
show("syn.strata", st)
show("syn.offset", off)
