#!/usr/bin/env python3
"""Side-by-side timings of importData and exportData against pandas and
numpy on one CSV file of a million rows.

Run by hand (never by ctest):

    python3 bench/import_side_by_side.py              # build/host/kelb, 3 rounds
    python3 bench/import_side_by_side.py --rows 100000 --rounds 5

The file has five numeric columns and one text column.  Each row of the
table is one piece of work as users write it: importData(file) against
pandas.read_csv(file) and numpy.loadtxt(file) (the five numeric columns;
loadtxt has no mixed columns), and exportData(frame, file) against
DataFrame.to_csv.  Figures are median wall seconds of the work less the
baseline (start-up and set-up alone, timed the same way), and the peak
resident memory of the work process from GNU time.  Every row checks its
result against the peer's: the column sums and the row count of what was
read, or the file written read back by pandas; a mismatch fails the script.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEER = "/usr/bin/python3"


def make_file(path, n):
    import numpy as np
    import pandas as pd
    rng = np.random.default_rng(20261230)
    frame = pd.DataFrame({
        "a": rng.normal(size=n), "b": rng.uniform(-1e6, 1e6, size=n), "c": rng.integers(0, 1000, size=n),
        "d": np.round(rng.normal(size=n), 3), "e": rng.exponential(size=n),
        "tag": np.array(["alpha", "beta", "gamma", "delta", "eps"])[rng.integers(0, 5, size=n)],
    })
    frame.to_csv(path, index=False, float_format="%.17g")


def timed(cmd, env=None, cwd=None):
    """Wall seconds, peak memory (kB) and standard output of one run."""
    full = ["/usr/bin/time", "-f", "MAXRSS %M"] + cmd
    t0 = time.perf_counter()
    run = subprocess.run(full, capture_output=True, text=True, env=env, cwd=cwd)
    elapsed = time.perf_counter() - t0
    if run.returncode != 0:
        sys.exit("failed: %s\n%s%s" % (" ".join(cmd), run.stdout, run.stderr[-3000:]))
    rss = [int(l.split()[1]) for l in run.stderr.splitlines() if l.startswith("MAXRSS")]
    return elapsed, rss[-1] if rss else 0, run.stdout


def s_cmd(kelb, home, script_path, text):
    with open(script_path, "w") as f:
        f.write(text)
    return [kelb, "/BATCH", script_path]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build/host/kelb"))
    ap.add_argument("--home", default=os.path.join(ROOT, "build/home"))
    ap.add_argument("--rows", type=int, default=1000000)
    ap.add_argument("--rounds", type=int, default=3)
    args = ap.parse_args()
    work = tempfile.mkdtemp(dir=os.environ.get("KELB_BENCH_DIR", "/tmp"))
    data = os.path.join(work, "data.csv")
    make_file(data, args.rows)
    env = dict(os.environ, S_HOME=args.home, S_SILENT_STARTUP="1")
    s_check = ('cat(nrow(x), format(sum(x$a)), format(sum(x$b)), format(sum(x$c)), format(sum(x$d)), '
               'format(sum(x$e)), sum(x$tag == "gamma"), "\\n")\n')
    p_check = ('print(len(x), repr(float(x["a"].sum())), repr(float(x["b"].sum())), repr(float(x["c"].sum())), '
               'repr(float(x["d"].sum())), repr(float(x["e"].sum())), int((x["tag"] == "gamma").sum()))\n')
    out_s = os.path.join(work, "engine_out.csv")
    out_p = os.path.join(work, "pandas_out.csv")
    rows = [
        ("read 1e6-row CSV", "importData",
         s_cmd(args.kelb, args.home, os.path.join(work, "base_read.S"), "x <- 1\n"),
         s_cmd(args.kelb, args.home, os.path.join(work, "read.S"), f'x <- importData("{data}")\n' + s_check),
         "pandas.read_csv", [PEER, "-c", "import pandas as pd"],
         [PEER, "-c", f"import pandas as pd\nx = pd.read_csv({data!r})\n" + p_check]),
        ("read 1e6-row CSV (numbers)", "importData",
         s_cmd(args.kelb, args.home, os.path.join(work, "base_read2.S"), "x <- 1\n"),
         s_cmd(args.kelb, args.home, os.path.join(work, "read2.S"), f'x <- importData("{data}")\n' + s_check),
         "numpy.loadtxt", [PEER, "-c", "import numpy as np"],
         [PEER, "-c", f"import numpy as np\nx = np.loadtxt({data!r}, delimiter=',', skiprows=1, usecols=range(5))\n"
                      "print(len(x), *[repr(float(v)) for v in x.sum(axis=0)])\n"]),
        ("write 1e6-row CSV", "exportData",
         s_cmd(args.kelb, args.home, os.path.join(work, "base_write.S"), f'x <- importData("{data}")\n'),
         s_cmd(args.kelb, args.home, os.path.join(work, "write.S"),
               f'x <- importData("{data}")\nexportData(x, "{out_s}", rowNames = F)\n'),
         "DataFrame.to_csv", [PEER, "-c", f"import pandas as pd\nx = pd.read_csv({data!r})\n"],
         [PEER, "-c", f"import pandas as pd\nx = pd.read_csv({data!r})\nx.to_csv({out_p!r}, index=False)\n"]),
    ]
    print("%-28s %-12s %9s %-18s %9s %7s %11s %11s" % ("work", "engine", "seconds", "peer", "seconds", "ratio",
                                                       "engine MB", "peer MB"))
    failed = False
    for label, ename, ebase, ework, pname, pbase, pwork in rows:
        e_times, p_times = [], []
        e_rss = p_rss = 0
        e_out = p_out = ""
        for _ in range(args.rounds):
            tb, _, _ = timed(ebase, env, work)
            tw, rss, e_out = timed(ework, env, work)
            e_times.append(max(tw - tb, 0.0))
            e_rss = max(e_rss, rss)
            tb, _, _ = timed(pbase, None, work)
            tw, rss, p_out = timed(pwork, None, work)
            p_times.append(max(tw - tb, 0.0))
            p_rss = max(p_rss, rss)
        if ename == "importData":
            ok = same_result(e_out, p_out)
        else:
            ok = same_written(out_s, out_p)
        e, p = statistics.median(e_times), statistics.median(p_times)
        print("%-28s %-12s %9.3f %-18s %9.3f %7.2f %11.1f %11.1f%s" % (
            label, ename, e, pname, p, e / p if p > 0 else float("inf"), e_rss / 1024, p_rss / 1024,
            "" if ok else "  RESULTS DIFFER"))
        failed |= not ok
    if failed:
        sys.exit("a result differs from the peer's")


def same_result(engine, peer):
    """Row count and column sums agree (the peer may give fewer columns)."""
    e, p = engine.split(), peer.split()
    if not e or not p or int(e[0]) != int(p[0]):
        print("engine: %s\npeer: %s" % (engine, peer))
        return False
    for a, b in zip(e[1:6], p[1:6]):
        if abs(float(a) - float(b)) > 1e-6 * max(1.0, abs(float(b))):
            print("engine: %s\npeer: %s" % (engine, peer))
            return False
    return len(p) < 7 or e[6] == p[6]


def same_written(engine_file, peer_file):
    import pandas as pd
    a, b = pd.read_csv(engine_file), pd.read_csv(peer_file)
    if list(a.columns) != list(b.columns) or len(a) != len(b):
        return False
    for col in a.columns:
        if a[col].dtype.kind in "fi":
            if not ((a[col] - b[col]).abs() <= 1e-12 * b[col].abs().clip(lower=1)).all():
                return False
        elif not (a[col] == b[col]).all():
            return False
    return True


if __name__ == "__main__":
    main()
