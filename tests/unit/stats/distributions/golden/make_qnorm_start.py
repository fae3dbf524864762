"""The first approximation of the normal quantile search in
src/stats/distributions/normal.cc: three rational functions, of degree 4 over 4, fitted
in relative error to scipy's ndtri (least squares reweighted toward the
minimax fit).  Prints the coefficient tables in C++, lowest power first.

    /usr/bin/python3 tests/unit/stats/distributions/golden/make_qnorm_start.py

central: x = q * P(q^2) / Q(q^2), q = p - 1/2, |q| <= 0.425;
tails:   x = -P(r) / Q(r), r = sqrt(-log p), p = min(p, 1 - p) (the sign
         mirrored in the upper half), split at r = 5."""
import numpy as np
from scipy.special import ndtri

def rational_fit(t, g, m, n, iters=30):
    # Relative least squares, then Lawson-style reweighting toward minimax.
    w = np.ones_like(t)
    Q = np.ones_like(t)
    best = None
    for it in range(iters):
        # g*Q_new ~ P_new, scaled by 1/(g*Q_old) for relative error
        A = np.hstack([np.vander(t, m + 1, increasing=True),
                       -(g[:, None]) * np.vander(t, n + 1, increasing=True)[:, 1:]])
        s = np.sqrt(w) / np.abs(g * Q)
        coef, *_ = np.linalg.lstsq(A * s[:, None], g * s, rcond=None)
        a, b = coef[:m + 1], np.concatenate([[1.0], coef[m + 1:]])
        P = np.polyval(a[::-1], t); Q = np.polyval(b[::-1], t)
        err = np.abs(P / Q - g) / np.abs(g)
        if best is None or err.max() < best[0]:
            best = (err.max(), a, b)
        w = w * err; w /= w.sum()
    return best

def cheb(lo, hi, k):
    i = np.arange(k)
    return (lo + hi) / 2 + (hi - lo) / 2 * np.cos(np.pi * (i + 0.5) / k)

def central(m, n):
    s = cheb(0, 0.425 ** 2, 4000)
    q = np.sqrt(s); q[q == 0] = 1e-12
    return rational_fit(s, ndtri(0.5 + q) / q, m, n)

def tail(lo, hi, m, n):
    r = cheb(lo, hi, 4000)
    p = np.exp(-r * r)
    r = np.sqrt(-np.log(p))
    return rational_fit(r, -ndtri(p), m, n)

def table(name, c):
    body = ', '.join(repr(float(v)) for v in c)
    return f'constexpr double {name}[] = {{{body}}};'


if __name__ == '__main__':
    rb = float(np.sqrt(-np.log(0.075)))
    for label, (e, a, b) in [('central', central(4, 4)), ('tail_near', tail(rb, 5, 4, 4)),
                             ('tail_far', tail(5, 27.28, 4, 4))]:
        print(f'// {label}: relative error below {e:.1e}')
        print(table(f'{label}_p', a))
        print(table(f'{label}_q', b))
