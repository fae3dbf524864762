# Reference tie-corrected Fleming-Harrington terms: for d tied events at a
# time with weighted number at risk r and weighted number of events w, the
# events are taken one at a time, the j-th (j = 0..d-1) seeing r - j·w/d;
# the hazard term is the mean of 1/(r - j·w/d) over the events and the
# variance term the mean of its square (no events: 1 and 1).
# Run: /usr/bin/python3 golden_survfit4.py > golden_survfit4.txt.
import numpy as np

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.17g" % x for x in np.atleast_1d(v))))

d = np.array([0, 1, 2, 3, 5, 1000])
r = np.array([5.0, 4.0, 10.0, 7.5, 20.0, 5000.0])
w = np.array([0.0, 1.0, 2.0, 4.5, 6.5, 1000.0])
h, v = [], []
for k, rr, ww in zip(d, r, w):
    if k == 0:
        h.append(1.0); v.append(1.0)
        continue
    terms = 1.0 / (rr - np.arange(k) * ww / k)
    h.append(terms.mean()); v.append((terms ** 2).mean())
show("f4.d", d)
show("f4.r", r)
show("f4.w", w)
show("f4.hazard", h)
show("f4.var", v)
