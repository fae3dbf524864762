#!/usr/bin/env python3
"""Golden information matrices of ARMA coefficients (unit innovation
variance) for ahess_, by summing products of the impulse responses of the
derivative series to convergence (numpy/scipy), independently of the roots:
the derivative of e(t) by an AR coefficient of lag r L is -B^(rL)/f(B^L) e(t),
by an MA coefficient +B^(rL)/g(B^L) e(t).
Groups: AR factor 1 (lag unit 1), AR factor 2 (lag unit s), MA factor 1,
MA factor 2 (lag unit s).
Run: python3 make_ahess.py > ahess.txt
"""
import numpy as np
import scipy.signal

from make_arima import poly as factor

M = 6000


def info(groups, s):
    units = [1, s, 1, s]
    rows = []
    for k, g in enumerate(groups):
        den = factor(g, units[k])
        for r in range(1, len(g) + 1):
            imp = np.zeros(M)
            imp[r * units[k]] = -1.0 if k < 2 else 1.0
            rows.append(scipy.signal.lfilter([1.0], den, imp))
    H = np.array(rows)
    return H @ H.T


def main():
    cases = [
        ('ar1', [[0.7], [], [], []], 1),
        ('ar2', [[0.5, -0.3], [], [], []], 1),
        ('ar2.complex', [[1.0, -0.5], [], [], []], 1),
        ('arma11', [[0.6], [], [0.3], []], 1),
        ('seasonal', [[0.5], [0.3], [0.4], [0.6]], 4),
        ('airline', [[], [], [0.4], [0.6]], 12),
    ]
    for name, groups, s in cases:
        I = info(groups, s)
        print('case', name)
        print('p', ' '.join(str(len(g)) for g in groups))
        print('s', s)
        print('coef', ' '.join(repr(float(c)) for g in groups for c in g))
        print('info', ' '.join(repr(float(v)) for v in I.ravel(order='F')))
        print('end')


if __name__ == '__main__':
    main()
