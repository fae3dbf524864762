#!/usr/bin/env python3
"""Runs univariate.q on the NIST StRD univariate data sets and compares what
it prints with univariate.out.  Besides the certified values the script gets
the exact mean, variance and standard deviation of the data as they are
stored (the doubles nearest the decimal data), computed here in rational
arithmetic: no algorithm in double precision can do better than these.

Usage: run_univariate.py kelb home data-dir
"""
import decimal
import os
import subprocess
import sys
import tempfile
from fractions import Fraction

SETS = ["PiDigits", "Lottery", "Lew", "Mavro", "Michelso",
        "NumAcc1", "NumAcc2", "NumAcc3", "NumAcc4"]


def exact_statistics(path):
    with open(path) as f:
        lines = f.read().splitlines()
    values = [Fraction(float(line)) for line in lines[60:] if line.strip()]
    n = len(values)
    mean = sum(values) / n
    var = sum((v - mean) ** 2 for v in values) / (n - 1)
    with decimal.localcontext() as ctx:
        ctx.prec = 40
        sd = (decimal.Decimal(var.numerator) / decimal.Decimal(var.denominator)).sqrt()
    return float(mean), float(var), float(sd)


def main():
    kelb, home, data = (os.path.abspath(a) for a in sys.argv[1:4])
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as work:
        exact = os.path.join(work, "exact.txt")
        with open(exact, "w") as f:
            for name in SETS:
                for value in exact_statistics(os.path.join(data, name + ".dat")):
                    f.write(repr(value) + "\n")
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=work,
                   NIST_UNIV=data, NIST_EXACT=exact)
        run = subprocess.run([kelb, "/BATCH", os.path.join(here, "univariate.q")],
                             cwd=work, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    with open(os.path.join(here, "univariate.out")) as f:
        expected = f.read()
    if run.stdout != expected or run.returncode != 0:
        sys.stdout.write("expected:\n" + expected + "actual (exit status %d):\n" % run.returncode
                         + run.stdout)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
