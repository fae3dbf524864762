"""Golden least-squares results for the QR tests, from numpy and scipy:
fitted values (the projection of y on the column space), residuals, the
coefficients of full-rank cases, the magnitudes of R's diagonal and the
column order of a pivoted QR; the same for double complex matrices.  Run: /usr/bin/python3 make_qr.py"""
import numpy as np
import scipy.linalg as sl

from golden import colmajor, cvec, ivec, vec, write

rng = np.random.default_rng(20261228)


def case(name, x, y):
    n, p = x.shape
    rank = np.linalg.matrix_rank(x)
    coef, *_ = np.linalg.lstsq(x, y, rcond=None)
    fitted = x @ coef
    r, piv = sl.qr(x, mode="r", pivoting=True)
    full = rank == p
    return [f'"{name}", {n}, {p}, {rank}', colmajor(x), vec(y), vec(fitted), vec(y - fitted),
            vec(coef if full else []), vec(np.abs(np.diag(r))[:rank]), ivec(piv + 1 if full else [])]


rows = []
rows.append(case("random 6 by 4", rng.standard_normal((6, 4)), rng.standard_normal(6)))
h = sl.hilbert(8)
rows.append(case("Hilbert 8 by 8", h, h @ np.ones(8)))
x = rng.standard_normal((7, 4))
x[:, 3] = x[:, 0] - 2 * x[:, 1]
rows.append(case("rank 3 of 7 by 4", x, rng.standard_normal(7)))
rows.append(case("1 by 1", np.array([[-3.0]]), np.array([6.0])))
x = rng.standard_normal((3, 5))
rows.append(case("wide 3 by 5", x, rng.standard_normal(3)))
write("qr_golden.h", "make_qr.py", "qr_case", rows)


def complex_case(name, x, y):
    n, p = x.shape
    rank = np.linalg.matrix_rank(x)
    coef, *_ = np.linalg.lstsq(x, y, rcond=None)
    fitted = x @ coef
    r, piv = sl.qr(x, mode="r", pivoting=True)
    full = rank == p
    return [f'"{name}", {n}, {p}, {rank}', cvec(x), cvec(y), cvec(fitted), cvec(y - fitted),
            cvec(coef if full else []), vec(np.abs(np.diag(r))[:rank]), ivec(piv + 1 if full else [])]


def crandom(shape):
    return rng.standard_normal(shape) + 1j * rng.standard_normal(shape)


rows = [complex_case("complex 6 by 4", crandom((6, 4)), crandom(6))]
x = crandom((7, 4))
x[:, 3] = x[:, 0] - (2 - 1j) * x[:, 1]
rows.append(complex_case("complex rank 3 of 7 by 4", x, crandom(7)))
rows.append(complex_case("complex Hilbert-like 6 by 6", sl.hilbert(6) * (1 - 2j), crandom(6)))
rows.append(complex_case("complex 1 by 1", np.array([[-3.0 + 4j]]), np.array([6.0 - 1j])))
write("complex_qr_golden.h", "make_qr.py", "complex_qr_case", rows)
