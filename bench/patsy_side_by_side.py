#!/usr/bin/env python3
"""model.matrix(~ f1 * x + f2) on 10^6 rows (two 10-level factors) beside
patsy's dmatrix("C(f1, Helmert) * x + C(f2, Helmert)"), in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/patsy_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Each side runs as whole processes, the work and a baseline that only
builds the data, in alternating rounds; a row's figure is the median of
processor time (user + system) of work less baseline.  Both sides code the
same data (levels from the digits of 1:n * 7919); the column counts must be
equal and the sums of the matrices must agree to 1e-9 relative, or the
script fails.  Peak resident memory of each work process comes from
/usr/bin/time.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

N = 1000000

# Inside a function, so that the task commits no large object to the
# project's database.
S_DATA = (f"n <- {N}\ni <- as.double(1:n)\n"
          "d <- data.frame(f1 = factor((i * 7919) %% 10), f2 = factor((i * 104729) %% 10 ),\n"
          "\tx = sin(i / 10))\n")
S_SETUP = "(function() {\n" + S_DATA + "invisible()\n})()\n"
S_WORK = ("(function() {\n" + S_DATA + 'm <- model.matrix(~ f1 * x + f2, d)\n'
          'cat(ncol(m), format(sum(unclass(m)), digits = 15), "\\n")\n})()\n')
P_SETUP = (f"import numpy as np\nimport pandas as pd\nimport patsy\nn = {N}\ni = np.arange(1, n + 1)\n"
           "d = pd.DataFrame({'f1': pd.Categorical((i * 7919) % 10),\n"
           "                  'f2': pd.Categorical((i * 104729) % 10), 'x': np.sin(i / 10)})\n")
P_WORK = P_SETUP + ("m = patsy.dmatrix('C(f1, Helmert) * x + C(f2, Helmert)', d, return_type='matrix')\n"
                    "print(m.shape[1], repr(float(np.asarray(m).sum())))\n")


def main():
    e, p, out_e, out_p, mem_e, mem_p = measure(__doc__.split("\n")[0], S_SETUP, S_WORK, P_SETUP, P_WORK)
    (cols_e, got), (cols_p, want) = out_e.split()[:2], out_p.split()[:2]
    got, want = float(got), float(want)
    ok = cols_e == cols_p and abs(got - want) <= 1e-9 * max(1.0, abs(want))
    print("work                                     engine s  peer s  ratio  eng MB  peer MB  result")
    print(f"model.matrix(~ f1 * x + f2), 10^6 rows  {e:8.2f} {p:7.2f} {e / p:5.2f}x {mem_e / 1024:7.1f} "
          f"{mem_p / 1024:8.1f}  {cols_e} columns, sum {got:.12g} vs {cols_p}, {want:.12g}")
    if not ok:
        print("patsy_side_by_side: the matrices differ", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
