#!/usr/bin/env python3
"""fracdiff(x, M = 100) on 5,000 values of fractional noise beside the
exact-likelihood estimate of d in scipy (the autocovariances in closed form,
the GLS mean and the quadratic forms by scipy.linalg.solve_toeplitz, the
log determinant from the closed-form prediction variances, maximised by
minimize_scalar), in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/fracdiff_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

The engine truncates its filter after M = 100 terms, the peer does not, so
the two estimates of d are compared for agreement within 0.02.  Times are
processor seconds of the whole process less its set-up alone; peak memory
from /usr/bin/time.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

# The same series on both sides: fractional noise with d = 0.3 made by its
# AR(infinity) weights (1000 terms) from a fixed deterministic sequence.
SERIES_P = """import numpy as np
n, d = 5000, 0.3
t = np.arange(1, n + 1001)
e = np.sin(1.7 * t ** 1.3) * 1.7
psi = np.empty(1000)
psi[0] = 1
for j in range(1, 1000):
    psi[j] = psi[j - 1] * (j - 1 + d) / j
x = np.convolve(e, psi)[1000:1000 + n]
"""
def main():
    p_setup = SERIES_P
    p_work = p_setup + '''
import scipy.linalg, scipy.optimize
from scipy.special import gamma
def crit(dd):
    g = np.empty(n)
    g[0] = gamma(1 - 2 * dd) / gamma(1 - dd) ** 2
    k = np.arange(1, n)
    g[1:] = g[0] * np.cumprod((k - 1 + dd) / (k - dd))
    one = np.ones(n)
    a = scipy.linalg.solve_toeplitz(g, x)
    b = scipy.linalg.solve_toeplitz(g, one)
    mu = (one @ a) / (one @ b)
    q = (x - mu) @ scipy.linalg.solve_toeplitz(g, x - mu)
    v = g[0] * np.cumprod(np.r_[1.0, 1 - (dd / (np.arange(1, n) - dd)) ** 2])
    return n * np.log(q / n) + np.sum(np.log(v))
r = scipy.optimize.minimize_scalar(crit, bounds=(0.0, 0.499), method='bounded', options={'xatol': 1e-4})
print(repr(float(r.x)))
'''
    # The engine reads the peer's series, written once by the set-up.
    s_setup = "x <- scan('/tmp/kelb_fracdiff_bench.txt')\n"
    s_work = s_setup + "f <- fracdiff(x, M = 100)\ncat(format(f$d, digits = 10), '\\n')\n"
    import numpy as np
    env = {}
    exec(SERIES_P, env)
    np.savetxt('/tmp/kelb_fracdiff_bench.txt', env['x'])
    te, tp, out_e, out_p, mem_e, mem_p = measure("fracdiff beside exact likelihood", s_setup, s_work, p_setup,
                                                 p_work)
    de, dp = float(out_e.split()[-1]), float(out_p.split()[-1])
    ok = abs(de - dp) < 0.02
    print("%-22s %8.3f s %8.3f s %6.2fx  d %.5f / %.5f  peak %6.1f / %6.1f MB  %s" % (
        "fracdiff n=5000 M=100", te, tp, te / tp if tp > 0 else float("nan"), de, dp, mem_e / 1024,
        mem_p / 1024, "ok" if ok else "MISMATCH"))
    return ok


if __name__ == "__main__":
    sys.exit(0 if main() else 1)
