#!/usr/bin/env python3
"""The numerical layer's rows beside their peers, in one run: censorReg and
survreg against scipy's L-BFGS-B on the same likelihood with its gradient,
solve, chol, det, qr, eigen and %*% against numpy, qnorm against scipy,
sum and mean against numpy, the FFT of a prime length against numpy,
model.matrix against patsy, and the peak memory of order, write.table and
the censored fits at 10^6 rows.

Run by hand (it is not a test: timings are never checked by ctest):

    /usr/bin/python3 bench/numerical_side_by_side.py                # wall time, 3 rounds
    /usr/bin/python3 bench/numerical_side_by_side.py --only mm2000,solve1000 --rounds 5
    /usr/bin/python3 bench/numerical_side_by_side.py --cpu          # processor time

By the method of side_by_side.py: each row is one S task (`kelb /BATCH`)
and one Python program, each a whole process timed with its baseline (the
same set-up without the measured work) in alternating rounds; a row's
figure is the median over the rounds of the work less the baseline.  Both
sides run with the threads as a user leaves them (no OPENBLAS_NUM_THREADS
or MKL_NPROCS of this script's own; those of the caller's environment are
passed on), so the figures are wall time unless --cpu asks for processor
time.  Short kernels repeat inside one process to rise above the noise of
a process start (the label says how often).  Peak resident sizes are those
of the work processes, from GNU time.  Every row checks the engine's result
against the peer's and the script fails when one differs.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import matrix_side_by_side as matrix  # noqa: E402
import patsy_side_by_side as patsy  # noqa: E402
import side_by_side  # noqa: E402
import speed_rows  # noqa: E402

S_REPORT = side_by_side.S_REPORT
PY_REPORT = side_by_side.PY_REPORT


def close(tol):
    """Agreement of the printed numbers of both sides: as many, each within
    tol relative to the largest of them."""
    def same(out_e, out_p):
        x, y = [float(v) for v in out_e.split()], [float(v) for v in out_p.split()]
        if len(x) != len(y) or not x:
            return False
        scale = max(max(abs(v) for v in y), 1.0)
        return all(abs(u - v) <= tol * scale for u, v in zip(x, y))
    return same


# Censored Weibull data on both sides from sines of the row numbers: a
# linear predictor of three covariates, event times by the inverse of the
# distribution, censoring times uniform on (2, 40).
def weibull_s(n):
    return ("n <- %d\ni <- 1:n\n"
            "x1 <- sin(i * 1.3)\nx2 <- cos(i * 0.7)\nx3 <- sin(i * 0.11)\n"
            "eta <- 2 + 0.3 * x1 - 0.2 * x2 + 0.1 * x3\n"
            "tt <- exp(eta + 0.5 * log(-log((i * 0.6180339887) %%%% 1)))\n"
            "cc <- 2 + ((i * 0.41421356) %%%% 1) * 38\n"
            "st <- as.double(tt <= cc)\ntm <- pmin(tt, cc)\nX <- cbind(x1, x2, x3)\n" % n)


def weibull_p(n):
    return ("import numpy as np\nfrom scipy import optimize\nn = %d\n"
            "i = np.arange(1, n + 1, dtype=float)\n"
            "x1 = np.sin(i * 1.3); x2 = np.cos(i * 0.7); x3 = np.sin(i * 0.11)\n"
            "eta = 2 + 0.3 * x1 - 0.2 * x2 + 0.1 * x3\n"
            "tt = np.exp(eta + 0.5 * np.log(-np.log((i * 0.6180339887) %% 1)))\n"
            "cc = 2 + ((i * 0.41421356) %% 1) * 38\n"
            "st = (tt <= cc).astype(float)\ntm = np.minimum(tt, cc)\n" % n)


# The Weibull log-likelihood of log(time) = X b + s e, e extreme-value, with
# its gradient in (b, log s), maximised by L-BFGS-B from least squares.
WEIBULL_FIT_P = """X = np.column_stack([np.ones(n), x1, x2, x3])
y = np.log(tm); ev = st == 1; nev = ev.sum()
def nll(u):
    b, ls = u[:-1], u[-1]
    s = np.exp(ls)
    z = (y - X @ b) / s
    w = np.exp(z)
    ll = np.sum(np.where(ev, z, 0.0)) - nev * ls - np.sum(w)
    gz = ev - w
    return -ll, np.concatenate([(X.T @ gz) / s, [(gz * z).sum() + nev]])
