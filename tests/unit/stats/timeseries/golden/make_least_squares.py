#!/usr/bin/env python3
"""Golden solution of a small nonlinear least-squares problem with nonzero
residuals, from scipy.optimize.least_squares(method="lm") with tight
tolerances: y = a exp(b t) + c fitted to ten noisy points.
Run: python3 make_least_squares.py > least_squares.txt
"""
import numpy as np
from scipy.optimize import least_squares

t = np.arange(10, dtype=float)
y = 3 * np.exp(-0.4 * t) + 1 + np.array([0.05, -0.03, 0.02, 0.04, -0.05, 0.01, -0.02, 0.03, -0.01, 0.02])


def f(p):
    return p[0] * np.exp(p[1] * t) + p[2] - y


def jac(p):
    e = np.exp(p[1] * t)
    return np.column_stack([e, p[0] * t * e, np.ones_like(t)])


r = least_squares(f, [1.0, -0.1, 0.0], jac=jac, method='lm', xtol=1e-15, ftol=1e-15, gtol=1e-15)
print('y', ' '.join(repr(float(v)) for v in y))
print('solution', ' '.join(repr(float(v)) for v in r.x))
print('norm', repr(float(np.linalg.norm(r.fun))))
