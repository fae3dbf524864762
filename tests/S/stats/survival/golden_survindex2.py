# Reference indexes of the curve point in force at requested times, by a
# numpy search within each stratum: a time equal to a point takes it (flag
# 2), one before the stratum's first point takes that point (flag 1), one
# after its last point has none (-1), any other the last point before it
# (flag 0); points numbered from 1 over all strata.  The curves have
# points at and below 0.  Run: /usr/bin/python3 golden_survindex2.py >
# golden_survindex2.txt.
import numpy as np

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.17g" % x for x in np.atleast_1d(v))))

stime = np.array([0.0, 2, 5, 9, -1, 3, 4])
strata = np.array([1, 1, 1, 1, 2, 2, 2])
times = np.array([-2.0, 0, 1, 3, 5, 7, 10])
indx, flag = [], []
for s in (1, 2):
    at = np.flatnonzero(strata == s)
    pts = stime[at]
    for t in times:
        if t > pts.max():
            indx.append(-1); flag.append(0)
        elif t < pts.min():
            indx.append(at[0] + 1); flag.append(1)
        elif np.any(pts == t):
            indx.append(at[pts == t][0] + 1); flag.append(2)
        else:
            indx.append(at[pts < t][-1] + 1); flag.append(0)
show("si.stime", stime)
show("si.strata", strata)
show("si.times", times)
show("si.indx", indx)
show("si.flag", flag)
