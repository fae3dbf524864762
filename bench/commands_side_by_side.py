#!/usr/bin/env python3
"""Side-by-side timings of plot(x, y) and lines(x, y) into PostScript and
PDF files, next to matplotlib drawing the same points into the same kind
of file.

Run by hand (never by ctest):

    /usr/bin/python3 bench/commands_side_by_side.py             # build/host/kelb, 3 rounds
    /usr/bin/python3 bench/commands_side_by_side.py --rounds 5 --only ps

Each row is one picture written as users write it: in S, open the device,
plot (points) or plot(type = "n") then lines, close; in Python, a figure,
scatter or plot, savefig.  The figures are median processor seconds of
the work less the baseline (start-up and making the data alone), and the
peak resident memory of the work processes from GNU time.  After the
rounds each row checks that the engine's file holds one drawn point per
data point (the marks, or the polyline's moves and line-tos) and that
both files render with ghostscript (PostScript) or pass qpdf (PDF).
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from commands_bench import WORK, options, readable, remove_work, time_rows, write_work  # noqa: E402


def s_setup(n):
    return f"n <- {n}\nk <- 1:n\nx <- (k %% 997) / 997\ny <- (k %% 991) / 991\n"


def p_setup(n):
    return ("import matplotlib\nmatplotlib.use('Agg')\nimport matplotlib.pyplot as plt\nimport numpy as np\n"
            f"n = {n}\nk = np.arange(1, n + 1)\nx = (k % 997) / 997\ny = (k % 991) / 991\n")


S_OPEN = {"ps": "postscript(path)\n", "pdf": "pdf.graph(path)\n"}
S_WORK = {"plot": "plot(x, y)\n", "lines": "plot(x, y, type = \"n\", axes = F)\nlines(x, y)\n"}
P_WORK = {"plot": "fig, ax = plt.subplots()\nax.scatter(x, y, marker='o', facecolors='none', edgecolors='k')\n",
          "lines": "fig, ax = plt.subplots()\nax.plot(x, y, 'k-')\n"}


def drawn_points(path, kind, fmt):
    """Points drawn in the engine's file: marks for plot, path vertices for lines."""
    with open(path, encoding="latin-1") as fh:
        text = fh.read()
    if fmt == "ps":
        ops = re.findall(r"^-?\d+ -?\d+ ([MLP])$", text, re.M)
        return ops.count("P") if kind == "plot" else ops.count("M") + ops.count("L")
    if kind == "plot":
        return len(re.findall(r"\(O\) Tj", text))
    # A long polyline is stroked in pieces, each moving to the last point
    # of the one before: the points are the line-tos and the first move.
    return len(re.findall(r"^ ?-?\d+\.\d{4} -?\d+\.\d{4} l$", text, re.M)) + 1


def main():
    a, kelb, env = options(__doc__.split("\n")[0])
    print("work                         engine s  peer s  ratio  eng MB  peer MB  result")
    failed = []
    for fmt in ("ps", "pdf"):
        for kind in ("plot", "lines"):
            for n in (100000, 1000000):
                key = f"{fmt}-{kind}-{n}"
                if not key.startswith(a.only):
                    continue
                s_path = os.path.join(WORK, f"kelb-commands-{key}-{os.getpid()}.{fmt}")
                p_path = os.path.join(WORK, f"kelb-commands-{key}-{os.getpid()}.peer.{fmt}")
                files = {
                    "base.S": s_setup(n),
                    "work.S": s_setup(n) + f"path <- \"{s_path}\"\n" + S_OPEN[fmt] + S_WORK[kind] + "dev.off()\n",
                    "base.py": p_setup(n),
                    "work.py": p_setup(n) + P_WORK[kind] + f"fig.savefig({p_path!r})\n",
                }
                work, f = write_work(files)
                es, ps, me, mp, _ = time_rows(kelb, env, f, a.rounds)
                got = drawn_points(s_path, kind, fmt)
                ok = got == n
                ok = ok and readable(s_path, fmt) and readable(p_path, fmt)
                result = "same points, both read" if ok else f"MISMATCH ({got} drawn of {n})"
                if not ok:
                    failed.append(key)
                label = f"{fmt.upper()} {kind}(x, y) {n:.0e}"
                print(f"{label:<28} {es:8.3f} {ps:7.3f} {es / ps:6.2f} {me / 1024:7.1f} {mp / 1024:8.1f}  {result}")
                remove_work(work, f, (s_path, p_path))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
