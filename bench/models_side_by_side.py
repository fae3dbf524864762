#!/usr/bin/env python3
"""lm(y ~ .) on 10^6 x 10 beside statsmodels OLS and numpy.linalg.lstsq, and
glm binomial on 10^5 x 10 beside statsmodels GLM, in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/models_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Each figure is the median processor time of the work less a baseline that
only builds the data (the fractions of k^2 * 0.6180339887 by columns).  The engine's time
counts the model frame and the model matrix.  The sums of the coefficients
of the two sides must agree to 1e-8 relative, or the script fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402


def s_setup(n):
    return (f"x <- matrix(((1:{10 * n})^2 * 0.6180339887) %% 1, {n}, 10)\n"
            f"d <- data.frame(x)\n"
            f"d$y <- as.vector(x %*% (1:10)) + cos(1:{n} * 0.3)\n"
            f"d$b <- as.numeric(2 * (x[, 1] - x[, 2]) + cos(1:{n} * 0.7) > 0)\n")


def p_setup(n):
    return ("import numpy as np\nimport statsmodels.api as sm\n"
            f"x = ((np.arange(1, {10 * n + 1}, dtype=float) ** 2 * 0.6180339887) % 1).reshape(({n}, 10), order='F')\n"
            f"y = x @ np.arange(1, 11) + np.cos(np.arange(1, {n + 1}) * 0.3)\n"
            f"b = (2 * (x[:, 0] - x[:, 1]) + np.cos(np.arange(1, {n + 1}) * 0.7) > 0).astype(float)\n"
            "X = sm.add_constant(x)\n")


ROWS = [
    ("lm(y ~ .) 10^6 x 10 vs statsmodels OLS", 10**6,
     "fit <- lm(y ~ . - b, data = d)\ncat(format(sum(coef(fit)), digits = 15), '\\n')\n",
     "print(repr(sm.OLS(y, X).fit().params.sum()))\n"),
    ("lm(y ~ .) 10^6 x 10 vs numpy lstsq", 10**6,
     "fit <- lm(y ~ . - b, data = d)\ncat(format(sum(coef(fit)), digits = 15), '\\n')\n",
     "print(repr(np.linalg.lstsq(X, y, rcond=None)[0].sum()))\n"),
    ("glm binomial 10^5 x 10 vs statsmodels GLM", 10**5,
     "fit <- glm(b ~ . - y, family = binomial, data = d, control = glm.control(1e-12, 50))\n"
     "cat(format(sum(coef(fit)), digits = 15), '\\n')\n",
     "print(repr(sm.GLM(b, X, family=sm.families.Binomial()).fit(tol=1e-12, maxiter=50).params.sum()))\n"),
]


def same_coefficients(out_e, out_p):
    """The sums of the coefficients agree to 1e-8 relative."""
    got, want = float(out_e.split()[0]), float(out_p.split()[0])
    return abs(got - want) <= 1e-8 * abs(want)


def main():
    print(f"{'work':44s} engine s  peer s  ratio  eng MB  peer MB  result")
    failed = False
    for title, n, s_work, p_work in ROWS:
        e, p, out_e, out_p, mem_e, mem_p = measure(title, s_setup(n), s_setup(n) + s_work,
                                                   p_setup(n), p_setup(n) + p_work)
        got, want = float(out_e.split()[0]), float(out_p.split()[0])
        ok = same_coefficients(out_e, out_p)
        failed |= not ok
        print(f"{title:44s} {e:8.2f} {p:7.2f} {e / p:5.1f}x {mem_e / 1024:7.1f} {mem_p / 1024:8.1f}  "
              f"{got:.12g} vs {want:.12g}")
    if failed:
        print("models_side_by_side: the coefficients differ", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
