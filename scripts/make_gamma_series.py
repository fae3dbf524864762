#!/usr/bin/env python3
"""Writes src/stats/timeseries/gamma_series.h: the Chebyshev coefficients of the gamma
routines of the fractionally differenced ARIMA code, computed with mpmath
at 60 digits by the discrete cosine sum over 400 Chebyshev nodes:
  gamcs:  Gamma(1 + y) - 0.9375 on 0 <= y <= 1 in the variable 2y - 1;
  algmcs: x times the Stirling correction ln Gamma(x) - (ln sqrt(2 pi) +
          (x - 1/2) ln x - x) for x >= 10, in the variable 2 (10/x)^2 - 1.
Each series is summed with its first term halved.
Run: python3 scripts/make_gamma_series.py > src/stats/timeseries/gamma_series.h
"""
import mpmath as mp

mp.mp.dps = 60
NODES = 400


def chebyshev(f, count):
    theta = [mp.pi * (j + mp.mpf(1) / 2) / NODES for j in range(NODES)]
    values = [f(mp.cos(t)) for t in theta]
    return [2 * mp.fsum(v * mp.cos(k * t) for v, t in zip(values, theta)) / NODES for k in range(count)]


def gamma_part(u):
    return mp.gamma(1 + (u + 1) / 2) - mp.mpf('0.9375')


def stirling_part(u):
    t = mp.sqrt((u + 1) / 2)
    if t == 0:
        return mp.mpf(1) / 12
    x = 10 / t
    return x * (mp.loggamma(x) - (mp.log(mp.sqrt(2 * mp.pi)) + (x - mp.mpf(1) / 2) * mp.log(x) - x))


def table(name, values, what):
    print('// %s' % what)
    print('constexpr double %s[%d] = {' % (name, len(values)))
    for v in values:
        print('    %s,' % mp.nstr(v, 17, min_fixed=0, max_fixed=0))
    print('};')


print('// Chebyshev series of the gamma routines; made by scripts/make_gamma_series.py.')
print('#pragma once')
print()
table('gamcs', chebyshev(gamma_part, 42), 'Gamma(1 + y) - 0.9375, 0 <= y <= 1, in 2y - 1')
print()
table('algmcs', chebyshev(stirling_part, 15), 'x times the Stirling correction for x >= 10, in 2 (10/x)^2 - 1')
