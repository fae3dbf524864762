#!/usr/bin/env python3
"""acm.filt of 10^5 values under an AR(2) model beside statsmodels'
KalmanFilter.filter on the same linear model (state x(t), x(t-1), the
innovation variance in the first element, additive noise s0^2, the state
starting at 0 with covariance chat), in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/acm_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

The ACM filter's psi is given knots far beyond the data, so both sides
compute the same filtered values; they must agree to 1e-4 (the filter runs
in single precision).  Times are processor seconds of the whole process
less its set-up alone; peak memory from /usr/bin/time.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

DATA = '/tmp/kelb_acm_bench.txt'
N = 100000


def main():
    import numpy as np
    rng = np.random.default_rng(7)
    e = rng.standard_normal(N + 100)
    x = np.zeros(N + 100)
    for t in range(2, N + 100):
        x[t] = 0.5 * x[t - 1] - 0.3 * x[t - 2] + e[t]
    y = x[100:] + 0.5 * rng.standard_normal(N)
    np.savetxt(DATA, y, fmt='%.6f')
    s_setup = f"y <- scan('{DATA}')\nkm <- list(ar = c(0.5, -0.3), sinnov = c(1.2, 1), chat = diag(2), rmu = 0)\n"
    s_work = s_setup + ("f <- acm.filt(y, km, s0 = 0.5, a = 1e6, b = 2e6, bottom = F, saves1 = F)\n"
                        "cat(format(mean(f$filt), digits = 10), format(mean(f$st), digits = 10), '\\n')\n")
    p_setup = (f"import numpy as np\nfrom statsmodels.tsa.statespace.kalman_filter import KalmanFilter\n"
               f"y = np.loadtxt('{DATA}')\n")
    p_work = p_setup + """kf = KalmanFilter(k_endog=1, k_states=2, k_posdef=1)
kf.bind(y)
Phi = np.array([[0.5, -0.3], [1.0, 0.0]])
kf['design'] = np.array([[1.0, 0.0]])
kf['transition'] = Phi
kf['selection'] = np.array([[1.0], [0.0]])
kf['state_cov'] = np.array([[1.0]])
kf['obs_cov'] = np.array([[0.25]])
# The first prediction: the start (0, chat = I) carried one step.
kf.initialize_known(np.zeros(2), Phi @ Phi.T + np.array([[1.0, 0.0], [0.0, 0.0]]))
r = kf.filter()
print(repr(float(r.filtered_state[0].mean())), repr(float(np.sqrt(r.filtered_state_cov[0, 0]).mean())))
"""
    te, tp, out_e, out_p, mem_e, mem_p = measure("acm.filt beside KalmanFilter", s_setup, s_work, p_setup, p_work)
    fe, se = (float(v) for v in out_e.split()[-2:])
    fp, sp = (float(v) for v in out_p.split()[-2:])
    ok = abs(fe - fp) < 1e-4 and abs(se - sp) < 1e-4
    print("%-28s %8.3f s %8.3f s %6.2fx  mean filt %.6f / %.6f  peak %6.1f / %6.1f MB  %s" % (
        "acm.filt n=1e5 AR(2)", te, tp, te / tp if tp > 0 else float("nan"), fe, fp, mem_e / 1024, mem_p / 1024,
        "ok" if ok else "MISMATCH"))
    return ok


if __name__ == "__main__":
    sys.exit(0 if main() else 1)
