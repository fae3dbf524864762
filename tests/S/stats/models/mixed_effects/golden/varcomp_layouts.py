# Layouts shared by the variance-components generators: indicator columns
# of a factor, the unbalanced two-way nested layout (fixed A, B within A),
# and S literals of vectors.
import numpy as np


def indicators(codes):
    lev = sorted(set(codes))
    return np.array([[1.0 if c == l else 0.0 for l in lev] for c in codes])


def nested_layout(rng, most):
    """A with 2, 3 and 4 levels of B, 2 to most rows per cell; returns A, B,
    the cells, y and the treatment-coded X of A."""
    A, B = [], []
    for ia, nb in enumerate([2, 3, 4]):
        for ib in range(nb):
            for _ in range(rng.integers(2, most + 1)):
                A.append("A%d" % (ia + 1))
                B.append("B%d" % (ib + 1))
    n = len(A)
    cells = [a + ":" + bb for a, bb in zip(A, B)]
    aef = {"A1": 0.0, "A2": 1.5, "A3": -1.0}
    cef = {c: rng.normal(0, 1.2) for c in sorted(set(cells))}
    y = np.round(np.array([5 + aef[a] + cef[c] for a, c in zip(A, cells)]) + rng.normal(0, 0.7, n), 3)
    X = np.column_stack([np.ones(n)] + [[1.0 if a == l else 0.0 for a in A] for l in ["A2", "A3"]])
    return A, B, cells, y, X


def minque0(y, X, Zs):
    """MINQUE(0) variances by a dense solve of their equations, then the
    fixed effects and predicted random effects by generalised least
    squares with a component below 0 counted as 0."""
    n = len(y)
    M = np.eye(n) - X @ np.linalg.solve(X.T @ X, X.T)
    Vs = [Z @ Z.T for Z in Zs] + [np.eye(n)]
    K = np.array([[np.trace(M @ a @ M @ b) for b in Vs] for a in Vs])
    r = np.array([y @ M @ a @ M @ y for a in Vs])
    th = np.linalg.solve(K, r)
    t = np.append(np.maximum(th[:-1], 0), th[-1])
    Vi = np.linalg.inv(sum(tk * a for tk, a in zip(t, Vs)))
    beta = np.linalg.solve(X.T @ Vi @ X, X.T @ Vi @ y)
    b = np.concatenate([tk * Z.T @ Vi @ (y - X @ beta) for tk, Z in zip(t, Zs)])
    return th, beta, b


def vec(v):
    return "c(" + ", ".join(repr(float(x)) for x in np.ravel(v)) + ")"


def chars(v):
    return "c(" + ", ".join('"%s"' % s for s in v) + ")"
