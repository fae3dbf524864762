# Reference summary rows of curves at requested times, worked out per
# requested time from the rule (not by a walk): points before the start
# time are not counted; a requested time takes the first counted point at
# or after it (at risk of that point) with the curve of the point in force
# (itself when equal, else the one before) and the counts cumulated from
# the start time up to the point in force; the first requested time at or
# before the point preceding that point (or the first point less 1) gives
# the empty row (0 at risk, survival 1); a later one at or before a
# preceding point that was not counted has no values (NA); a stratum's
# first point with nothing before it gives its at risk with survival 1;
# with extend, a time after the last point gives at risk 0, the full
# counts and the last curve values.
# Run: /usr/bin/python3 golden_survindex3.py > golden_survindex3.txt.
import numpy as np

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("NA" if x is None else "%.17g" % x for x in v)))

time = np.array([1, 2, 4, 6, 9, 2.5, 3, 5])
strata = np.array([1, 1, 1, 1, 1, 2, 2, 2])
risk = np.array([10, 9, 7, 4, 2, 6, 5, 3])
event = np.array([1, 2, 1, 1, 1, 1, 1, 2])
cens = np.array([0, 0, 1, 2, 0, 0, 1, 0])
enter = np.array([0, 1, 0, 0, 0, 0, 0, 1])
surv = np.array([0.9, 0.7, 0.6, 0.45, 0.2, 0.83, 0.66, 0.22])
se = np.array([0.1, 0.12, 0.13, 0.15, 0.16, 0.2, 0.21, 0.25])
lower = surv - 0.05
upper = np.minimum(surv + 0.05, 1)
times = np.array([0.8, 1, 2, 3, 7, 10])
tstart = 1.5

def rows(extend):
    out, placed, ptimes = [], [], []
    empty = [0, 0, 0, 0, 1, 0, 1, 1]
    for s in (1, 2):
        idx = np.flatnonzero(strata == s)
        counted = [i for i in idx if time[i] >= tstart]
        if not counted:
            placed.append(0); continue
        u = 0
        def cum(upto):
            sel = [i for i in counted if i <= upto]
            return [int(event[sel].sum()), int(cens[sel].sum()), int(enter[sel].sum())]
        for k, tau in enumerate(times):
            later = [i for i in counted if time[i] >= tau]
            if not later:
                if extend:
                    last = counted[-1]
                    out.append([0] + cum(last) + [surv[last], se[last], lower[last], upper[last]])
                continue
            i = later[0]
            has_prev = i > idx[0]
            prevt = time[i - 1] if has_prev else time[idx[0]] - 1
            u += 1; ptimes.append(tau)
            if k == 0 and tau <= prevt:
                out.append(empty)
            elif tau == time[i]:
                out.append([risk[i]] + cum(i) + [surv[i], se[i], lower[i], upper[i]])
            elif not has_prev:
                out.append([risk[i], 0, 0, 0, 1, 0, 1, 1])
            elif tau <= prevt:
                out.append([None] * 8)
            else:
                out.append([risk[i]] + cum(i - 1) + [surv[i - 1], se[i - 1], lower[i - 1], upper[i - 1]])
        placed.append(u)
    return out, placed, ptimes

show("i3.time", time); show("i3.strata", strata); show("i3.risk", risk); show("i3.event", event)
show("i3.cens", cens); show("i3.enter", enter); show("i3.surv", surv); show("i3.se", se)
show("i3.lower", lower); show("i3.upper", upper); show("i3.times", times)
for ext in (0, 1):
    out, placed, ptimes = rows(ext)
    for j, k in enumerate(("risk", "event", "cens", "enter", "surv", "se", "lower", "upper")):
        show("i3.e%d.%s" % (ext, k), [r[j] for r in out])
    show("i3.e%d.placed" % ext, placed)
    show("i3.e%d.ptimes" % ext, ptimes)