u0 = np.r_[np.linalg.lstsq(X, y, rcond=None)[0], 0.0]
r = optimize.minimize(nll, u0, jac=True, method="L-BFGS-B", options=dict(ftol=1e-14, gtol=1e-9))
"""


def rows():
    r = []

    def row(key, label, s_set, s_work, p_set, p_work, same):
        r.append((key, label, s_set + "\n", s_set + "\n" + s_work + "\n", p_set + "\n", p_set + "\n" + p_work + "\n",
                  same))

    # The censored fits run inside a function, so that the task commits no
    # large object: whole programs, with the data as their baseline.
    def fit(key, label, n, s_fit):
        s_data = weibull_s(n)
        r.append((key, label, "(function() {\n" + s_data + "invisible()\n})()\n",
                  "(function() {\n" + s_data + s_fit + "\ncat(format(c(f$coefficients, f$scale), digits = 15), "
                  "\"\\n\")\n})()\n", weibull_p(n) + "\n",
                  weibull_p(n) + WEIBULL_FIT_P + "print(' '.join(repr(v) for v in np.r_[r.x[:-1], np.exp(r.x[-1])]))\n",
                  close(2e-5)))

    censor_fit = "f <- censorReg(censor(tm, st) ~ X, distribution = \"weibull\")"
    fit("censorReg", "censorReg weibull, 10^5 x 3 (L-BFGS-B)", 100000, censor_fit)
    # survreg at two sizes: the cost must grow with the rows, no faster.
    fit("survreg5", "survreg weibull, 10^5 x 3 (L-BFGS-B)", 100000, "f <- survreg(Surv(tm, st) ~ X)")
    fit("survreg6", "survreg weibull, 10^6 x 3 (L-BFGS-B)", 1000000, "f <- survreg(Surv(tm, st) ~ X)")
    # The censored fit's memory at 10^6 rows.
    fit("censorReg6", "censorReg weibull, 10^6 x 3 (L-BFGS-B)", 1000000, censor_fit)
    # solve, chol and eigen of matrix_side_by_side.py.
    for key, label, s_set, s_work, p_set, p_work in matrix.rows(False):
        if key in ("solve", "chol", "eigen-sym"):
            row(key, label, s_set, s_work, p_set, p_work, side_by_side.same_result)
    # The large dense systems, one call each.
    s_big = S_REPORT + "\nA <- matrix(sin((1:1e6)^2), 1000, 1000) + diag(10, 1000)\nB <- sin(1:1000)"
    p_big = (PY_REPORT + "\nimport numpy as np\n"
             "A = np.sin(np.arange(1, 1000001, dtype=float) ** 2).reshape(1000, 1000, order='F') + 10 * np.eye(1000)\n"
             "B = np.sin(np.arange(1, 1001, dtype=float))")
    row("solve1000", "solve(a, b), 1000 x 1000", s_big, "report(solve(A, B))", p_big,
        "report(np.linalg.solve(A, B))", side_by_side.same_result)
    row("det1000", "det(a), 1000 x 1000", s_big, "cat(format(log(abs(det(A / 10))), digits = 15), \"\\n\")", p_big,
        "print(repr(float(np.linalg.slogdet(A / 10)[1])))", close(1e-12))
    row("qr1000", "qr(a), 1000 x 1000", s_big, "report(abs(diag(qr(A)$qr)))", p_big,
        "report(np.abs(np.diag(np.linalg.qr(A, mode='r'))))", side_by_side.same_result)
    # The matrix product with the threads a user leaves.
    for n in (1000, 2000, 4000):
        s_set = ("assign(\"a\", matrix(((as.double(1:%d) * 7919) %%%% 1009) / 64 - 8, %d), frame = 0)\n"
                 "assign(\"b\", matrix((((as.double(1:%d) + 17) * 7919) %%%% 1009) / 64 - 8, %d), frame = 0)\n"
                 "invisible(0)" % (n * n, n, n * n, n))
        p_set = ("import numpy as np\nk = np.arange(1, %d + 1, dtype=float)\n"
                 "a = (((k * 7919) %% 1009) / 64 - 8).reshape(%d, %d, order='F')\n"
                 "b = ((((k + 17) * 7919) %% 1009) / 64 - 8).reshape(%d, %d, order='F')" % (n * n, n, n, n, n))
        row("mm%d" % n, "a %%*%% b, %d x %d (numpy matmul)" % (n, n), s_set,
            "cat(format(sum(a %*% b), digits = 15), \"\\n\")", p_set, "print(repr(float((a @ b).sum())))",
            close(1e-12))
    # qnorm, sum, mean and the FFT: short kernels, repeated in a function.
    def repeated(key, label, s_set, p_set, s_call, p_call, times, s_show, p_show, same):
        row(key, label, S_REPORT + "\n" + s_set + "\ninvisible(0)",
            "f <- function() { for(i in 1:%d) r <- %s; r }\nreport(%s)" % (times, s_call, s_show),
            PY_REPORT + "\nimport numpy as np\n" + p_set,
            "def f():\n    for i in range(%d):\n        r = %s\n    return r\nreport(%s)" % (times, p_call, p_show),
            same)

    s_p = "assign(\"p\", ((1:1000000) - 0.3) / 1000000, frame = 0)"
    p_p = "from scipy import special\np = (np.arange(1, 1000001) - 0.3) / 1000000"
    # The sum of the quantiles' sizes, which nothing cancels.
    repeated("qnorm", "qnorm(p), 10^6 p, 30 calls (scipy ndtri)", s_p, p_p, "qnorm(p)", "special.ndtri(p)", 30,
             "abs(f())", "np.abs(f())", side_by_side.same_result)
    s_v = "assign(\"v\", sin(1:1000000), frame = 0)"
    p_v = "v = np.sin(np.arange(1, 1000001, dtype=float))"
    for fun in ("sum", "mean"):
        repeated(fun, "%s(x), 10^6 doubles, 1000 calls (numpy)" % fun, s_v, p_v, "%s(v)" % fun, "v.%s()" % fun, 1000,
                 "f()", "[f()]", close(1e-10))
    repeated("fft", "fft(z), prime length 10007, 1000 calls (numpy)", "assign(\"z\", sin(1:10007), frame = 0)",
             "z = np.sin(np.arange(1, 10008, dtype=float))", "fft(z)", "np.fft.fft(z)", 1000, "Mod(f())",
             "np.abs(f())", side_by_side.same_result)
    # model.matrix of patsy_side_by_side.py.
    def same_design(out_e, out_p):
        (ce, ge), (cp, gp) = out_e.split()[:2], out_p.split()[:2]
        return ce == cp and abs(float(ge) - float(gp)) <= 1e-9 * max(1.0, abs(float(gp)))
    # Whole programs: the matrix is made inside a function, so that the
    # task commits no large object.
    r.append(("model.matrix", "model.matrix(~ f1 * x + f2), 10^6 rows (patsy)", patsy.S_SETUP, patsy.S_WORK,
              patsy.P_SETUP, patsy.P_WORK, same_design))
    # Memory: order of 10^7 doubles (side_by_side.py's row) and write.table
    # of 10^6 rows.
    for key, label, s_set, s_work, p_set, p_work in side_by_side.rows(False):
        if key == "order":
            row(key, label, s_set, s_work, p_set, p_work, side_by_side.same_result)
    row(*side_by_side.write_table_row("wtable", "write.table, 10^6 x 5 data frame (pandas)", 1000000),
        side_by_side.same_result)
    return r


if __name__ == "__main__":
    speed_rows.run(__doc__.split("\n")[0], rows(), one_thread=False)
