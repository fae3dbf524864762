#!/usr/bin/env python3
"""Fits the NIST StRD nonlinear-regression problems with nls() from both
certified starts and compares the estimates and the residual sum of squares
with the certified values, as the number of correct digits (the log
relative error, at most 15).  Every lower- and average-difficulty problem
must reach PARAM_DIGITS in every estimate and RSS_DIGITS in the residual
sum of squares from both starts; the higher-difficulty ones are printed,
and checked only where they are listed in HIGHER_REACHED.  The table
gives for each run the fewest digits of the estimates, the digits of the
RSS, the iterations (steps computed, from the tracer) and the status.  The
models and their derivatives are those of tests/S/numerical/optimisation/nist/make_nist.py.

Usage: run_nls.py kelb home data-dir [variant ...]
  variants: gradient (the default: the model's own derivatives) and
  differences (the difference Jacobian), for the tables; NIST_NLS_CONTROL
  replaces the nls.control() call.
"""
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "numerical", "optimisation", "nist"))
import make_nist  # noqa: E402  (the models, derivatives and .dat reader)

PARAM_DIGITS = 6
RSS_DIGITS = 7
# Higher-difficulty runs that reach the digits and are held to them.
HIGHER_REACHED = {("MGH09", 2), ("Thurber", 1), ("Thurber", 2), ("BoxBOD", 1), ("BoxBOD", 2),
                  ("Rat43", 2), ("MGH10", 2), ("Bennett5", 1), ("Bennett5", 2)}
# Runs that Gauss-Newton cannot start: at MGH17's first start the columns
# for b4 and b5 all but vanish beyond x = 0 (the smallest singular value of
# the Jacobian is 1e-15 of the largest), so nls() stops at once with a
# singular gradient.
NOT_REACHED = {("MGH17", 1)}
# Lanczos1's residuals (some 1e-13) are at the rounding level of its fitted
# values (near 1): no sum of squares computed in doubles holds more digits
# than this (lanczos1_rss.py finds 2.9 at the exact optimum).
RSS_FLOOR = {"Lanczos1": 2}

# The relative offset falls to 1e-8 on all of them; near it a step lowers
# the sum of squares by less than its rounding, so the halving must be
# allowed to go on until the step no longer moves the parameters.
CONTROL = os.environ.get("NIST_NLS_CONTROL",
                         "nls.control(maxiter = 1000, tolerance = 1e-8, minscale = 1e-10)")
MESSAGES = ["step factor reduced below minimum", "maximum number of iterations exceeded",
            "singular gradient matrix"]


def digits(got, want):
    if got == want:
        return 15.0
    return min(15.0, -math.log10(abs(got - want) / abs(want)))


def script(names, variants):
    lines = [f"nist.control <- {CONTROL}",
             "nist.trace <- function(inner.outer, iteration, ...) "
             "{ if(inner.outer == 1) cat(\"step\", iteration, \"\\n\"); 0 }"]
    for name in names:
        level, response, model, predictors = make_nist.MODELS[name]
        rows, params, rss = make_nist.read(name)
        columns = [response.replace("log(y)", "y")] + predictors
        data = ", ".join(f"{c} = {make_nist.s_vector([r[i] for r in rows])}"
                         for i, c in enumerate(columns))
        lines.append(f"{name} <- list({data})")
        for variant in variants:
            rhs = make_nist.with_gradient(name, model) if variant == "gradient" else model
            for start in (1, 2):
                st = ", ".join(f"{p[0]} = {p[start]}" for p in params)
                lines.append(
                    f'{{cat("run {name} {start} {variant}\\n"); '
                    f'f <- try(nls({response} ~ {rhs}, data = {name}, start = list({st}), '
                    f'trace = nist.trace, control = nist.control), silent = T); '
                    f'if(inherits(f, "Error")) cat("failed", f$message, "\\n") '
                    f'else cat("fit", format(c(coef(f), f$RSS), digits = 17), "\\n")}}')
    return "\n".join(lines) + "\n"


def main():
    kelb, home, data = (os.path.abspath(a) for a in sys.argv[1:4])
    variants = sys.argv[4:] or ["gradient"]
    make_nist.NIST = data
    names = [n for n in make_nist.MODELS if os.path.exists(os.path.join(data, n + ".dat"))]
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "nls.q")
        with open(path, "w") as f:
            f.write(script(names, variants))
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=work)
        run = subprocess.run([kelb, "/BATCH", path], cwd=work, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    failed = run.returncode != 0
    print("problem start variant: fewest digits of the estimates, digits of the RSS, "
          "iterations, status")
    seen, label, steps = 0, None, 0
    for line in run.stdout.splitlines():
        fields = line.split()
        if not fields:
            continue
        if fields[0] == "run":
            label, steps = fields[1:4], 0
            continue
        if fields[0] == "step":
            steps = int(fields[1])
            continue
        if fields[0] not in ("fit", "failed") or label is None:
            continue
        name, start, variant = label
        seen += 1
        level = make_nist.MODELS[name][0]
        _, params, rss = make_nist.read(name)
        if fields[0] == "failed":
            message = " ".join(fields[1:])
            status = next((k + 1 for k, m in enumerate(MESSAGES) if message.endswith(m)), message)
            shown, ok = f"- - {steps} {status}", False
        else:
            values = [float(v) for v in fields[1:]]
            pd = min(digits(g, float(p[3])) for g, p in zip(values[:-1], params))
            rd = digits(values[-1], float(rss))
            shown = f"{pd:.1f} {rd:.1f} {steps} 0"
            ok = pd >= PARAM_DIGITS and rd >= min(RSS_DIGITS, RSS_FLOOR.get(name, RSS_DIGITS))
        mark = ""
        held = ((name, int(start)) not in NOT_REACHED and
                (level != "higher" or (name, int(start)) in HIGHER_REACHED))
        if variant == "gradient" and held and not ok:
            mark = f"  (below {PARAM_DIGITS} / {RSS_DIGITS})"
            failed = True
        print(f"{name} {start} {variant} ({level}): {shown}{mark}")
        label = None
    if seen != 2 * len(names) * len(variants):
        print("missing results; output was:\n" + run.stdout)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
