#!/usr/bin/env python3
"""Reference values of nls_methods.S, by scipy: the Poisson regression that
the reweighted and Newton methods fit (its maximum-likelihood estimates),
and the two-response fit that minimises det(Z'Z).

    /usr/bin/python3 tests/S/stats/models/nls_methods.py
"""
import numpy as np
from scipy.optimize import minimize

# Poisson counts with log mean b0 + b1 x.
x = np.arange(1.0, 9.0)
y = np.array([2.0, 3.0, 6.0, 7.0, 8.0, 9.0, 10.0, 12.0])


def nll(b):
    eta = b[0] + b[1] * x
    return np.sum(np.exp(eta) - y * eta)


def nll_grad(b):
    r = np.exp(b[0] + b[1] * x) - y
    return np.array([r.sum(), (r * x).sum()])


pois = minimize(nll, [1.0, 0.1], jac=nll_grad, method="BFGS", options={"gtol": 1e-13})
print("poisson", " ".join(f"{v:.6g}" for v in pois.x), f"{pois.fun:.8g}")

# Two responses sharing the rate b: y1 = a exp(-b t), y2 = c (1 - exp(-b t)).
t = np.array([0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 5.0])
y1 = np.array([7.9, 6.1, 4.6, 3.8, 2.2, 1.3, 0.8])
y2 = np.array([2.3, 3.9, 5.6, 6.1, 7.9, 8.6, 9.3])


def det(b):
    e = np.exp(-b[1] * t)
    Z = np.column_stack([y1 - b[0] * e, y2 - b[2] * (1 - e)])
    return np.linalg.det(Z.T @ Z)


best = minimize(det, [10.0, 0.5, 10.0], method="Nelder-Mead",
                options={"xatol": 1e-13, "fatol": 1e-18, "maxiter": 20000, "maxfev": 40000})
best = minimize(det, best.x, method="BFGS", options={"gtol": 1e-14})
print("determinant", " ".join(f"{v:.6g}" for v in best.x), f"{best.fun:.6g}")
