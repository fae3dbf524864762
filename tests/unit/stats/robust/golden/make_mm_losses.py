# psi, rho, psi' and chi of the MM loss families on a grid through their
# knots, for mm_losses_test.cc: Huber from statsmodels' HuberT, bisquare
# from statsmodels' TukeyBiweight (rescaled so that rho has maximum 1), the
# optimal family from its defining polynomials evaluated by numpy.
# Usage: /usr/bin/python3 make_mm_losses.py > mm_losses.txt
import mpmath
import numpy as np
from statsmodels.robust import norms

mpmath.mp.dps = 40


def poly(coefs, u):
    """The polynomial sum c_k u^k (coefs from degree 0) and its sum of absolute terms."""
    terms = [mpmath.mpf(repr(k)) * u ** i for i, k in enumerate(coefs)]
    return sum(terms), float(sum(abs(v) for v in terms))


def optimal(x, c):
    s = x / c  # as the routine forms it, in double precision
    a = abs(s)
    if a <= 2:
        return x, x * x / 2, 1.0, x * x / 2, 1.0
    if a > 3:
        return 0.0, 3.25 * c * c, 0.0, 3.25 * c * c, 1.0
    ms, mc = mpmath.mpf(s), mpmath.mpf(c)
    t = ms * ms
    v, sv = poly([0, -1.944, 0, 1.728, 0, -0.312, 0, 0.016], ms)
    psi = max(v * mc, 0) if s > 0 else -abs(v * mc)
    r, sr = poly([1.792, -0.972, 0.432, -0.052, 0.002], t)
    d, sd = poly([-1.944, 5.184, -1.56, 0.112], t)
    return psi, r * mc * mc, d, r * mc * mc, max(sv * c, sr * c * c, sd)


def bisquare(x, c):
    n = norms.TukeyBiweight(c=c)
    k = 6 / (c * c)
    a = np.array([x])
    # statsmodels' rho is -(c^2/6)(1 - t)^3 inside c and 0 beyond: shifted
    # by c^2/6 and scaled by 6/c^2 it rises from 0 to 1.
    rho = float(n.rho(a)[0]) * k + 1 if abs(x) < c else 1.0
    return float(n.psi(a)[0]) * k, rho, float(n.psi_deriv(a)[0]) * k, rho, 1.0


def huber(x, c):
    n = norms.HuberT(t=c)
    a = np.array([x])
    m = min(abs(x), c)
    return float(n.psi(a)[0]), float(n.rho(a)[0]), float(n.psi_deriv(a)[0]), m * m / 2, 1.0


print("# family c x psi rho psp chi size")
for family, f, cs in [(1, optimal, [0.405, 1.0]), (2, bisquare, [1.5476, 4.685]), (3, huber, [1.345])]:
    for c in cs:
        knots = [0.0, 0.5 * c, 0.999 * c, c, 1.001 * c, 1.5 * c, 2 * c, 2.2 * c, 2.5 * c, 2.9 * c, 3 * c, 3.1 * c, 7 * c]
        for x in sorted(set(knots + [-k for k in knots])):
            vals = f(x, c)
            print(family, repr(c), repr(x), " ".join(repr(float(v)) for v in vals))
