"""The normal quantile's central range in src/stats/distributions/normal.cc:
x = q P(r) / Q(r), q = p - 1/2, r = 0.180625 - q^2 for |q| <= 0.425, a
rational function of degree 7 over 7 fitted in relative error to mpmath's
quantile at 50 digits (least squares reweighted toward the minimax fit, as
make_qnorm_start.py does), within 8e-17 of the quantile before rounding.
Prints the coefficient tables in C++, lowest power first, and the largest
relative error of the fit.

    /usr/bin/python3 tests/unit/stats/distributions/golden/make_qnorm_central.py"""
import mpmath as mp

mp.mp.dps = 50
EDGE = mp.mpf('0.180625')  # 0.425^2


def target(r):
    """x / q at r, its limit sqrt(2 pi) at q = 0."""
    q = mp.sqrt(EDGE - r)
    if q == 0:
        return mp.sqrt(2 * mp.pi)
    return mp.sqrt(2) * mp.erfinv(2 * q) / q


def fit(m, n, points=1200, rounds=40):
    r = [EDGE * (1 - mp.cos(mp.pi * (k + 0.5) / points)) / 2 for k in range(points)]
    f = [target(v) for v in r]
    w = [mp.mpf(1)] * points
    best = None
    for _ in range(rounds):
        A = mp.matrix(points, m + 1 + n)
        b = mp.matrix(points, 1)
        for i in range(points):
            s = w[i] / f[i]
            for j in range(m + 1):
                A[i, j] = s * r[i] ** j
            for j in range(1, n + 1):
                A[i, m + j] = -s * f[i] * r[i] ** j
            b[i] = s * f[i]
        sol = mp.qr_solve(A, b)[0]
        P = [sol[j] for j in range(m + 1)]
        Q = [mp.mpf(1)] + [sol[m + j] for j in range(1, n + 1)]
        err = [(mp.polyval(P[::-1], r[i]) / mp.polyval(Q[::-1], r[i]) - f[i]) / f[i] for i in range(points)]
        worst = max(abs(e) for e in err)
        if best is None or worst < best[0]:
            best = (worst, P, Q)
        w = [w[i] * mp.sqrt(abs(err[i]) / worst) + mp.mpf('1e-30') for i in range(points)]
        total = sum(w)
        w = [v * points / total for v in w]
    return best


def table(name, c):
    return 'constexpr double %s[] = {%s};' % (name, ', '.join(repr(float(v)) for v in c))


worst, P, Q = fit(7, 7)
print(table('central_full_p', P))
print(table('central_full_q', Q))
print('// largest relative error of the fit:', mp.nstr(worst, 3))
