#!/usr/bin/env python3
"""Writes gamma_reference.txt: log|gamma(x)|, gamma(x) and the sign of gamma
at a spread of real arguments, and log gamma(z) at complex arguments, to 30
significant digits with mpmath.  Run from this directory:
    python3 gen_gamma_reference.py > gamma_reference.txt
"""
import mpmath

mpmath.mp.dps = 40

REAL = [
    1e-300, 1e-10, 1e-5, 0.001, 0.1, 0.25, 0.5, 0.75, 0.9, 0.999, 1.0, 1.001,
    1.25, 1.5, 1.75, 1.999, 2.0, 2.001, 2.5, 2.75, 3.0, 3.1, 3.5, 4.0, 4.5,
    5.0, 6.25, 7.0, 7.999, 8.0, 8.001, 9.5, 10.0, 12.5, 20.0, 33.3, 50.0,
    100.0, 170.5, 171.5, 200.0, 1000.0, 12345.678, 1e6, 1e10, 1e100, 1e300,
    -0.001, -0.1, -0.5, -0.9, -1.1, -1.5, -1.9, -2.5, -3.25, -7.5, -10.1,
    -20.5, -33.7, -100.5,
]

# Complex points on both sides of Re z = 1 and of |z|^2 = 100.
COMPLEX = [
    (3, 0), (2, 3), (1, 1), (0.5, 0.5), (1.5, -2), (5, 5), (8, 6),
    (10, 0.5), (20, -3), (0.2, 4), (-0.5, 1), (-2.5, 0.3), (-3.5, -2),
]

print("# real: x lgamma(x) gamma(x) sign; complex: re im Re(lgamma) Im(lgamma)")
print("# Im(lgamma) is reduced to (-pi, pi] as the engine reduces it.")
for x in REAL:
    xv = mpmath.mpf(x)
    g = mpmath.gamma(xv)
    lg = mpmath.log(abs(g))
    sign = 1 if g > 0 else -1
    gs = mpmath.nstr(g, 30) if abs(g) < mpmath.mpf('1.7976931348623157e308') else 'Inf'
    print("real %s %s %s %d" % (repr(x), mpmath.nstr(lg, 30), gs, sign))
for re, im in COMPLEX:
    z = mpmath.mpc(re, im)
    lg = mpmath.loggamma(z)
    v = lg.imag
    two_pi = 2 * mpmath.pi
    v = v - mpmath.floor(v / two_pi) * two_pi
    if v > mpmath.pi:
        v -= two_pi
    print("complex %s %s %s %s" % (repr(float(re)), repr(float(im)),
                                   mpmath.nstr(lg.real, 30), mpmath.nstr(v, 30)))
