#!/usr/bin/env python3
"""Seasonal adjustment by SABL beside statsmodels STL (robust; seasonal
window 15 cycles on both sides, STL's trend window 23 values), in the same
run, on a 50-year monthly series (600 values) and on 100,000 values with
period 12.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/sabl_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

The methods differ, so the results are compared as a sanity check: the two
seasonal components must correlate above 0.99.  Times are processor
seconds of the whole process less its set-up alone; peak memory from
/usr/bin/time.
"""

import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

SERIES_S = """t <- 1:{n}
x <- rts(100 + 0.01 * t + 5 * sin(2 * pi * t/12) + 2 * cos(2 * pi * t/6) + sin(1.7 * t^1.3), frequency = 12)
"""
SERIES_P = """import numpy as np
from statsmodels.tsa.seasonal import STL
t = np.arange(1, {n} + 1, dtype=float)
x = 100 + 0.01 * t + 5 * np.sin(2 * np.pi * t / 12) + 2 * np.cos(2 * np.pi * t / 6) + np.sin(1.7 * t ** 1.3)
"""


def row(n):
    s_setup = SERIES_S.format(n=n)
    s_work = s_setup + "a <- sabl(x, power = 1)\ncat(format(as.vector(a$seasonal)), sep = '\\n')\n"
    p_setup = SERIES_P.format(n=n)
    p_work = p_setup + ("r = STL(x, period=12, seasonal=15, trend=23, robust=True).fit()\n"
                        "print('\\n'.join(repr(v) for v in r.seasonal))\n")
    te, tp, out_e, out_p, mem_e, mem_p = measure("SABL beside STL", s_setup, s_work, p_setup, p_work)
    se = np.array([float(v) for v in out_e.split()])
    sp = np.array([float(v) for v in out_p.split()])
    ok = len(se) == n and len(sp) == n and np.corrcoef(se, sp)[0, 1] > 0.99
    print("%-28s %8.3f s %8.3f s %6.2fx  corr %.5f  peak %6.1f / %6.1f MB  %s" % (
        "sabl n=%d" % n, te, tp, te / tp if tp > 0 else float("nan"),
        np.corrcoef(se, sp)[0, 1] if len(se) == len(sp) else float("nan"), mem_e / 1024, mem_p / 1024,
        "ok" if ok else "MISMATCH"))
    return ok


if __name__ == "__main__":
    print("%-28s %10s %10s %7s" % ("row", "engine", "STL", "ratio"))
    good = all([row(600), row(100000)])
    sys.exit(0 if good else 1)
