#!/usr/bin/env python3
"""Writes distances.txt: packed distances between the rows of matrices,
"dist METRIC n p x: ... want: ...", x by columns (nan for a missing value),
want the pairs (1,2), (1,3) ... (nan for NA).

The values follow the documented arithmetic in numpy's single precision:
over the variables in order, the pairs with neither value missing; each
difference, square and running sum (or running maximum from 0) rounded to
single precision; the rescaling p S / k, the square root and 1 - A / B in
double precision, then rounded to single.  So a value differs from the
engine's only if the engine sums in another order.  For "binary" the
matrix is read as zdist_ leaves it: every non-zero value 1.

The matrices have missing values and an infinity in rows spread over the
blocks of pairs the engine takes together, a single variable, and a wide
matrix without missing values.
"""
import numpy as np

f32 = np.float32
rng = np.random.default_rng(20270101)
out = ["# made by make_distances.py; do not edit"]


def number(v):
    """Shortest text that reads back (through a double) as the same single."""
    v = f32(v)
    if np.isnan(v):
        return "nan"
    for digits in range(6, 10):
        text = f"{float(v):.{digits}g}"
        if f32(float(text)) == v:
            return text
    return repr(float(v))


def distance(metric, a, b, p):
    present = ~(np.isnan(a) | np.isnan(b))
    k = int(present.sum())
    if metric == "binary":
        both, either = f32(0), f32(0)
        for u, v in zip(a[present], b[present]):
            both, either = f32(both + min(u, v)), f32(either + max(u, v))
        return f32(1 - float(both) / float(either)) if either > 0 else np.nan
    if k == 0:
        return f32(0) if p == 0 and metric != "maximum" else np.nan
    s = f32(0)
    for u, v in zip(a[present], b[present]):
        e = f32(u - v)
        if metric == "euclidean":
            s = f32(s + f32(e * e))
        elif metric == "manhattan":
            s = f32(s + abs(e))
        else:
            s = max(s, abs(e))
    if metric == "maximum":
        return s
    t = float(s) if k == p else p * float(s) / k
    return f32(np.sqrt(t)) if metric == "euclidean" else f32(t)


def case(metrics, x):
    n, p = x.shape
    for metric in metrics:
        y = x if metric != "binary" else np.where(np.isnan(x), x, (x != 0).astype(f32))
        want = [distance(metric, y[i], y[j], p) for i in range(n) for j in range(i + 1, n)]
        out.append(f"dist {metric} {n} {p} x: {' '.join(number(v) for v in x.ravel(order='F'))} "
                   f"want: {' '.join(number(v) for v in want)}")


with np.errstate(invalid="ignore", over="ignore"):
    x = rng.normal(0, 3, (36, 6)).round(3).astype(f32)
    x[4, 2] = np.nan          # one missing value
    x[19, :] = np.nan         # nothing to compare with any row
    x[27, [0, 5]] = np.nan    # two missing: rescaled by 6 / 4
    x[33, 1:] = np.nan        # one variable left
    x[11, 3] = np.inf         # not missing: infinite distances
    case(["euclidean", "maximum", "manhattan"], x)
    case(["euclidean", "maximum"], rng.normal(0, 1, (21, 1)).round(4).astype(f32))
    case(["euclidean", "manhattan"], (rng.normal(0, 1e3, (19, 13)) * 10.0 ** rng.integers(-3, 3, 13)).astype(f32))
    b = rng.choice(np.array([0, 0, 1, 2.5, -1], dtype=f32), (24, 5))
    b[[3, 17], :] = 0         # two rows of nothing but zeros: NA between them
    b[8, 1:4] = np.nan
    b[rng.random(b.shape) < 0.05] = np.nan
    case(["binary"], b)

with open(__file__.replace("make_distances.py", "distances.txt"), "w") as f:
    f.write("\n".join(out) + "\n")
