#!/usr/bin/env python3
"""dist + hclust(method = "average") on 5000 points in 5 dimensions beside
scipy's pdist + linkage(method="average"), in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/cluster_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Each side runs as whole processes, the work and a baseline that only
builds the points, in alternating rounds; a row's figure is the median of
processor time (user + system) of work less baseline.  Both sides cluster
the same points (sin(1:25000 * 1.7) by columns); the sums of the merge
heights must agree to single precision (1e-5 relative), or the script
fails.  Peak resident memory of each work process comes from /usr/bin/time.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PEER = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

S_SETUP = "x <- matrix(sin(1:25000 * 1.7), 5000, 5)\n"
S_WORK = S_SETUP + 'h <- hclust(dist(x), "average")\ncat(format(sum(h$height), digits = 10), "\\n")\n'
P_SETUP = ("import numpy as np\nfrom scipy.spatial.distance import pdist\n"
           "from scipy.cluster.hierarchy import linkage\n"
           "x = np.sin(np.arange(1, 25001) * 1.7).reshape((5000, 5), order='F')\n")
P_WORK = P_SETUP + "z = linkage(pdist(x), 'average')\nprint(repr(z[:, 2].sum()))\n"


def run(cmd, env):
    """Processor seconds, standard output and peak resident kilobytes."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
        p = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", t.name] + cmd, env=env,
                           capture_output=True, text=True, check=True)
        user, system, peak = t.read().split()[-3:]
    return float(user) + float(system), p.stdout, int(peak)


def options(doc):
    """The command line (--kelb, --rounds) and the engine's environment."""
    ap = argparse.ArgumentParser(description=doc.split("\n")[0])
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--rounds", type=int, default=3)
    a = ap.parse_args()
    env = dict(os.environ, S_HOME=os.path.join(os.path.dirname(os.path.dirname(a.kelb)), "home"),
               S_SILENT_STARTUP="1")
    return a, env


def rounds(kelb, files, env, count):
    """Median processor seconds of work less baseline on each side, the
    last outputs and peak kilobytes (engine, then peer)."""
    engine, peer = [], []
    for _ in range(count):
        base, _, _ = run([kelb, "/BATCH", files["setup.S"]], env)
        t, out_e, mem_e = run([kelb, "/BATCH", files["work.S"]], env)
        engine.append(t - base)
        base, _, _ = run([PEER, files["setup.py"]], env)
        t, out_p, mem_p = run([PEER, files["work.py"]], env)
        peer.append(t - base)
    return statistics.median(engine), statistics.median(peer), out_e, out_p, mem_e, mem_p


def main():
    a, env = options(__doc__)
    work = tempfile.mkdtemp()
    files = {}
    for name, text in [("setup.S", S_SETUP), ("work.S", S_WORK), ("setup.py", P_SETUP), ("work.py", P_WORK)]:
        files[name] = os.path.join(work, name)
        with open(files[name], "w") as f:
            f.write(text)
    e, p, out_e, out_p, mem_e, mem_p = rounds(a.kelb, files, env, a.rounds)
    got, want = float(out_e.split()[0]), float(out_p.split()[0])
    ok = abs(got - want) <= 1e-5 * abs(want)
    print(f"work                                   engine s  peer s  ratio  eng MB  peer MB  result")
    print(f"dist + hclust average, 5000 x 5 points  {e:8.2f} {p:7.2f} {e / p:5.1f}x {mem_e / 1024:7.1f} "
          f"{mem_p / 1024:8.1f}  {got:.10g} vs {want:.10g}")
    if not ok:
        print("cluster_side_by_side: the sums of the heights differ", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
