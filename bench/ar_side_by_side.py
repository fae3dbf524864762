#!/usr/bin/env python3
"""ar(x, order.max = 20) on 10^6 values of an AR(2) beside statsmodels'
yule_walker(x, order = 20, method = "mle") on the same values, in the same
run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/ar_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

The engine fits every order up to 20 (with AIC selection and residuals);
the peer solves order 20 alone.  The check: the engine's partial
autocorrelation at lag 20 against the peer's last coefficient, and the
engine's lag-1 partial against the lag-1 autocorrelation of the centred
values by numpy, both to 1e-8.  Times are processor seconds of the whole
process less its set-up alone; peak memory from /usr/bin/time.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

DATA = '/tmp/kelb_ar_bench.txt'


S_SETUP = "x <- scan('%s')\n" % DATA
S_WORK = S_SETUP + ("f <- ar(x, order.max = 20)\n"
                    "cat(format(f$partialacf[20], digits = 15), format(f$partialacf[1], digits = 15), '\\n')\n")
P_SETUP = "import numpy as np\nfrom statsmodels.tsa.stattools import yule_walker\nx = np.loadtxt('%s')\n" % DATA
P_WORK = P_SETUP + ("rho, sigma = yule_walker(x, order=20, method='mle')\n"
                    "xc = x - x.mean()\n"
                    "print(repr(float(rho[-1])), repr(float(xc[1:] @ xc[:-1] / (xc @ xc))))\n")


def make_data():
    """The 10^6 values of the AR(2), written to DATA."""
    import numpy as np
    rng = np.random.default_rng(7)
    n = 1000000
    e = rng.standard_normal(n + 100)
    x = np.zeros(n + 100)
    for t in range(2, n + 100):
        x[t] = 0.5 * x[t - 1] - 0.3 * x[t - 2] + e[t]
    np.savetxt(DATA, np.round(x[100:], 6), fmt='%.6f')


def same_partials(out_e, out_p):
    """The lag-20 and lag-1 partials of both sides agree to 1e-8."""
    e20, e1 = (float(v) for v in out_e.split()[-2:])
    p20, p1 = (float(v) for v in out_p.split()[-2:])
    return abs(e20 - p20) < 1e-8 and abs(e1 - p1) < 1e-8


def main():
    make_data()
    te, tp, out_e, out_p, mem_e, mem_p = measure("ar beside yule_walker", S_SETUP, S_WORK, P_SETUP, P_WORK)
    e20, e1 = (float(v) for v in out_e.split()[-2:])
    p20, p1 = (float(v) for v in out_p.split()[-2:])
    ok = same_partials(out_e, out_p)
    print("%-28s %8.3f s %8.3f s %6.2fx  phi20 %.10f / %.10f  peak %6.1f / %6.1f MB  %s" % (
        "ar n=1e6 order.max=20", te, tp, te / tp if tp > 0 else float("nan"), e20, p20, mem_e / 1024,
        mem_p / 1024, "ok" if ok else "MISMATCH"))
    return ok


if __name__ == "__main__":
    sys.exit(0 if main() else 1)
