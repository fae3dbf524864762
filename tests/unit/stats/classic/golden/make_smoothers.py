#!/usr/bin/env python3
"""Writes smoothers.txt: independent references for the double-precision
interpolation and lowess routines and the trimmed mean.

- lowess: statsmodels' lowess with the same frac, it and delta, on held-out
  samples (sorted x, some tied);
- linear interpolation: numpy.interp inside the range, the end rules by hand;
- trimmed mean: scipy.stats.trim_mean where n * alpha is whole.

Each case is one line: a kind, its parameters, then "x:" the inputs, "y:" the
ordinates (where used) and "want:" the reference values.
"""
import numpy as np
from scipy import stats
from statsmodels.nonparametric.smoothers_lowess import lowess

rng = np.random.default_rng(20261230)
out = ["# made by make_smoothers.py; do not edit"]


def fmt(name, values):
    return name + " " + " ".join(repr(float(v)) for v in values)


for n, frac, it, delta_frac in [(20, 2 / 3, 0, 0.0), (20, 2 / 3, 3, 0.0), (60, 0.3, 3, 0.01),
                                (60, 0.5, 0, 0.05), (35, 0.25, 3, 0.0)]:
    x = np.sort(np.round(rng.uniform(0, 10, n), 1))  # rounding makes ties
    y = np.sin(x) + rng.normal(0, 0.3, n)
    y[n // 3] += 4  # an outlier for the robustness passes
    delta = delta_frac * (x[-1] - x[0])
    fit = lowess(y, x, frac=frac, it=it, delta=delta, is_sorted=True, return_sorted=False)
    out.append(" ".join(["lowess", repr(frac), str(it), repr(float(delta)),
                         fmt("x:", x), fmt("y:", y), fmt("want:", fit)]))

for n in [5, 17]:
    x = np.sort(rng.uniform(-3, 3, n))
    y = rng.normal(0, 1, n)
    xout = np.concatenate([rng.uniform(-4, 4, 12), x[:2]])
    inside = np.interp(xout, x, y)
    for rule in (1, 2, 3):
        want = inside.copy()
        lo, hi = xout < x[0], xout > x[-1]
        if rule == 1:
            want[lo] = np.nan
            want[hi] = np.nan
        elif rule == 2:
            want[lo] = y[0]
            want[hi] = y[-1]
        else:
            want[lo] = y[0] + (xout[lo] - x[0]) * (y[1] - y[0]) / (x[1] - x[0])
            want[hi] = y[-1] + (xout[hi] - x[-1]) * (y[-1] - y[-2]) / (x[-1] - x[-2])
        out.append(" ".join(["approx", str(rule), fmt("x:", x), fmt("y:", y),
                             fmt("xout:", xout), fmt("want:", want)]))

for n, alpha in [(10, 0.1), (20, 0.25), (8, 0.0), (40, 0.05)]:
    x = rng.standard_t(3, n)
    out.append(" ".join(["trim", repr(alpha), fmt("x:", x),
                         fmt("want:", [stats.trim_mean(x, alpha)])]))

with open(__file__.replace("make_smoothers.py", "smoothers.txt"), "w") as f:
    f.write("\n".join(out) + "\n")
