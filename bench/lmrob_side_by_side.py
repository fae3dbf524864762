#!/usr/bin/env python3
"""MM regression on 10^4 x 5 beside statsmodels' RLM, in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/lmrob_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

The data: an intercept and four covariates sin(k * 1.7 ...) by columns,
the response a line in them plus cos noise, 10% of the rows shifted by 20
(vertical outliers) and 2% moved far out in the first covariate (bad
leverage points).  Rows:

- the M-step: rreg with bisquare weights (c = 4.685) from a given start
  with the scale held, beside RLM(TukeyBiweight(4.685)) from the same start
  with the same scale held; the coefficients must agree to 1e-7 relative;
- lmRob with bisquare losses (the S-estimate start by 2000 random subsets,
  then the MM step) beside RLM(TukeyBiweight(c)) from lmRob's own
  S-estimate and scale, so that both finish the same M-step; the final
  coefficients must agree to 1e-7 relative;
- the S-estimate start alone (the engine only, no peer has it).

Each side runs as whole processes, the work and a baseline that only
builds the data, in alternating rounds; a figure is the median of
processor time (user + system) of work less baseline.  Peak resident
memory of each work process comes from /usr/bin/time.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure, engine_options  # noqa: E402

N = 10000
S_SETUP = (
    "n <- %d\n" % N +
    "k <- 1:n\n"
    "X <- cbind(a = sin(k * 1.7), b = sin(k * 2.3 + 1), c = sin(k * 0.7 + 2), d = sin(k * 3.1 + 3))\n"
    "y <- 1 + 2 * X[, 1] - X[, 2] + 0.5 * X[, 3] + 0 * X[, 4] + 0.3 * cos(k * 1.3)\n"
    "out <- k %% 10 == 0\n"
    "y[out] <- y[out] + 20\n"
    "lev <- k %% 50 == 5\n"
    "X[lev, 1] <- X[lev, 1] + 10\n"
    "d <- data.frame(X, y = y)\n")
P_SETUP = (
    "import numpy as np\nimport statsmodels.api as sm\nfrom statsmodels.robust import norms\n"
    "n = %d\nk = np.arange(1, n + 1)\n" % N +
    "X = np.column_stack([np.sin(k * 1.7), np.sin(k * 2.3 + 1), np.sin(k * 0.7 + 2), np.sin(k * 3.1 + 3)])\n"
    "y = 1 + 2 * X[:, 0] - X[:, 1] + 0.5 * X[:, 2] + 0 * X[:, 3] + 0.3 * np.cos(k * 1.3)\n"
    "out = k % 10 == 0\ny[out] += 20\nlev = k % 50 == 5\nX[lev, 0] += 10\n"
    "A = sm.add_constant(X)\n")
START = [1.1, 1.9, -0.9, 0.6, 0.1]
SCALE = 0.4


def rlm_work(start, scale, c):
    return P_SETUP + (
        "m = sm.RLM(y, A, M=norms.TukeyBiweight(c=%r))\nm.scale = %r\n" % (c, scale) +
        "r = m.fit(start_params=np.array(%r), init='given', update_scale=False, conv='coefs', tol=1e-10, maxiter=500)\n"
        % (list(start),) + "print(' '.join(repr(v) for v in r.params))\n")


def compare(out_e, out_p, what):
    got = [float(v) for v in out_e.split()[:5]]
    want = [float(v) for v in out_p.split()[:5]]
    big = max(abs(v) for v in want)
    if max(abs(a - b) for a, b in zip(got, want)) > 1e-7 * big:
        print("lmrob_side_by_side: %s coefficients differ: %s vs %s" % (what, got, want), file=sys.stderr)
        sys.exit(1)
    return got


def main():
    rows = []
    work = S_SETUP + (
        "f <- rreg(X, y, method = \"bisquare\", init = c(%s), scale = %r, acc = 1e-10, iter = 500)\n"
        % (", ".join(map(repr, START)), SCALE) + "cat(format(coef(f), digits = 17), \"\\n\")\n")
    e, p, out_e, out_p, mem_e, mem_p = measure(__doc__.split("\n")[0], S_SETUP, work, P_SETUP,
                                               rlm_work(START, SCALE, 4.685))
    compare(out_e, out_p, "M-step")
    rows.append(("M-step, bisquare, scale held", e, p, mem_e, mem_p))

    # lmRob's own start, for the peer to finish the same M-step from.
    a, env = engine_options(__doc__.split("\n")[0], os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    fit = S_SETUP + (
        "f <- lmRob(y ~ ., data = d, nrep = 2000, robust.control = lmRob.robust.control(initial.alg = \"Random\", "
        "weight = c(\"Bisquare\", \"Bisquare\"), tlo = 1e-10))\n"
        "cat(format(coef(f), digits = 17), \"\\n\")\n"
        "cat(format(c(f$initial$coefficients, f$initial$scale, f$tuning$c1), digits = 17), \"\\n\")\n")
    with open("/tmp/lmrob_bench_fit.S", "w") as fh:
        fh.write(fit)
    lines = subprocess.run([a.kelb, "/BATCH", "/tmp/lmrob_bench_fit.S"], env=env, capture_output=True, text=True,
                           check=True).stdout.strip().split("\n")
    init = [float(v) for v in lines[1].split()]
    start, scale, c1 = init[:5], init[5], init[6]
    e, p, out_e, out_p, mem_e, mem_p = measure(__doc__.split("\n")[0], S_SETUP, fit, P_SETUP,
                                               rlm_work(start, scale, c1))
    compare(out_e, out_p, "lmRob")
    rows.append(("lmRob (S start + MM), RLM from its start", e, p, mem_e, mem_p))

    start_only = S_SETUP + (
        "ctl <- lmRob.robust.control(initial.alg = \"Random\", weight = c(\"Bisquare\", \"Bisquare\"))\n"
        "z <- .lmRob.initial(cbind(1, X), y, .lmRob.tuning(ctl), ctl, 2000, NULL)\n"
        "cat(format(z$scale, digits = 17), \"\\n\")\n")
    e, p, _, _, mem_e, mem_p = measure(__doc__.split("\n")[0], S_SETUP, start_only, P_SETUP, P_SETUP)
    rows.append(("S-estimate start alone, 2000 subsets", e, None, mem_e, None))

    print("work                                       engine s  peer s  ratio  eng MB  peer MB")
    for name, e, p, me, mp in rows:
        if p is None:
            print("%-42s %8.2f %7s %6s %7.1f %8s" % (name, e, "-", "-", me / 1024, "-"))
        else:
            print("%-42s %8.2f %7.2f %5.2fx %7.1f %8.1f" % (name, e, p, e / p, me / 1024, mp / 1024))


if __name__ == "__main__":
    main()
