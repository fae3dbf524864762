#!/usr/bin/env python3
"""Side-by-side timings of image() of a 500 x 500 matrix and contour() of
a 300 x 300 grid at 20 levels into PostScript and PDF files, next to
matplotlib's pcolormesh and contour on the same data into the same kind of
file, in the same run.

Run by hand (never by ctest):

    /usr/bin/python3 bench/commands_plots_side_by_side.py            # build/host/kelb, 3 rounds
    /usr/bin/python3 bench/commands_plots_side_by_side.py --rounds 5 --only pdf

Each row is one picture written as users write it: in S, open the device,
image(z) or contour(x, y, z, v = levels, labex = 0), close; in Python, a
figure, pcolormesh or contour, savefig.  The figures are median processor
seconds of the work less the baseline (start-up and making the data
alone), and the peak resident memory of the work processes from GNU time.
After the rounds each row checks its result against the peer's: the
engine's image holds as many cells as the peer's mesh (500 x 500), and the
engine's contour lines hold as many vertices as matplotlib's contour
segments (within 2%; both put one vertex on each crossed grid edge); both
files render with ghostscript (PostScript) or pass qpdf (PDF).
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from commands_bench import WORK, options, readable, remove_work, time_rows, write_work  # noqa: E402

S_DATA = {
    "image": "n <- 500\ng <- seq(-1, 1, length = n)\nz <- outer(g, g, function(a, b) sin(3 * a) * cos(4 * b) + a * b)\n",
    "contour": "n <- 300\ng <- seq(-1, 1, length = n)\nz <- outer(g, g, function(a, b) sin(3 * a) * cos(4 * b) + a * b)\n"
               "levels <- seq(-1.9, 1.9, length = 20)\n",
}
P_HEAD = "import matplotlib\nmatplotlib.use('Agg')\nimport matplotlib.pyplot as plt\nimport numpy as np\n"
P_DATA = {
    "image": "n = 500\ng = np.linspace(-1, 1, n)\nA, B = np.meshgrid(g, g, indexing='ij')\n"
             "z = np.sin(3 * A) * np.cos(4 * B) + A * B\n",
    "contour": "n = 300\ng = np.linspace(-1, 1, n)\nA, B = np.meshgrid(g, g, indexing='ij')\n"
               "z = np.sin(3 * A) * np.cos(4 * B) + A * B\nlevels = np.linspace(-1.9, 1.9, 20)\n",
}
S_OPEN = {"ps": "postscript(path)\n", "pdf": "pdf.graph(path)\n"}
S_WORK = {"image": "image(z)\n", "contour": "contour(g, g, z, v = levels, labex = 0)\n"}
# The peer draws z[i, j] at x = row i, y = column j, as image and contour do.
P_WORK = {"image": "fig, ax = plt.subplots()\nm = ax.pcolormesh(np.arange(n + 1), np.arange(n + 1), z.T)\n"
                   "cells = m.get_array().size\n",
          "contour": "fig, ax = plt.subplots()\ncs = ax.contour(g, g, z.T, levels=levels, colors='k')\n"
                     "vertices = sum(len(s) for level in cs.allsegs for s in level)\n"}
P_REPORT = {"image": "print('cells', cells)\n", "contour": "print('vertices', vertices)\n"}


def engine_count(path, kind, fmt):
    """Cells of the engine's image, or the vertices of its contour lines."""
    with open(path, encoding="latin-1") as fh:
        text = fh.read()
    if kind == "image":
        if fmt == "ps":
            m = re.search(r"^(\d+) (\d+) \d+ \[", text, re.M)
        else:
            m = re.search(r"/Width (\d+)\s*/Height (\d+)", text)
        return int(m.group(1)) * int(m.group(2)) if m else 0
    if fmt == "ps":
        ops = re.findall(r"^-?\d+ -?\d+ ([ML])$", text, re.M)
        return len(ops)
    return len(re.findall(r"^ ?-?\d+\.\d{4} -?\d+\.\d{4} [ml]$", text, re.M))


def main():
    a, kelb, env = options(__doc__.split("\n")[0])
    print("work                           engine s  peer s  ratio  eng MB  peer MB  result")
    failed = []
    for fmt in ("ps", "pdf"):
        for kind in ("image", "contour"):
            key = f"{fmt}-{kind}"
            if not key.startswith(a.only):
                continue
            s_path = os.path.join(WORK, f"kelb-commands-plots-{key}-{os.getpid()}.{fmt}")
            p_path = os.path.join(WORK, f"kelb-commands-plots-{key}-{os.getpid()}.peer.{fmt}")
            files = {
                "base.S": S_DATA[kind],
                "work.S": S_DATA[kind] + f"path <- \"{s_path}\"\n" + S_OPEN[fmt] + S_WORK[kind] + "dev.off()\n",
                "base.py": P_HEAD + P_DATA[kind],
                "work.py": P_HEAD + P_DATA[kind] + P_WORK[kind] + f"fig.savefig({p_path!r})\n" + P_REPORT[kind],
            }
            work, f = write_work(files)
            es, ps, me, mp, said = time_rows(kelb, env, f, a.rounds)
            want = int(said.split()[-1])
            got = engine_count(s_path, kind, fmt)
            ok = abs(got - want) <= (0 if kind == "image" else 0.02 * want)
            ok = ok and readable(s_path, fmt) and readable(p_path, fmt)
            what = "cells" if kind == "image" else "vertices"
            result = f"same {what} ({got} / {want}), both read" if ok else f"MISMATCH ({got} / {want} {what})"
            if not ok:
                failed.append(key)
            label = f"{fmt.upper()} {kind}"
            print(f"{label:<30} {es:8.3f} {ps:7.3f} {es / ps:6.2f} {me / 1024:7.1f} {mp / 1024:8.1f}  {result}")
            remove_work(work, f, (s_path, p_path))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
