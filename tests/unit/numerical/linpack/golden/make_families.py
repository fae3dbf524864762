"""Golden results for the band, tridiagonal, packed and symmetric indefinite
families, from numpy/scipy, on dense matrices that the tests put into each
family's storage: the solves with A and A', the determinant as mantissa and
power of ten, the inverse, the exact reciprocal 1-norm condition number and
the inertia (from the eigenvalues); complex symmetric matrices with their
complex determinants, and singular values of complex matrices.  Run: /usr/bin/python3 make_families.py"""
import warnings

import numpy as np
import scipy.linalg as sl

from golden import cdet_parts, colmajor, cvec, det_parts, ivec, vec, write

rng = np.random.default_rng(140)


def widths(a):
    n = a.shape[0]
    ml = max([i - j for i in range(n) for j in range(n) if a[i, j] != 0] + [0])
    mu = max([j - i for i in range(n) for j in range(n) if a[i, j] != 0] + [0])
    return ml, mu


def case(name, a, b):
    n = a.shape[0]
    ml, mu = widths(a)
    sym = bool(np.array_equal(a, a.T))
    ev = np.linalg.eigvalsh(a) if sym else np.zeros(0)
    posdef = sym and bool(ev.min() > 0)
    tol = n * np.abs(ev).max() * 1e-14 if sym else 0
    inertia = [int((ev > tol).sum()), int((ev < -tol).sum()), int((np.abs(ev) <= tol).sum())]
    return [f'"{name}", {n}, {ml}, {mu}, {int(sym)}, {int(posdef)}', colmajor(a), vec(b),
            vec(np.linalg.solve(a, b)), vec(np.linalg.solve(a.T, b)), vec(det_parts(a)),
            colmajor(np.linalg.inv(a)), vec([1.0 / np.linalg.cond(a, 1)]),
            vec([np.linalg.cond(a, 1)]), ivec(inertia if sym else [])]


def band(n, ml, mu):
    a = rng.standard_normal((n, n))
    return np.triu(np.tril(a, mu), -ml)


g = rng.standard_normal((6, 6))
s = rng.standard_normal((6, 6))
pdband = band(7, 2, 2)
pdband = pdband @ pdband.T  # bandwidth 4
pdband = np.triu(np.tril(pdband, 2), -2) + 8 * np.eye(7)
tri = 2 * np.eye(7) - np.eye(7, k=1) - np.eye(7, k=-1) + 0.5 * np.eye(7)
rows = [case("random positive definite 6 by 6", g.T @ g + np.eye(6), rng.standard_normal(6)),
        case("Hilbert 8 by 8", sl.hilbert(8), np.ones(8)),
        case("symmetric indefinite 6 by 6", s + s.T, rng.standard_normal(6)),
        case("antidiagonal 5 by 5", np.fliplr(np.eye(5)) + np.diag([0, 0, 1e-3, 0, 0]),
             rng.standard_normal(5)),
        case("band 8 by 8, ml 2, mu 1", band(8, 2, 1), rng.standard_normal(8)),
        case("band 7 by 7, ml 0, mu 3", band(7, 0, 3) + 3 * np.eye(7), rng.standard_normal(7)),
        case("tridiagonal 6 by 6", band(6, 1, 1), rng.standard_normal(6)),
        case("positive definite band 7 by 7, m 2", pdband, rng.standard_normal(7)),
        case("positive definite tridiagonal 7 by 7", tri, rng.standard_normal(7)),
        case("1 by 1", np.array([[-2.5]]), np.array([3.0]))]
write("families_golden.h", "make_families.py", "family_case", rows)


def svd_case(name, x):
    n, p = x.shape
    return [f'"{name}", {n}, {p}, {np.linalg.matrix_rank(x)}', colmajor(x),
            vec(np.linalg.svd(x, compute_uv=False))]


h = sl.hilbert(8)
rd = rng.standard_normal((6, 2)) @ rng.standard_normal((2, 4))
rows = [svd_case("random 5 by 3", rng.standard_normal((5, 3))),
        svd_case("random 3 by 5", rng.standard_normal((3, 5))),
        svd_case("Hilbert 8 by 8", h),
        svd_case("rank 2, 6 by 4", rd),
        svd_case("1 by 3", np.array([[1.0, -2.0, 2.0]])),
        svd_case("4 by 1", np.array([[3.0], [0.0], [-4.0], [12.0]])),
        svd_case("zero 2 by 2", np.zeros((2, 2)))]
write("svd_golden.h", "make_families.py", "svd_case", rows)


def chol_case(name, a):
    n = a.shape[0]
    return [f'"{name}", {n}, {np.linalg.matrix_rank(a, hermitian=True)}', colmajor(a)]


w = rng.standard_normal((5, 3))
rows = [chol_case("semidefinite 5 by 5, rank 3", w @ w.T),
        chol_case("random positive definite 6 by 6", g.T @ g + np.eye(6)),
        chol_case("Hilbert 8 by 8", h)]
write("cholesky_golden.h", "make_families.py", "cholesky_case", rows)


