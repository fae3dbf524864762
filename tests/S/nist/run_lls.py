#!/usr/bin/env python3
"""Runs lls.q on the NIST StRD linear-regression data sets and compares the
estimates, their standard deviations, the residual standard deviation and
R-squared with the certified values, as the number of correct digits (the
log relative error, at most 15).  Every set must reach MIN_DIGITS in every
value, except those listed in REPORT_ONLY (near the limit of double
precision for a plain QR), whose digits are printed only.

Usage: run_lls.py kelb home data-dir
"""
import math
import os
import re
import subprocess
import sys
import tempfile

MIN_DIGITS = 9
REPORT_ONLY = {"Filip", "Wampler4", "Wampler5"}


def certified(path):
    est, sd, rsd, rsq = [], [], None, None
    with open(path) as f:
        lines = f.read().splitlines()
    for line in lines[:60]:
        m = re.match(r"\s*B\d+\s+(\S+)\s+(\S+)", line)
        if m:
            est.append(float(m.group(1)))
            sd.append(float(m.group(2)))
        elif "Residual" in line and "Standard Deviation" not in line:
            continue
        elif re.match(r"\s*Standard Deviation\s+\S+", line):
            rsd = float(line.split()[-1])
        elif re.match(r"\s*R-Squared\s+\S+", line):
            rsq = float(line.split()[-1])
    return est, sd, rsd, rsq


def digits(got, want):
    if got == want:
        return 15.0
    if want == 0:
        return min(15.0, -math.log10(abs(got)))
    return min(15.0, -math.log10(abs(got - want) / abs(want)))


def main():
    kelb, home, data = (os.path.abspath(a) for a in sys.argv[1:4])
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=work, NIST_LLS=data)
        run = subprocess.run([kelb, "/BATCH", os.path.join(here, "lls.q")], cwd=work, env=env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
    failed = run.returncode != 0
    seen = set()
    print("set: fewest correct digits of estimates, standard deviations, residual sd, "
          "R-squared (lsfit); estimates (qr)")
    results = {}
    for line in run.stdout.splitlines():
        fields = line.split()
        if len(fields) < 3 or fields[1] not in ("lsfit", "qr"):
            continue
        name, road, values = fields[0], fields[1], [float(v) for v in fields[2:]]
        est, sd, rsd, rsq = certified(os.path.join(data, name + ".dat"))
        p = len(est)
        if road == "lsfit":
            if len(values) != 2 * p + 2:
                print(f"{name}: {len(values)} values from lsfit, expected {2 * p + 2}")
                failed = True
                continue
            got = [min(digits(g, w) for g, w in zip(values[:p], est)),
                   min(digits(g, w) for g, w in zip(values[p:2 * p], sd)),
                   digits(values[2 * p], rsd), digits(values[2 * p + 1], rsq)]
        else:
            got = [min(digits(g, w) for g, w in zip(values, est))]
        results.setdefault(name, []).extend(got)
        seen.add((name, road))
    for name, got in results.items():
        mark = ""
        if name not in REPORT_ONLY and min(got) < MIN_DIGITS:
            mark = "  (below %d)" % MIN_DIGITS
            failed = True
        print(name + ": " + " ".join("%.1f" % g for g in got) + mark)
    if len(seen) != 18:
        print("missing results; output was:\n" + run.stdout)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
