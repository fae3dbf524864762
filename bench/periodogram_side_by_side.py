#!/usr/bin/env python3
"""spec.pgram(x, taper = 0, detrend = F, fast = T) of 2^20 values beside
scipy.signal.periodogram (two-sided density, boxcar window, no detrending)
and beside numpy.fft alone on the same values, in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/periodogram_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Each side makes the series by one formula and computes the spectrum five
times (the figures are per spectrum).  Both sides print the mean of the spectrum in decibels over the positive
frequencies; they must agree to 1e-5 dB (the engine's transform keeps its
single-precision rotation constant).  Times are processor seconds of the
whole process less its set-up alone; peak memory from /usr/bin/time.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

N = 1 << 20
REPEAT = 5


def main():
    # The same series on both sides, made by the same formula.
    s_setup = (f"t <- as.double(0:{N - 1})\n"
               "x <- sin(0.013 * t) + 0.5 * cos(1.7 * t^1.1) + sin(t * t * 1e-7)\n")
    s_work = s_setup + (f"for(i in 1:{REPEAT}) s <- spec.pgram(x, taper = 0, detrend = F, fast = T, plot = F)\n"
                        "cat(s$n.used, format(mean(s$spec[-1]), digits = 12), '\\n')\n")
    p_setup = (f"import numpy as np, scipy.signal\nt = np.arange({N}, dtype=float)\n"
               "x = np.sin(0.013 * t) + 0.5 * np.cos(1.7 * t ** 1.1) + np.sin(t * t * 1e-7)\n")
    peers = [
        ("scipy periodogram", p_setup + (
            f"for i in range({REPEAT}):\n"
            "    f, p = scipy.signal.periodogram(x, window='boxcar', detrend=False, return_onesided=False)\n"
            f"print({N}, repr(float(np.mean(10 * np.log10(p[1:{N // 2 + 1}])))))\n")),
        ("numpy.fft", p_setup + (
            f"for i in range({REPEAT}):\n"
            "    p = np.abs(np.fft.fft(x)) ** 2 / len(x)\n"
            f"print({N}, repr(float(np.mean(10 * np.log10(p[1:{N // 2 + 1}])))))\n")),
    ]
    ok = True
    for name, p_work in peers:
        te, tp, out_e, out_p, mem_e, mem_p = measure("spec.pgram beside " + name, s_setup, s_work, p_setup, p_work)
        ve, vp = float(out_e.split()[-1]), float(out_p.split()[-1])
        good = out_e.split()[0] == out_p.split()[0] and abs(ve - vp) < 1e-5
        ok = ok and good
        print("%-34s %8.3f s %8.3f s %6.2fx  mean dB %.8f / %.8f  peak %6.1f / %6.1f MB  %s" % (
            "spec.pgram 2^20 / " + name, te / REPEAT, tp / REPEAT, te / tp if tp > 0 else float("nan"), ve, vp, mem_e / 1024,
            mem_p / 1024, "ok" if good else "MISMATCH"))
    return ok


if __name__ == "__main__":
    sys.exit(0 if main() else 1)
