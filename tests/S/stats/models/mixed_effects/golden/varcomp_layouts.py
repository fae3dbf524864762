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


def vec(v):
    return "c(" + ", ".join(repr(float(x)) for x in np.ravel(v)) + ")"


def chars(v):
    return "c(" + ", ".join('"%s"' % s for s in v) + ")"
