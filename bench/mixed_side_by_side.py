#!/usr/bin/env python3
"""lme with a random intercept and slope on 10^5 rows in 10^3 clusters beside statsmodels MixedLM.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/mixed_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

The data are made alike on both sides without random numbers: 1000
clusters of 100 rows, x = 3 sin(1.3 k) per row k, cluster effects
sin(2.1 c) and 0.2 cos(1.7 c), and the noise 0.5 sin(7.3 k + 0.4 c).
Both sides fit y ~ x with a random intercept and slope by REML; the fixed
effects must agree to 1e-5 relative and the log-likelihoods to 1e-7.
lme reduces each cluster once by QR, so the cost per likelihood
evaluation does not depend on the number of rows.

Each side runs as whole processes, the work and a baseline that only
builds the data, in alternating rounds; a figure is the median of work
less baseline.  Peak resident memory of each work process comes from
/usr/bin/time.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

S_SETUP = (
    "k <- 1:100000\n"
    "cl <- (k - 1) %/% 100 + 1\n"
    "x <- 3 * sin(1.3 * k)\n"
    "y <- 1 + 0.5 * x + sin(2.1 * cl) + 0.2 * cos(1.7 * cl) * x + 0.5 * sin(7.3 * k + 0.4 * cl)\n"
    "d <- data.frame(y = y, x = x, cl = cl)\n")
S_WORK = S_SETUP + (
    "f <- lme(y ~ x, random = ~ x, cluster = ~ cl, data = d)\n"
    "cat(format(c(fixef(f), f$loglik), digits = 17), \"\\n\")\n")
P_SETUP = (
    "import warnings\nwarnings.simplefilter('ignore')\n"
    "import numpy as np\nimport statsmodels.api as sm\n"
    "k = np.arange(1, 100001)\ncl = (k - 1) // 100 + 1\nx = 3 * np.sin(1.3 * k)\n"
    "y = 1 + 0.5 * x + np.sin(2.1 * cl) + 0.2 * np.cos(1.7 * cl) * x + 0.5 * np.sin(7.3 * k + 0.4 * cl)\n"
    "X = sm.add_constant(x)\n")
P_WORK = P_SETUP + (
    "r = sm.MixedLM(y, X, groups=cl, exog_re=X).fit(reml=True)\n"
    "print(' '.join(repr(float(v)) for v in list(r.fe_params) + [r.llf]))\n")


def main():
    e, p, out_e, out_p, mem_e, mem_p = measure(__doc__.split("\n")[0], S_SETUP, S_WORK, P_SETUP, P_WORK)
    got = [float(v) for v in out_e.split()[:3]]
    want = [float(v) for v in out_p.split()[:3]]
    if any(abs(a - b) > 1e-5 * abs(b) for a, b in zip(got[:2], want[:2])) or abs(got[2] - want[2]) > 1e-7 * abs(want[2]):
        print("mixed_side_by_side: fits differ: %s vs %s" % (got, want), file=sys.stderr)
        sys.exit(1)
    print("work                                       engine s  peer s  ratio  eng MB  peer MB")
    print("%-42s %8.2f %7.2f %5.2fx %7.1f %8.1f" % ("lme REML, 10^5 rows, 10^3 clusters, q = 2", e, p, e / p,
                                                    mem_e / 1024, mem_p / 1024))


if __name__ == "__main__":
    main()
