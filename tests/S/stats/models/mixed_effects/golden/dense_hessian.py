# Shared by the generators: the central-difference Hessian of a function
# at x (steps 1e-4 times |x|, at least 1e-4 times floor) and S literals of
# arrays, column by column.
import numpy as np


def hessian(fun, x, floor=1):
    k = len(x)
    h = 1e-4 * np.maximum(np.abs(x), floor)
    H = np.zeros((k, k))
    for i in range(k):
        for j in range(k):
            def f(a, b):
                z = x.copy()
                z[i] += a
                z[j] += b
                return fun(z)
            H[i, j] = (f(h[i], h[j]) - f(h[i], -h[j]) - f(-h[i], h[j]) + f(-h[i], -h[j])) / (4 * h[i] * h[j])
    return (H + H.T) / 2


def vec(v):
    return "c(" + ", ".join(repr(float(x)) for x in np.ravel(v, order="F")) + ")"
