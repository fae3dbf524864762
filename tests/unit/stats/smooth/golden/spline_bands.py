"""The bands of a cubic smoothing spline built densely from scipy's BSpline:
the penalty with the single-precision constant 0.333 in place of 1/3, the
weighted cross-products and the dense matrices of the penalised fit."""
import numpy as np
from scipy.interpolate import BSpline

third = float(np.float32(0.333))


def bands(x, y, w, t=None):
    """Knots at every value (or the knots t), the penalty and cross-product
    bands, and the dense matrices of the fit: B, W (squared weights), B'WB,
    P, r."""
    if t is None:
        t = np.concatenate([[x[0]] * 3, x, [x[-1]] * 3])
    m = len(t) - 4
    P = np.zeros((4, m))

    def d2(j, at):
        e = np.zeros(m)
        e[j] = 1
        return BSpline(t, e, 3)(at, nu=2)

    for i in range(m):  # 0-based interval [t[i], t[i+1])
        h = t[i + 1] - t[i]
        if h == 0:
            continue
        js = range(i - 3, i + 1)  # the B-splines nonzero on the interval
        a = [d2(j, t[i]) for j in js]
        # second derivatives are continuous across simple knots, so the
        # right end may be read from the next piece
        b = [d2(j, t[i + 1]) for j in js]
        dd = [bb - aa for aa, bb in zip(a, b)]
        for p in range(4):
            for q in range(p, 4):
                P[q - p, i - 3 + p] += h * (a[p] * a[q] + (dd[p] * a[q] + dd[q] * a[p]) * 0.5 + dd[p] * dd[q] * third)
    B = BSpline.design_matrix(x, t, 3).toarray()
    W = w ** 2
    H = np.zeros((4, m))
    for k in range(4):
        H[k, :m - k] = (B[:, :m - k] * B[:, k:] * W[:, None]).sum(axis=0)
    r = B.T @ (W * y)
    Pd = np.zeros((m, m))
    for k in range(4):
        for j in range(m - k):
            Pd[j, j + k] = Pd[j + k, j] = P[k, j]
    return t, m, P, H, r, B, W, B.T @ (W[:, None] * B), Pd


def inner_knots(n):
    # log2(50), log2(100), log2(140) and their differences, as the doubles
    # the knot placement defines (log2(100) one unit in the last place up,
    # so that 200 values give 100 knots).
    if n < 50:
        return n
    if n < 200:
        return int(2 ** (5.643856189774724 + 1.0000000000000009 * (n - 50) / 150))
    if n < 800:
        return int(2 ** (6.643856189774725 + 0.4854268271702411 * (n - 200) / 600))
    if n < 3200:
        return int(2 ** (7.129283016944966 + 0.514573172829758 * (n - 800) / 2400))
    return int(200 + (n - 3200) ** float(np.float32(0.2)))
