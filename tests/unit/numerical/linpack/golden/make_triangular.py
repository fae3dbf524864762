"""Golden results for the triangular tests, from numpy and scipy: the four
solves, the determinant as mantissa and power of ten, the inverse and the
exact reciprocal 1-norm condition number; the same for double complex
matrices (T^H for the transposed solve).  Run: /usr/bin/python3 make_triangular.py"""
import numpy as np
import scipy.linalg as sl

from golden import cdet_parts, colmajor, cvec, det_parts, vec, write

rng = np.random.default_rng(110)


def case(name, t, upper, b):
    n = t.shape[0]
    inv = np.linalg.inv(t)
    rcond = 1.0 / (np.linalg.norm(t, 1) * np.linalg.norm(inv, 1))
    lower = not upper
    return [f'"{name}", {n}, {int(upper)}', colmajor(t), vec(b),
            vec(sl.solve_triangular(t, b, lower=lower)),
            vec(sl.solve_triangular(t, b, lower=lower, trans="T")),
            vec(det_parts(t)), colmajor(inv), vec([rcond]), vec([np.linalg.cond(t, 1)])]


rows = []
u = np.triu(rng.standard_normal((5, 5))) + np.diag([3.0, -2.0, 4.0, 1.5, -2.5])
rows.append(case("upper 5 by 5", u, True, rng.standard_normal(5)))
rows.append(case("lower 5 by 5", u.T.copy(), False, rng.standard_normal(5)))
rows.append(case("lower Cholesky factor of Hilbert 8", np.linalg.cholesky(sl.hilbert(8)), False,
                 np.ones(8)))
rows.append(case("1 by 1", np.array([[-0.25]]), True, np.array([2.0])))
write("triangular_golden.h", "make_triangular.py", "triangular_case", rows)


def complex_case(name, t, upper, b):
    inv = np.linalg.inv(t)
    lower = not upper
    return [f'"{name}", {t.shape[0]}, {int(upper)}', cvec(t), cvec(b),
            cvec(sl.solve_triangular(t, b, lower=lower)),
            cvec(sl.solve_triangular(t, b, lower=lower, trans="C")),
            vec(cdet_parts(t)), cvec(inv), vec([1.0 / np.linalg.cond(t, 1)])]


def crandom(shape):
    return rng.standard_normal(shape) + 1j * rng.standard_normal(shape)


cu = np.triu(crandom((5, 5))) + np.diag([3, -2j, 4 + 1j, 1.5, -2.5 - 2j])
rows = [complex_case("complex upper 5 by 5", cu, True, crandom(5)),
        complex_case("complex lower 5 by 5", cu.T.copy(), False, crandom(5)),
        complex_case("complex lower 7 by 7, tiny diagonal",
                     np.tril(crandom((7, 7))) + np.diag(1e-30 * (1 + np.arange(7)) * (1 - 2j)),
                     False, crandom(7)),
        complex_case("complex 1 by 1", np.array([[-0.25 + 2j]]), True, np.array([2.0 - 1j]))]
write("complex_triangular_golden.h", "make_triangular.py", "complex_triangular_case", rows)
