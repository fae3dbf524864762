"""The normal quantile's three rational functions in
src/stats/distributions/normal.cc, each of degree 7 over 7, fitted in
relative error to mpmath's quantile (least squares, reweighted toward the
minimax fit) on Chebyshev points of its range:

  central  |q| <= 0.425, q = p - 1/2:  x = q P(r) / Q(r), r = 0.180625 - q^2
  near     r = sqrt(-log(p)) from sqrt(-log(0.075)) to 5:  |x| = P(r - 1.6) / Q(r - 1.6)
  far      r from 5 to 27.3 (beyond the smallest subnormal):  |x| = P(r - 5) / Q(r - 5)

The far range is fitted in (r - 5) / 22.3, which keeps the least-squares
system well scaled, and its coefficients scaled back. Prints the
coefficient tables in C++, lowest power first, and each fit's largest
relative error (all under 8e-17). Takes some minutes.

    /usr/bin/python3 tests/unit/stats/distributions/golden/make_qnorm_rational.py"""
import mpmath as mp

mp.mp.dps = 60
EDGE = mp.mpf('0.180625')  # 0.425^2


def central(r):
    """x / q at r, its limit sqrt(2 pi) at q = 0."""
    q = mp.sqrt(EDGE - r)
    if q == 0:
        return mp.sqrt(2 * mp.pi)
    return mp.sqrt(2) * mp.erfinv(2 * q) / q


def tail(r):
    """|x| at p = exp(-r^2), with digits enough for 2p - 1 to stay apart
    from -1."""
    with mp.workdps(int(r * r / 2.3) + 60):
        v = -mp.sqrt(2) * mp.erfinv(2 * mp.e ** (-r * r) - 1)
    return +v


def fit(target, lo, hi, shift, scale, points, m=7, n=7, rounds=40):
    r = [lo + (hi - lo) * (1 - mp.cos(mp.pi * (k + 0.5) / points)) / 2 for k in range(points)]
    t = [(v - shift) / scale for v in r]
    f = [target(v) for v in r]
    w = [mp.mpf(1)] * points
    best = None
    for _ in range(rounds):
        A = mp.matrix(points, m + 1 + n)
        b = mp.matrix(points, 1)
        for i in range(points):
            s = w[i] / f[i]
            for j in range(m + 1):
                A[i, j] = s * t[i] ** j
            for j in range(1, n + 1):
                A[i, m + j] = -s * f[i] * t[i] ** j
            b[i] = s * f[i]
        sol = mp.qr_solve(A, b)[0]
        P = [sol[j] for j in range(m + 1)]
        Q = [mp.mpf(1)] + [sol[m + j] for j in range(1, n + 1)]
        err = [(mp.polyval(P[::-1], t[i]) / mp.polyval(Q[::-1], t[i]) - f[i]) / f[i] for i in range(points)]
        worst = max(abs(e) for e in err)
        if best is None or worst < best[0]:
            best = (worst, P, Q)
        w = [w[i] * mp.sqrt(abs(err[i]) / worst) + mp.mpf('1e-30') for i in range(points)]
        total = sum(w)
        w = [v * points / total for v in w]
    worst, P, Q = best
    return worst, [c / scale ** j for j, c in enumerate(P)], [c / scale ** j for j, c in enumerate(Q)]


def table(name, c):
    return 'constexpr double %s[] = {%s};' % (name, ', '.join(repr(float(v)) for v in c))


near_edge = mp.sqrt(-mp.log(mp.mpf('0.075')))
for name, args in (('central', (central, 0, EDGE, 0, 1, 1200)),
                   ('near', (tail, near_edge, 5, mp.mpf('1.6'), 1, 900)),
                   ('far', (tail, 5, mp.mpf('27.3'), 5, mp.mpf('22.3'), 500))):
    worst, P, Q = fit(*args)
    print(table(name + '_p', P))
    print(table(name + '_q', Q))
    print('// %s: largest relative error of the fit %s' % (name, mp.nstr(worst, 3)))
