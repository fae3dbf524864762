#!/usr/bin/env python3
"""arima.mle of an ARMA(1,1) on 10^4 values beside statsmodels'
SARIMAX(order=(1,0,1)).fit(), in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/arima_mle_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Both sides fit the same series (an ARMA(1,1) with ar 0.6 and ma 0.3 in S's
sign, written to a file here).  The criteria differ by model (the engine
conditions on the first value, SARIMAX is the exact likelihood), so the
script prints their difference (both as -2 log-likelihood less its
constant) and fails only when the coefficients differ by more than 0.01.
Figures are medians of processor time of work less baseline; peak memory
from /usr/bin/time.
"""

import os
import sys
import tempfile

import numpy as np
import scipy.signal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402


def main():
    rng = np.random.default_rng(11)
    e = rng.standard_normal(10200)
    x = scipy.signal.lfilter([1, -0.3], [1, -0.6], e)[200:]
    path = os.path.join(tempfile.mkdtemp(), "arma.txt")
    np.savetxt(path, x, fmt="%.17g")
    s_setup = f'x <- scan("{path}")\n'
    s_work = s_setup + ('f <- arima.mle(x, list(order = c(1, 0, 1)))\n'
                        'cat(format(c(f$loglik, f$model$ar, f$model$ma), digits = 15), "\\n")\n')
    p_setup = ("import numpy as np\nfrom statsmodels.tsa.statespace.sarimax import SARIMAX\n"
               f"x = np.loadtxt('{path}')\n")
    p_work = p_setup + ("r = SARIMAX(x, order=(1, 0, 1), trend='n').fit(disp=False)\n"
                        "n = len(x)\n"
                        "print(repr(-2 * r.llf - n * (1 + np.log(2 * np.pi))), repr(r.params[0]), "
                        "repr(-r.params[1]))\n")
    e_t, p_t, out_e, out_p, mem_e, mem_p = measure(__doc__.split("\n")[0], s_setup, s_work, p_setup, p_work)
    got = [float(v) for v in out_e.split()[:3]]
    want = [float(v) for v in out_p.split()[:3]]
    print("work                              engine s  peer s  ratio  eng MB  peer MB  criterion difference")
    print(f"ARMA(1,1) fit, 10^4 values        {e_t:8.2f} {p_t:7.2f} {e_t / p_t:5.1f}x {mem_e / 1024:7.1f} "
          f"{mem_p / 1024:8.1f}  {got[0] - want[0]:.6g}")
    print(f"coefficients: engine ar {got[1]:.6f} ma {got[2]:.6f}; peer ar {want[1]:.6f} ma {want[2]:.6f}")
    if max(abs(got[1] - want[1]), abs(got[2] - want[2])) > 0.01:
        print("arima_mle_side_by_side: the coefficients differ", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
