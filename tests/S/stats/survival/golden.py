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

# G-rho tests: rho 0 (log-rank) and 1, on the Gehan data and on the
# synthetic set's three x2 groups within its two strata.
from statsmodels.duration.survfunc import survdiff
for rho in (0, 1):
    kw = {} if rho == 0 else dict(weight_type="fh", fh_p=rho)
    show("sd.gehan.rho%d" % rho, survdiff(time, status, treat, **kw)[0])
    show("sd.syn.rho%d" % rho, survdiff(t, d, x2, strata=st, **kw)[0])

# Martingale residuals by brute force over the distinct times (statsmodels'
# own martingale_residuals take the cumulative hazard just before each time,
# so they are not the reference), Breslow or Efron increments: a tied event
# set's members take the Efron increments in proportion 1 - j/d.
def martingale(time, status, eta, strata, efron):
    r = np.exp(eta)
    H = np.zeros(len(time))
    for s in np.unique(strata):
        ins = strata == s
        for u in np.unique(time[ins]):
            dead = ins & (time == u) & (status == 1)
            k = int(dead.sum())
            if k == 0:
                continue
            D = r[ins & (time >= u)].sum()
            e = r[dead].sum()
            f = np.arange(k) / k if efron else np.zeros(k)
            inc = np.sum(1 / (D - f * e))
            ince = np.sum((1 - f) / (D - f * e)) if efron else inc
            H[ins & ((time > u) | ((time == u) & (status == 0)))] += inc
            H[dead] += ince
    return status - r * H

b = PHReg(time, treat[:, None], status=status, ties="breslow").fit().params
show("mart.gehan.breslow", martingale(time, status, b[0] * treat, np.zeros(42), False))
b = PHReg(t, np.column_stack([x1, x2]), status=d, strata=st, offset=off, ties="breslow").fit().params
show("mart.syn.breslow", martingale(t, d, b[0] * x1 + b[1] * x2 + off, st, False))

# Deviance residuals of the Efron Gehan fit.
b = PHReg(time, treat[:, None], status=status, ties="efron").fit().params
m = martingale(time, status, b[0] * treat, np.zeros(42), True)
dev = np.sign(m) * np.sqrt(-2 * (m + np.where(status == 0, 0, status * np.log(np.where(status == 0, 1, status - m)))))
show("dev.gehan.efron", dev)
