# Reference expected survival by a day-by-day walk in numpy over the
# subjects and rate table of golden_pyears.py: each subject's daily
# hazards give its own expected survival exp(-H(t)); the Ederer cohort
# curve is their mean at each time; the conditional one multiplies, over
# the intervals between the times, the ratio of sum exp(-H(end)) d to
# sum exp(-H(start)) d over the subjects still followed (d the part of the
# interval each is followed); the individual form is exp(-H) at each
# subject's own follow-up time.  Run: /usr/bin/python3 golden_survexp.py >
# golden_survexp.txt; S assignments.
import numpy as np

exec(open(__file__.replace("golden_survexp.py", "golden_pyears.py")).read().split("py = np.zeros")[0])

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.15g" % x for x in np.ravel(v, order="F"))))

def hazard(s, days):
    # cumulative hazard at the end of each of the first `days` days
    a = age[s] + np.arange(days)
    lam = rates[np.searchsorted(rage, a, side="right") - 1,
                np.searchsorted(ryear, entry[s] + np.arange(days), side="right") - 1, sex[s] - 1]
    return np.concatenate([[0], np.cumsum(lam)])

times = np.array([0, 365, 730, 1461, 2922])
H = [hazard(s, int(times[-1])) for s in range(n)]
for g in (1, 2):
    who = [s for s in range(n) if sex[s] == g]
    show("se.ederer%d" % g, [np.mean([np.exp(-H[s][int(t)]) for s in who]) for t in times])
    surv, out = 1.0, []
    for k, t in enumerate(times):
        if t == 0:
            out.append(1.0)
            continue
        lo = times[k - 1]
        num = den = 0.0
        for s in who:
            d = min(t, futime[s]) - lo
            if d <= 0:
                continue
            num += np.exp(-H[s][int(lo + d)]) * d
            den += np.exp(-H[s][int(lo)]) * d
        surv *= num / den if den > 0 else 1
        out.append(surv)
    show("se.conditional%d" % g, out)
show("se.individual", [np.exp(-hazard(s, int(futime[s]))[-1]) for s in range(n)])
