#!/usr/bin/python3
"""Times pnorm, qnorm, pgamma and rnorm on 10^6 values in the engine and
the same operations in scipy.special / numpy on the same values, in the same
run, and prints the ratios (engine time / scipy time).

  bench/distributions.py build/host/kelb build/home
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy import special

kelb, home = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
n = 1000000
reps = 5

script = """
x <- (1:%d - 0.5) / %d * 16 - 8
p <- (1:%d - 0.5) / %d
g <- (1:%d - 0.5) / %d * 20
best <- function(f) { t <- 1e9; for(i in 1:%d) t <- min(t, unix.time(f())[3]); t }
cat("pnorm", best(function() pnorm(x)), "\\n")
cat("qnorm", best(function() qnorm(p)), "\\n")
cat("pgamma", best(function() pgamma(g, 2.5)), "\\n")
cat("rnorm", best(function() rnorm(%d)), "\\n")
""" % (n, n, n, n, n, n, reps, n)

with tempfile.TemporaryDirectory() as work:
    path = os.path.join(work, 'bench.S')
    with open(path, 'w') as f:
        f.write(script)
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1', S_PROJ=work)
    out = subprocess.run([kelb, '/BATCH', path], env=env, capture_output=True, text=True,
                         cwd=work).stdout
engine = {}
for line in out.splitlines():
    parts = line.split()
    if len(parts) == 2:
        engine[parts[0]] = float(parts[1])

x = (np.arange(1, n + 1) - 0.5) / n * 16 - 8
p = (np.arange(1, n + 1) - 0.5) / n
g = (np.arange(1, n + 1) - 0.5) / n * 20
rng = np.random.default_rng(1)


def best(fn):
    t = 1e9
    for _ in range(reps):
        start = time.perf_counter()
        fn()
        t = min(t, time.perf_counter() - start)
    return t


reference = {
    'pnorm': best(lambda: special.ndtr(x)),
    'qnorm': best(lambda: special.ndtri(p)),
    'pgamma': best(lambda: special.gammainc(2.5, g)),
    'rnorm': best(lambda: rng.standard_normal(n)),
}
print('%-8s %10s %10s %8s' % ('', 'engine s', 'scipy s', 'ratio'))
for name, ref in reference.items():
    e = engine.get(name, float('nan'))
    print('%-8s %10.4f %10.4f %8.2f' % (name, e, ref, e / ref))
