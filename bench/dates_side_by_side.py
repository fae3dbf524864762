#!/usr/bin/env python3
"""Side-by-side timings of reading and writing date-time text: timeDate() of
10^6 strings "2026-12-30 01:02:03.456" through the input format
"%Y-%m-%d %H:%M:%S.%N" against numpy.array(..., dtype="datetime64[ms]") of
the same strings, and the formatting back to text against
numpy.datetime_as_string, in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/dates_side_by_side.py [--kelb build/host/kelb] [--rounds 5] [--n 1000000]

By the method of side_by_side.py: each side runs as whole processes, the
work and a baseline that only builds its input (the strings; for the
formatting row the parsed times), in alternating rounds; the figure of a
row is the median over the rounds of work less baseline.  Each row checks
the engine's result against numpy's (the milliseconds since 1960-01-01 of
the first time read and the count of times equal to it; the text of the
first time written, with numpy's "T" read as a blank, and the count of
texts equal to it) and reports the peak resident memory of both sides'
work processes (by /usr/bin/time).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
from fft_side_by_side import run  # noqa: E402  (one process timed with its peak memory)
PEER = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
TEXT = "2026-12-30 01:02:03.456"
# Milliseconds from 1970-01-01 to 1960-01-01.
EPOCH_1960_MS = -315619200000


def s_files(n):
    strings = 'x <- rep("%s", %d)\n' % (TEXT, n)
    parse = 'y <- timeDate(x, in.format = "%Y-%m-%d %H:%M:%S.%N", format = "%Y-%02m-%02d %02H:%02M:%02S.%03N")\n'
    read = (strings + parse
            + "d <- y@.Data[[1]]\nm <- y@.Data[[2]]\n"
            + 'cat("read", length(y), format(as.double(d[1]) * 86400000 + m[1], digits = 17), '
            + 'sum(d == d[1] & m == m[1]), "\\n")\n')
    write = (strings + parse + "s <- format(y)\n"
             + 'cat("write", length(s), s[1], sum(s == s[1]), "\\n")\n')
    return [("read", strings, read), ("write", strings + parse, write)]


def p_files(n):
    strings = "import numpy as np\nx = ['%s'] * %d\n" % (TEXT, n)
    parse = "y = np.array(x, dtype='datetime64[ms]')\n"
    read = (strings + parse
            + "ms = y.astype('int64') - (%d)\nprint('read', len(y), int(ms[0]), int((ms == ms[0]).sum()))\n"
            % EPOCH_1960_MS)
    write = (strings + parse + "s = np.datetime_as_string(y)\n"
             + "print('write', len(s), s[0].replace('T', ' '), int((s == s[0]).sum()))\n")
    return [("read", strings, read), ("write", strings + parse, write)]


def result_line(out, key):
    for line in out.splitlines():
        if line.startswith(key + " "):
            return line.split()
    sys.exit("no %s line in:\n%s" % (key, out))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--home", default=None)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--n", type=int, default=1000000)
    a = ap.parse_args()
    kelb = os.path.abspath(a.kelb)
    home = a.home or os.path.join(os.path.dirname(os.path.dirname(kelb)), "home")
    import numpy as np

    work = tempfile.mkdtemp(prefix="kelb-dates-")

    def engine(path):
        proj = tempfile.mkdtemp(dir=work)
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=proj)
        try:
            return run([kelb, "/BATCH", path], env, work)
        finally:
            shutil.rmtree(proj, ignore_errors=True)

    def peer(path):
        return run([PEER, path], dict(os.environ), work)

    print("engine %s, peer numpy %s, %d strings, %d rounds, medians of wall time"
          % (kelb, np.__version__, a.n, a.rounds))
    print("%-8s %10s %10s %7s %11s %11s" % ("work", "engine s", "numpy s", "ratio", "engine MB", "numpy MB"))
    try:
        for (key, s_base, s_work), (_, p_base, p_work) in zip(s_files(a.n), p_files(a.n)):
            files = {}
            for name, text, ext in (("sbase", s_base, "S"), ("swork", s_work, "S"),
                                    ("pbase", p_base, "py"), ("pwork", p_work, "py")):
                files[name] = os.path.join(work, "%s_%s.%s" % (key, name, ext))
                with open(files[name], "w") as fh:
                    fh.write(text)
            t = {k: [] for k in files}
            rss = {"s": 0, "p": 0}
            s_out = p_out = ""
            for _ in range(a.rounds):
                dt, s_out, kb = engine(files["swork"])
                t["swork"].append(dt)
                rss["s"] = max(rss["s"], kb)
                dt, p_out, kb = peer(files["pwork"])
                t["pwork"].append(dt)
                rss["p"] = max(rss["p"], kb)
                t["sbase"].append(engine(files["sbase"])[0])
                t["pbase"].append(peer(files["pbase"])[0])
            got, want = result_line(s_out, key), result_line(p_out, key)
            if key == "read":
                same = got[1] == want[1] and float(got[2]) == float(want[2]) and got[3] == want[3]
            else:
                same = got[1] == want[1] and " ".join(got[2:4]) == " ".join(want[2:4]) and got[4] == want[4]
            if not same:
                sys.exit("%s differs from numpy: engine %s, numpy %s" % (key, got, want))
            e = max(statistics.median(w - b for w, b in zip(t["swork"], t["sbase"])), 0.0)
            p = max(statistics.median(w - b for w, b in zip(t["pwork"], t["pbase"])), 0.0)
            print("%-8s %10.3f %10.3f %6.2fx %11.0f %11.0f"
                  % (key, e, p, e / p if p > 0 else float("nan"), rss["s"] / 1024, rss["p"] / 1024), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
