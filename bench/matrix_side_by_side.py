#!/usr/bin/env python3
"""Side-by-side timings of solve, chol and qr on a 100 by 100 matrix (200
calls each) and of eigen on a 500 by 500 symmetric and general matrix
against numpy, by the method of side_by_side.py (whole processes, set-up
subtracted, medians of alternating rounds, peak memory, every row's result
checked against numpy's).  Run by hand, with the options of side_by_side.py:

    python3 bench/matrix_side_by_side.py --rounds 5 --cpu
"""
import side_by_side

# The same data on both sides: sin of the squares is far from low rank,
# and the added diagonal keeps the systems well conditioned.
S_SMALL = ("a <- matrix(sin((1:10000)^2), 100, 100) + diag(10, 100)\n"
           "b <- sin(1:100)\ns <- crossprod(a) + diag(100)")
P_SMALL = ("import numpy as np\n"
           "a = np.sin(np.arange(1, 10001, dtype=float) ** 2).reshape(100, 100, order='F')"
           " + 10 * np.eye(100)\n"
           "b = np.sin(np.arange(1, 101, dtype=float))\ns = a.T @ a + np.eye(100)")
S_LARGE = "x <- matrix(sin((1:250000)^2), 500, 500)"
P_LARGE = ("import numpy as np\n"
           "x = np.sin(np.arange(1, 250001, dtype=float) ** 2).reshape(500, 500, order='F')")


def rows(large):
    table = [
        ("solve", "solve(a, b), 100 x 100, 200 calls", S_SMALL,
         "f <- function() { for(i in 1:200) r <- solve(a, b); r }\nreport(abs(f()))",
         P_SMALL, "def f():\n    for i in range(200):\n        r = np.linalg.solve(a, b)\n"
         "    return r\nreport(abs(f()))"),
        ("chol", "chol(s), 100 x 100, 200 calls", S_SMALL,
         "f <- function() { for(i in 1:200) r <- chol(s); r }\nreport(diag(f()))",
         P_SMALL, "def f():\n    for i in range(200):\n        r = np.linalg.cholesky(s)\n"
         "    return r\nreport(np.diag(f()))"),
        ("qr", "qr(a), 100 x 100, 200 calls", S_SMALL,
         "f <- function() { for(i in 1:200) r <- qr(a); r }\nreport(abs(diag(f()$qr)))",
         P_SMALL, "def f():\n    for i in range(200):\n        r = np.linalg.qr(a, mode='r')\n"
         "    return r\nreport(abs(np.diag(f())))"),
        ("eigen-sym", "eigen, 500 x 500 symmetric", S_LARGE + "\nx <- x + t(x)",
         "report(eigen(x, symmetric = T)$values)",
         P_LARGE + "\nx = x + x.T", "report(np.linalg.eigh(x)[0])"),
        ("eigen-gen", "eigen, 500 x 500 general", S_LARGE,
         "report(Re(eigen(x)$values))",
         P_LARGE, "report(np.linalg.eig(x)[0].real)"),
    ]
    return [(key, label, side_by_side.S_REPORT + "\n" + s_set, s_work,
             side_by_side.PY_REPORT + "\n" + p_set, p_work)
            for key, label, s_set, s_work, p_set, p_work in table]


if __name__ == "__main__":
    side_by_side.rows = rows
    side_by_side.main()
