"""Golden results for the positive definite tests, from numpy and scipy:
the upper Cholesky factor R (A = R'R), the solve, the determinant as
mantissa and power of ten, the inverse and the exact reciprocal 1-norm
condition number.  Run: /usr/bin/python3 make_positive_definite.py"""
import numpy as np
import scipy.linalg as sl

from golden import colmajor, det_parts, vec, write

rng = np.random.default_rng(130)


def case(name, a, b):
    n = a.shape[0]
    return [f'"{name}", {n}', colmajor(a), vec(b), colmajor(sl.cholesky(a, lower=False)),
            vec(np.linalg.solve(a, b)), vec(det_parts(a)), colmajor(np.linalg.inv(a)),
            vec([1.0 / np.linalg.cond(a, 1)]), vec([np.linalg.cond(a, 1)])]


g = rng.standard_normal((5, 5))
rows = [case("random 5 by 5", g.T @ g + np.eye(5), rng.standard_normal(5)),
        case("Hilbert 8 by 8", sl.hilbert(8), np.ones(8)),
        case("1 by 1", np.array([[2.25]]), np.array([3.0]))]
write("positive_definite_golden.h", "make_positive_definite.py", "positive_definite_case", rows)
