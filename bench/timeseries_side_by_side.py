#!/usr/bin/env python3
"""The ARIMA likelihood and the general state-space filter beside
statsmodels, in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/timeseries_side_by_side.py [--kelb build/host/kelb]

1. The criterion of an ARIMA(2,1,1) on 10^5 values, evaluated 20 times at
   the coefficients the arima.mle objective sees (band likelihood), beside
   20 calls of SARIMAX(order=(2,1,1)).loglike.  The two criteria differ by
   model (conditional versus exact initialisation); what must agree is the
   engine's value and the peer's SARIMAX MA(1) likelihood of the AR-filtered
   differenced series (1e-8 relative).
2. S_gen_kal (through ssm.filter) on 10^6 observations of a local-level
   model beside statsmodels KalmanFilter.filter; the sums of the log
   innovation variances must agree (1e-10 relative).
Times are in-process (proc.time in the engine, time.process_time in the
peer) around the work only, per evaluation; peak memory from /usr/bin/time.
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PEER = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

S_WORK = r"""
e <- sin(1:100000 * 1.7)
x <- arima.sim(list(order = c(2, 1, 1), ar = c(0.5, -0.3), ma = 0.4), innov = e, start.innov = double(10))
comps <- .arima.components(list(order = c(2, 1, 1), ar = c(0.5, -0.3), ma = 0.4))
a <- .arima.args(comps)
s <- .arima.series(x)
t0 <- proc.time()[1]
for(i in 1:20) z <- .arima.lik(s, NULL, a, a$coef, 0, 3)
t1 <- proc.time()[1]
cat("arima", format(z$m2loglik, digits = 15), (t1 - t0)/20, "\n")
y <- cumsum(sin(1:1000000 * 0.37)) * 0.01 + cos(1:1000000 * 1.3)
t0 <- proc.time()[1]
k <- ssm.filter(y, 1, 0.01, 1, 1, state = 0, P = 1)
t1 <- proc.time()[1]
cat("kalman", format(k$logdet, digits = 15), t1 - t0, "\n")
"""

P_WORK = r"""
import time
import numpy as np
import scipy.signal
from statsmodels.tsa.statespace.sarimax import SARIMAX
from statsmodels.tsa.statespace.kalman_filter import KalmanFilter
n = 100000
e = np.sin(np.arange(1, n + 1) * 1.7)
ar = np.convolve([1, -0.5, 0.3], [1, -1])
x = scipy.signal.lfilter([1, -0.4], ar, np.concatenate([np.zeros(10), e]))[10:]
mod = SARIMAX(x, order=(2, 1, 1), trend='n')
params = np.array([0.5, -0.3, -0.4, 1.0])
t0 = time.process_time()
for i in range(20):
    llf = mod.loglike(params)
t1 = time.process_time()
w = scipy.signal.lfilter(ar, [1.0], x)[3:]
ref = SARIMAX(w, order=(0, 0, 1), trend='n', concentrate_scale=True).loglike(np.array([-0.4]))
crit = -2 * ref - len(w) * (1 + np.log(2 * np.pi))
print('arima', repr(crit), (t1 - t0) / 20)
m = 1000000
i = np.arange(1, m + 1)
y = np.cumsum(np.sin(i * 0.37)) * 0.01 + np.cos(i * 1.3)
kf = KalmanFilter(k_endog=1, k_states=1, k_posdef=1)
kf.bind(y)
kf['design'] = np.array([[1.0]]); kf['obs_cov'] = np.array([[1.0]])
kf['transition'] = np.array([[1.0]]); kf['selection'] = np.array([[1.0]])
kf['state_cov'] = np.array([[0.01]])
kf.initialize_known(np.array([0.0]), np.array([[1.01]]))
kf.tolerance = 0  # no steady-state switch: the exact recursion
t0 = time.process_time()
res = kf.filter()
t1 = time.process_time()
print('kalman', repr(float(np.sum(np.log(res.forecasts_error_cov[0, 0])))), t1 - t0)
"""


def run(cmd, env):
    with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
        p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", t.name] + cmd, env=env,
                           capture_output=True, text=True, check=True)
        peak = int(t.read().split()[-1])
    rows = {}
    for line in p.stdout.splitlines():
        f = line.split()
        if len(f) == 3:
            rows[f[0]] = (float(f[1]), float(f[2]))
    return rows, peak


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    a = ap.parse_args()
    env = dict(os.environ, S_HOME=os.path.join(os.path.dirname(os.path.dirname(a.kelb)), "home"),
               S_SILENT_STARTUP="1")
    work = tempfile.mkdtemp()
    sfile, pfile = os.path.join(work, "work.S"), os.path.join(work, "work.py")
    with open(sfile, "w") as f:
        f.write(S_WORK)
    with open(pfile, "w") as f:
        f.write(P_WORK)
    engine, epeak = run([a.kelb, "/BATCH", sfile], dict(env, PWD=work))
    peer, ppeak = run([PEER, pfile], env)
    ok = True
    for name, tol in (("arima", 1e-8), ("kalman", 1e-10)):
        ev, et = engine[name]
        pv, pt = peer[name]
        agree = abs(ev - pv) <= tol * max(1.0, abs(pv))
        ok = ok and agree
        print("%-7s engine %.4f s  peer %.4f s  ratio %.2f  values %s" %
              (name, et, pt, et / pt if pt > 0 else float("inf"), "agree" if agree else
               "DIFFER (%r vs %r)" % (ev, pv)))
    print("peak memory: engine %d kB, peer %d kB" % (epeak, ppeak))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