def complex_case(name, a, b, posdef):
    n = a.shape[0]
    inv = np.linalg.inv(a)
    hermitian = bool(np.array_equal(a, a.conj().T))
    factor = np.linalg.cholesky(a).conj().T if posdef else np.zeros((n, n))
    # A Hermitian matrix has a real determinant: the sign's imaginary part is 0.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", np.ComplexWarning)
        det = det_parts(a) if hermitian else []
    ev = np.linalg.eigvalsh(a) if hermitian else np.zeros(0)
    inertia = [int((ev > 0).sum()), int((ev < 0).sum()), int((ev == 0).sum())] if hermitian else []
    return [f'"{name}", {n}, {int(posdef)}, {int(hermitian)}', cvec(a), cvec(b),
            cvec(np.linalg.solve(a, b)), cvec(np.linalg.solve(a.conj().T, b)), cvec(inv),
            cvec(factor), vec(det), vec([1.0 / np.real(np.linalg.cond(a, 1))]), ivec(inertia)]


ga = rng.standard_normal((5, 5)) + 1j * rng.standard_normal((5, 5))
gb = rng.standard_normal(5) + 1j * rng.standard_normal(5)
hp = ga.conj().T @ ga + np.eye(5)
gi = rng.standard_normal((6, 6)) + 1j * rng.standard_normal((6, 6))
hi = gi + gi.conj().T
hz = np.array([[0, 1j, 2], [-1j, 0, 1 - 1j], [2, 1 + 1j, 0]])
rows = [complex_case("random complex 5 by 5", ga, gb, False),
        complex_case("Hermitian positive definite 5 by 5", hp, gb, True),
        complex_case("complex Hilbert-like 6 by 6", sl.hilbert(6) * (1 + 0.5j), np.ones(6) + 0j,
                     False),
        complex_case("Hermitian indefinite 6 by 6", hi, np.arange(6) + 1j, False),
        complex_case("Hermitian, zero diagonal 3 by 3", hz, np.array([1, 1j, -1]), False)]
write("complex_golden.h", "make_families.py", "complex_case", rows)


def hermitian_tridiagonal(name, n):
    e = rng.standard_normal(n - 1) + 1j * rng.standard_normal(n - 1)
    d = 3.0 + np.abs(rng.standard_normal(n)) + np.concatenate([[0], np.abs(e)]) + np.concatenate(
        [np.abs(e), [0]]) + 0j
    a = np.diag(d) + np.diag(e, 1) + np.diag(e.conj(), -1)
    b = rng.standard_normal(n) + 1j * rng.standard_normal(n)
    return [f'"{name}", {n}', cvec(d), cvec(np.concatenate([e, [0]])), cvec(b),
            cvec(np.linalg.solve(a, b))]


rows = [hermitian_tridiagonal(f"Hermitian tridiagonal {n}", n) for n in (1, 2, 3, 6, 9)]
write("complex_tridiagonal_golden.h", "make_families.py", "complex_tridiagonal_case", rows)


def complex_symmetric(name, a, b):
    return [f'"{name}", {a.shape[0]}', cvec(a), cvec(b), cvec(np.linalg.solve(a, b)),
            cvec(np.linalg.inv(a)), vec(cdet_parts(a)), vec([1.0 / np.real(np.linalg.cond(a, 1))])]


cs = rng.standard_normal((6, 6)) + 1j * rng.standard_normal((6, 6))
cz = rng.standard_normal((5, 5)) + 1j * rng.standard_normal((5, 5))
cz = cz + cz.T
np.fill_diagonal(cz, 0.01j * np.arange(5))
rows = [complex_symmetric("random complex symmetric 6 by 6", cs + cs.T,
                          rng.standard_normal(6) + 1j * rng.standard_normal(6)),
        complex_symmetric("complex symmetric, small diagonal 5 by 5", cz,
                          np.arange(5) - 2j),
        complex_symmetric("complex symmetric 3 by 3, 2 by 2 block with interchange",
                          np.array([[1, 2, 3j], [2, 0, 1 + 1j], [3j, 1 + 1j, 0.1]]),
                          np.array([1, 1j, -1]))]
write("complex_symmetric_golden.h", "make_families.py", "complex_symmetric_case", rows)


def complex_svd(name, x):
    n, p = x.shape
    return [f'"{name}", {n}, {p}', cvec(x), vec(np.linalg.svd(x, compute_uv=False))]


cx = rng.standard_normal((6, 3)) @ rng.standard_normal((3, 5)) + 1j * (
    rng.standard_normal((6, 3)) @ rng.standard_normal((3, 5)))
rows = [complex_svd("random complex 5 by 3",
                    rng.standard_normal((5, 3)) + 1j * rng.standard_normal((5, 3))),
        complex_svd("random complex 3 by 5",
                    rng.standard_normal((3, 5)) + 1j * rng.standard_normal((3, 5))),
        complex_svd("complex Hilbert-like 7 by 7", sl.hilbert(7) * (0.5 - 1j)),
        complex_svd("complex 6 by 5", cx),
        complex_svd("real as complex 4 by 3", rng.standard_normal((4, 3)) + 0j),
        complex_svd("1 by 3", np.array([[1j, -2, 2 + 0j]])),
        complex_svd("4 by 1", np.array([[3j], [0], [-4], [12]])),
        complex_svd("zero 2 by 3", np.zeros((2, 3)) + 0j)]
write("complex_svd_golden.h", "make_families.py", "complex_svd_case", rows)
