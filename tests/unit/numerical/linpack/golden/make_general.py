"""Golden results for the general-matrix tests, from numpy: the solves with
A and A', the determinant as mantissa and power of ten, the inverse and the
exact reciprocal 1-norm condition number.  Run: /usr/bin/python3 make_general.py"""
import numpy as np
import scipy.linalg as sl

from golden import colmajor, det_parts, vec, write

rng = np.random.default_rng(120)


def case(name, a, b):
    n = a.shape[0]
    inv = np.linalg.inv(a)
    return [f'"{name}", {n}', colmajor(a), vec(b), vec(np.linalg.solve(a, b)),
            vec(np.linalg.solve(a.T, b)), vec(det_parts(a)), colmajor(inv),
            vec([1.0 / np.linalg.cond(a, 1)]), vec([np.linalg.cond(a, 1)])]


rows = [case("random 6 by 6", rng.standard_normal((6, 6)), rng.standard_normal(6)),
        case("Hilbert 8 by 8", sl.hilbert(8), np.ones(8)),
        case("rows (1, 2), (3, 4)", np.array([[1.0, 2.0], [3.0, 4.0]]), np.array([1.0, 1.0])),
        case("1 by 1", np.array([[0.5]]), np.array([3.0])),
        case("scaled 3 by 3", 1e-120 * rng.standard_normal((3, 3)), rng.standard_normal(3))]
write("general_golden.h", "make_general.py", "general_case", rows)
