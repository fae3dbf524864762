#!/usr/bin/env python3
"""The 21 NIST StRD nonlinear-regression problems from both starts through
the engine's nls() (Gauss-Newton, difference Jacobian) in one session,
next to scipy.optimize.least_squares (method "lm") on the same problems
and starts in the same run: total time and function evaluations of each,
and their ratios.  Run by hand:

    python3 bench/nist_nls.py [--kelb build/host/kelb] [--home build/home]
"""
import argparse
import math
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.optimize import least_squares

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "S", "numerical", "optimisation", "nist"))
import make_nist  # noqa: E402


def s_program(problems):
    lines = ['nist.n <- 0',
             'nist.tick <- function(v) { assign("nist.n", nist.n + 1, frame = 1); v }',
             'nist.control <- nls.control(maxiter = 1000, tolerance = 1e-6, minscale = 1e-10)']
    for name, (_, response, model, predictors), rows, params in problems:
        columns = [response.replace("log(y)", "y")] + predictors
        data = ", ".join(f"{c} = c({', '.join(r[i] for r in rows)})" for i, c in enumerate(columns))
        lines.append(f"{name} <- list({data})")
        for start in (1, 2):
            st = ", ".join(f"{p[0]} = {p[start]}" for p in params)
            lines.append(f"try(nls({response} ~ nist.tick({model}), data = {name}, "
                         f"start = list({st}), control = nist.control), silent = T)")
    lines.append('cat("evaluations", nist.n, "\\n")')
    # One task, so that the count in frame 1 lasts for all the fits.
    return "{\n" + "\n".join(lines) + "\n}\n"


def run_scipy(problems):
    """Total function evaluations of least_squares(method="lm") over every
    problem and start (a start that fails still counts its evaluations)."""
    nfev = 0
    base = {"exp": np.exp, "cos": np.cos, "sin": np.sin, "log": np.log, "pi": math.pi}
    for name, (_, response, model, predictors), rows, params in problems:
        data = np.array([[float(v) for v in r] for r in rows])
        y = np.log(data[:, 0]) if response == "log(y)" else data[:, 0]
        code = compile(model.replace("^", "**"), name, "eval")
        names = [p[0] for p in params]
        ns = dict(base)
        for i, c in enumerate(predictors):
            ns[c] = data[:, i + 1]

        def resid(b, code=code, ns=ns, y=y, names=names):
            ns.update(zip(names, b))
            return y - eval(code, ns)

        for start in (1, 2):
            b0 = np.array([float(p[start]) for p in params])
            with np.errstate(all="ignore"):
                r = least_squares(resid, b0, method="lm")
            nfev += r.nfev
    return nfev


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kelb", default=os.path.join(HERE, "..", "build", "host", "kelb"))
    ap.add_argument("--home", default=os.path.join(HERE, "..", "build", "home"))
    args = ap.parse_args()
    problems = []
    for name, spec in make_nist.MODELS.items():
        rows, params, _ = make_nist.read(name)
        problems.append((name, spec, rows, params))
    program = s_program(problems)
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, S_HOME=os.path.abspath(args.home), S_SILENT_STARTUP="1",
                   S_PROJ=work)
        base = subprocess.run([args.kelb], input="1\n", text=True, env=env, cwd=work,
                              capture_output=True)
        t0 = time.perf_counter()
        subprocess.run([args.kelb], input="1\n", text=True, env=env, cwd=work, capture_output=True)
        startup = time.perf_counter() - t0
        t0 = time.perf_counter()
        out = subprocess.run([args.kelb], input=program, text=True, env=env, cwd=work,
                             capture_output=True).stdout
        engine = time.perf_counter() - t0 - startup
    engine_nfev = int(next(l.split()[1] for l in out.splitlines() if l.startswith("evaluations")))
    t0 = time.perf_counter()
    scipy_nfev = run_scipy(problems)
    scipy_time = time.perf_counter() - t0
    print(f"engine nls:          {engine:8.3f} s  {engine_nfev:7d} model evaluations")
    print(f"scipy least_squares: {scipy_time:8.3f} s  {scipy_nfev:7d} function evaluations")
    print(f"ratio engine/scipy:  time {engine / scipy_time:6.2f}  evaluations "
          f"{engine_nfev / scipy_nfev:6.2f}")
    del base


if __name__ == "__main__":
    main()
