#!/usr/bin/env python3
"""Side-by-side timings of boxplot and hist into PostScript, next to
matplotlib's boxplot and hist on the same data into the same kind of file.

Run by hand (never by ctest):

    /usr/bin/python3 bench/commands_charts_side_by_side.py            # build/host/kelb, 3 rounds
    /usr/bin/python3 bench/commands_charts_side_by_side.py --rounds 5 --only hist

Rows: boxplot of 10 groups of 10^5 values, and hist of 10^6 values over
30 given classes, each written as users write it (open the device, draw,
close; in Python a figure, ax.boxplot or ax.hist, savefig).  The data are
the same numbers on both sides, made from integer residues.  Figures are
median processor seconds of the work less the baseline (start-up and
making the data alone) and the peak resident memory of the work
processes from GNU time.  After the rounds each row checks its result
against the peer's: the ten medians of boxplot(plot = F) against
numpy.median, and the hist counts against numpy.histogram over the same
breaks (the engine counts single-precision values, so a value within
single-precision rounding of a break may change class: at most 0.001% of
the values); both PostScript files must render with ghostscript.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from commands_bench import PEER, WORK, options, readable, remove_work, run, time_rows, write_work  # noqa: E402
N = 100000

S_DATA = ("k <- as.double(1:{m})\n"
          "x <- ((k * 7919) %% 10007) / 10007 + ((k * 104729) %% 9973) / 9973 + ((k * 31337) %% 8191) / 8191\n")
P_DATA = ("import matplotlib\nmatplotlib.use('Agg')\nimport matplotlib.pyplot as plt\nimport numpy as np\n"
          "k = np.arange(1, {m} + 1, dtype=float)\n"
          "x = (k * 7919) % 10007 / 10007 + (k * 104729) % 9973 / 9973 + (k * 31337) % 8191 / 8191\n")
# Ten groups with their own centres, and a few far values in each.
S_GROUPS = ("groups <- list()\nfor(i in 1:10) {\n\tv <- x[((i - 1) * %d + 1):(i * %d)] + i\n"
            "\tv[1:5] <- v[1:5] * 4\n\tgroups[[i]] <- v\n}\n" % (N, N))
P_GROUPS = ("groups = []\nfor i in range(10):\n    v = x[i * %d:(i + 1) * %d] + i + 1\n"
            "    v[:5] *= 4\n    groups.append(v)\n" % (N, N))
BREAKS = "seq(-0.00123, 3.00123, length = 31)"
P_BREAKS = "np.linspace(-0.00123, 3.00123, 31)"

ROWS = {
    "boxplot": {
        "label": "boxplot 10 x 1e5",
        "s_setup": S_DATA.format(m=10 * N) + S_GROUPS,
        "s_work": "postscript(path)\nboxplot(groups)\ndev.off()\n",
        "s_check": "b <- boxplot(groups, plot = F)\ncat(format(as.double(b$stats[3, ]), digits = 9), \"\\n\")\n",
        "p_setup": P_DATA.format(m=10 * N) + P_GROUPS,
        "p_work": "fig, ax = plt.subplots()\nax.boxplot(groups)\nfig.savefig(path)\n",
        "p_check": "print(' '.join(repr(float(np.median(g.astype(np.float32)))) for g in groups))\n",
    },
    "hist": {
        "label": "hist 1e6",
        "s_setup": S_DATA.format(m=10 * N),
        "s_work": "postscript(path)\nhist(x, breaks = %s)\ndev.off()\n" % BREAKS,
        "s_check": "cat(hist(x, breaks = %s, plot = F)$counts, \"\\n\")\n" % BREAKS,
        "p_setup": P_DATA.format(m=10 * N),
        "p_work": "fig, ax = plt.subplots()\nax.hist(x, bins=%s)\nfig.savefig(path)\n" % P_BREAKS,
        "p_check": "print(' '.join(str(c) for c in np.histogram(x, bins=%s)[0]))\n" % P_BREAKS,
    },
}


def same(key, engine, peer):
    a = [float(v) for v in engine.split()]
    b = [float(v) for v in peer.split()]
    if len(a) != len(b):
        return False
    if key == "boxplot":
        return all(abs(u - v) <= 1e-6 * abs(v) for u, v in zip(a, b))
    return sum(a) == sum(b) and sum(abs(u - v) for u, v in zip(a, b)) <= 1e-5 * sum(b)


def main():
    a, kelb, env = options(__doc__.split("\n")[0])
    print("work                 engine s  peer s  ratio  eng MB  peer MB  result")
    failed = []
    for key, row in ROWS.items():
        if not key.startswith(a.only):
            continue
        s_path = os.path.join(WORK, f"kelb-charts-{key}-{os.getpid()}.ps")
        p_path = os.path.join(WORK, f"kelb-charts-{key}-{os.getpid()}.peer.ps")
        files = {
            "base.S": row["s_setup"],
            "work.S": row["s_setup"] + f"path <- \"{s_path}\"\n" + row["s_work"],
            "check.S": row["s_setup"] + row["s_check"],
            "base.py": row["p_setup"],
            "work.py": row["p_setup"] + f"path = {p_path!r}\n" + row["p_work"],
            "check.py": row["p_setup"] + row["p_check"],
        }
        work, f = write_work(files)
        es, ps, me, mp, said = time_rows(kelb, env, f, a.rounds)
        ok = same(key, run([kelb, "/BATCH", f["check.S"]], env)[2], run([PEER, f["check.py"]], env)[2])
        ok = ok and readable(s_path, "ps") and readable(p_path, "ps")
        if not ok:
            failed.append(key)
        result = "same result, both read" if ok else "MISMATCH"
        print(f"{row['label']:<20} {es:8.3f} {ps:7.3f} {es / ps:6.2f} {me / 1024:7.1f} {mp / 1024:8.1f}  {result}")
        remove_work(work, f, (s_path, p_path))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
