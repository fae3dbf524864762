"""Writes the reference values at the head of the S scripts of this
folder, from numpy/scipy (least squares, solves, singular values,
non-negative fits, orthonormal polynomials); the checks after them, in
the scripts, print exact results or whether the engine agrees with the
references.  Run: /usr/bin/python3 make_references.py"""
import re

import numpy as np
import scipy.optimize as so

rng = np.random.default_rng(37)


def s_vec(v):
    return "c(" + ", ".join(repr(float(x)) for x in np.ravel(v)) + ")"


def s_mat(a):
    a = np.atleast_2d(a)
    return f"matrix({s_vec(a.T)}, {a.shape[0]}, {a.shape[1]})"


HEAD = "# Reference values: numpy/scipy, written by make_references.py.\n"


MARK = "# Checks.\n"


def write(name, refs):
    """Rewrites the lines of name.S above its MARK line."""
    path = name + ".S"
    with open(path) as f:
        text = f.read()
    checks = text[text.index(MARK):]
    with open(path, "w") as f:
        f.write(HEAD)
        for k, v in refs:
            f.write(f"{k} <- {v}\n")
        f.write(checks)


# qr and least squares.
x = np.column_stack([np.arange(1.0, 7.0), [2.0, 1, 4, 3, 6, 5], np.zeros(6), [1.0, 0, 0, 1, 1, 0]])
x[:, 2] = x[:, 0] - 2 * x[:, 1]
y = np.array([1.0, 3, 2, 5, 4, 6])
keep = x[:, [0, 1, 3]]
coef = np.linalg.lstsq(keep, y, rcond=None)[0]
a = np.array([[4.0, 2, 1], [3, 5, 1], [2, 1, 6]])
b = np.array([1.0, 2, 3])
xl = np.column_stack([np.ones(6), x[:, [0, 1]]])
cl = np.linalg.lstsq(xl, y, rcond=None)[0]
write("qr", [("x", s_mat(x)), ("y", s_vec(y)), ("coef.kept", s_vec(coef)),
             ("fitted", s_vec(keep @ coef)), ("a", s_mat(a)), ("b", s_vec(b)),
             ("solution", s_vec(np.linalg.solve(a, b))), ("inverse", s_mat(np.linalg.inv(a))),
             ("ls.coef", s_vec(cl)), ("ls.resid", s_vec(y - xl @ cl))])


# QR updating through the exported routines against refits by lsfit.
n = 10
base = np.column_stack([np.ones(n), rng.standard_normal(n)])
cand = rng.standard_normal((n, 2))
yy = rng.standard_normal(n)


def rss(mat):
    c = np.linalg.lstsq(mat, yy, rcond=None)[0]
    return float(np.sum((yy - mat @ c) ** 2))


write("update", [("x", s_vec(base[:, 1])), ("cand", s_mat(cand)), ("y", s_vec(yy)),
                 ("rss.added", s_vec([rss(np.column_stack([base, cand[:, j]])) for j in range(2)]))])

# Singular values and non-negative least squares.
a53 = rng.standard_normal((5, 3))
r1 = np.outer([1.0, -2, 0.5, 3, 1], [2.0, 1, -1])
A = rng.standard_normal((12, 4))
bb = A @ np.array([2.0, -1.0, 0.5, -3.0]) + 0.05 * rng.standard_normal(12)
xn, rn = so.nnls(A, bb)
write("svd_nnls", [("a", s_mat(a53)), ("a.s", s_vec(np.linalg.svd(a53, compute_uv=False))),
                   ("r1", s_mat(r1)), ("r1.s", s_vec(np.linalg.svd(r1, compute_uv=False))),
                   ("A", s_mat(A)), ("b", s_vec(bb)), ("nnls.x", s_vec(xn)),
                   ("nnls.rnorm", repr(float(rn)))])

# Orthonormal polynomials: the basis spans what numpy's QR of the
# Vandermonde matrix spans, column by column (equal up to sign).
pts = np.array([0.5, 1.0, 2.0, 3.5, 4.0, 7.0])
V = np.vander(pts, 4, increasing=True)
Qv, _ = np.linalg.qr(V)
write("poly", [("x", s_vec(pts)), ("basis", s_mat(np.abs(Qv[:, 1:])))])

# Complex matrices: eigenvalues of a general matrix; a linear system, its
# inverse and a least-squares fit through the complex QR.


def s_cvec(v):
    v = np.ravel(np.asarray(v, dtype=complex))
    return f"{s_vec(v.real)} + {s_vec(v.imag)} * 1i"


def s_cmat(a):
    a = np.atleast_2d(np.asarray(a, dtype=complex))
    return f"matrix({s_cvec(a.T)}, {a.shape[0]}, {a.shape[1]})"


def crandn(*shape):
    return rng.standard_normal(shape) + 1j * rng.standard_normal(shape)


g = crandn(5, 5)
ca = crandn(3, 3)
cb = crandn(3)
cx = crandn(6, 3)
cy = crandn(6)
ra = rng.standard_normal((3, 3))
write("complex", [("g", s_cmat(g)), ("g.values", s_cvec(np.linalg.eigvals(g))),
                  ("a", s_cmat(ca)), ("b", s_cvec(cb)),
                  ("solution", s_cvec(np.linalg.solve(ca, cb))),
                  ("inverse", s_cmat(np.linalg.inv(ca))),
                  ("ra", s_mat(ra)), ("real.solution", s_cvec(np.linalg.solve(ra, cb))),
                  ("x", s_cmat(cx)), ("y", s_cvec(cy)),
                  ("coef", s_cvec(np.linalg.lstsq(cx, cy, rcond=None)[0]))])
