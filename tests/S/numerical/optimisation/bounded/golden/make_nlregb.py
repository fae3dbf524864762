#!/usr/bin/python3
# Reference fits of the bounded least-squares tests in nlregb.S, by scipy's
# trust-region reflective least squares with tight tolerances; prints the
# values that nlregb.S compares with.
import numpy as np
from scipy.optimize import least_squares

# Misra1a (NIST StRD) with an upper bound on b1 below its certified value.
y = np.array([10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76, 55.05,
              61.01, 66.40, 75.47, 81.78])
x = np.array([77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8, 378.4, 434.8, 477.3,
              536.8, 593.1, 689.1, 760.0])


def misra(b):
    return b[0] * (1 - np.exp(-b[1] * x)) - y


def misra_jac(b):
    e = np.exp(-b[1] * x)
    return np.column_stack([1 - e, b[0] * x * e])


# The Rosenbrock function as two residuals, in a box that holds x2 >= 1.5.
def rosen(z):
    return np.array([10.0 * (z[1] - z[0] ** 2), 1.0 - z[0]])


def rosen_jac(z):
    return np.array([[-20.0 * z[0], 10.0], [-1.0, 0.0]])


tight = dict(method="trf", ftol=1e-15, xtol=1e-15, gtol=1e-15, max_nfev=100000)
cases = [
    ("misra1a", misra, misra_jac, [150.0, 1e-4], [0.0, 0.0], [200.0, 1.0]),
    ("misra1a_start2", misra, misra_jac, [190.0, 5e-4], [0.0, 0.0], [200.0, 1.0]),
    ("rosen_box", rosen, rosen_jac, [-1.2, 2.0], [-2.0, 1.5], [0.0, 3.0]),
]
for name, f, jac, start, lo, hi in cases:
    fit = least_squares(f, start, jac=jac, bounds=(lo, hi), **tight)
    print(name, repr(list(fit.x)), repr(float(2 * fit.cost)))
