#!/usr/bin/env python3
"""Side-by-side timing of the character printer device and a Python
program filling the same character cells by the same Bresenham rule.

Run by hand (never by ctest):

    python3 bench/plotters_side_by_side.py              # build/host/kelb, 3 rounds
    python3 bench/plotters_side_by_side.py --rounds 5

The engine draws 10^5 segments on a 200 x 100 printer page written to a
file (S code as users write it: open, draw, close); the peer computes the
same cells from the same single-precision data (x = trunc(199 u + 0.5),
y = trunc(99 v + 0.5), the mapping the S side sets), marks them with the
same rule (dots only into blank cells, the end cell of a slanted line left
out, both ends of axis-parallel lines) and prints the page the same way.
The figures are median processor seconds less the start-up baseline and
the peak resident memory, timed as bench/devices_side_by_side.py times
them; the two pages must be the same byte for byte.

The same drawing then goes through the graphics pipe to the project's
stand-in program (build/tests/unit/graphics_pipe_peer), and 10^4 separate
two-point lines give the messages a second of the exchange (each a message,
its acknowledgement and its answer); these rows are wall-clock seconds less
the baseline, since the other side of the pipe is a second process.  The
stand-in's log must hold every segment and every line.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devices_side_by_side import PEER, ROOT, WORK, measure  # noqa: E402

N = 100000
W, H = 200, 100

S_SETUP = (f"n <- {N}\nk <- 1:n\nx0 <- (k %% 997) / 997\ny0 <- (k %% 991) / 991\n"
           "x1 <- (k %% 983) / 983\ny1 <- (k %% 977) / 977\n"
           "par.word <- function(k, v) invisible(.Fortran(\"amstfz\", k + 1, as.single(v)))\n")
S_DRAW = (f"printer({W}, {H}, file = path)\n"
          f"par.word(35, 0)\npar.word(36, {W - 1})\npar.word(37, 0)\npar.word(38, {H - 1})\n"
          f"invisible(.Set.pic(clip = c(0, 0, 1, 1)))\n"
          ".Segments(x0, y0, x1, y1)\ndev.off()\n")

P_SETUP = (f"import numpy as np\nn = {N}\nW, H = {W}, {H}\nk = np.arange(1, n + 1)\n"
           "f32 = np.float32\n"
           "def cells(u, scale):\n"
           "    return np.trunc(f32(scale) * u.astype(f32) + f32(0) + f32(0.5)).astype(np.int64).tolist()\n"
           "X0 = cells((k % 997) / 997, W - 1)\nY0 = cells((k % 991) / 991, H - 1)\n"
           "X1 = cells((k % 983) / 983, W - 1)\nY1 = cells((k % 977) / 977, H - 1)\n")
P_DRAW = r'''
page = bytearray(b' ' * (W * H))
def mark(x, y):
    i = y * W + x
    if page[i] == 32:
        page[i] = 46
for i in range(n):
    x0, y0, x1, y1 = X0[i], Y0[i], X1[i], Y1[i]
    if x0 == x1:
        for y in range(min(y0, y1), max(y0, y1) + 1):
            mark(x0, y)
        continue
    if y0 == y1:
        for x in range(min(x0, x1), max(x0, x1) + 1):
            mark(x, y0)
        continue
    if x0 > x1:
        x0, y0, x1, y1 = x1, y1, x0, y0
    dx, dy = x1 - x0, y1 - y0
    sy = 1 if dy >= 0 else -1
    ady = abs(dy)
    x, y = x0, y0
    if dx >= ady:
        e = 2 * ady - dx
        for _ in range(dx):
            mark(x, y)
            if e > 0:
                y += sy
                e += 2 * ady - 2 * dx
            else:
                e += 2 * ady
            x += 1
    else:
        e = 2 * dx - ady
        for _ in range(ady):
            mark(x, y)
            if e > 0:
                x += 1
                e += 2 * dx - 2 * ady
            else:
                e += 2 * dx
            y += sy
out = bytearray(b'\f')
for row in range(H - 1, -1, -1):
    out += page[row * W:(row + 1) * W].rstrip(b' ') + b'\n'
out += b'\f'
open(path, 'wb').write(out)
'''


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--rounds", type=int, default=3)
    a = ap.parse_args()
    a.kelb = os.path.abspath(a.kelb)
    proj = tempfile.mkdtemp()
    env = dict(os.environ, S_HOME=os.path.join(os.path.dirname(os.path.dirname(a.kelb)), "home"),
               S_SILENT_STARTUP="1", S_PROJ=proj, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
    s_path = os.path.join(WORK, "kelb-bench-printer-%d.txt" % os.getpid())
    p_path = os.path.join(WORK, "kelb-bench-printer-%d.peer.txt" % os.getpid())
    s_set = S_SETUP + "path <- \"%s\"\n" % s_path
    p_set = P_SETUP + "path = %r\n" % p_path
    e, p, mem_e, mem_p = measure(a, env, s_set, s_set + S_DRAW, p_set, p_set + P_DRAW)
    mine, peer = open(s_path, "rb").read(), open(p_path, "rb").read()
    ok = mine == peer and mine.count(b".") > 1000
    print("work                              engine s  peer s  ratio  eng MB  peer MB  result")
    result = "%d dots, page the same as the peer's" % mine.count(b".") if ok else "DIFFERS from the peer's page"
    print(f"{'printer, 1e5 segments':33s} {e:8.3f} {p:7.3f} {e / p if p > 0 else float('nan'):5.2f}x "
          f"{mem_e / 1024:7.1f} {mem_p / 1024:8.1f}  {result}", flush=True)
    if os.environ.get("KELB_BENCH_KEEP") is None:
        os.remove(s_path)
        os.remove(p_path)
    ok = pipe_rows(a, env) and ok
    shutil.rmtree(proj, ignore_errors=True)
    if not ok:
        sys.exit("a row differs from its peer")


PIPE_SEGMENTS = "graphics.pipe(peer)\n.Segments(x0, y0, x1, y1)\ndev.off()\n"
PIPE_MESSAGES = ("graphics.pipe(peer)\nfor(i in 1:10000) .Lines(x0[c(i, i + 1)], y0[c(i, i + 1)])\n"
                 "dev.off()\n")


def wall(cmd, env):
    start = time.perf_counter()
    subprocess.run(cmd, env=env, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def pipe_rows(a, env):
    peer = os.path.join(os.path.dirname(os.path.dirname(a.kelb)), "tests", "unit", "graphics_pipe_peer")
    if not os.access(peer, os.X_OK):
        print("graphics pipe rows skipped: no stand-in program at " + peer)
        return True
    work = tempfile.mkdtemp()
    log = os.path.join(work, "peer.log")
    env = dict(env, GRAPHICS_PIPE_PEER_LOG=log)
    setup = S_SETUP + "peer <- \"%s\"\n" % peer
    ok = True
    for label, body, check in (("pipe, 1e5 segments", PIPE_SEGMENTS, lambda l: l.startswith("S %d " % N)),
                               ("pipe, 1e4 line messages", PIPE_MESSAGES, lambda l: l.startswith("L 2 "))):
        files = {}
        for name, text in (("base.S", setup), ("work.S", setup + body)):
            files[name] = os.path.join(work, name)
            with open(files[name], "w") as fh:
                fh.write(text)
        times = []
        for _ in range(a.rounds):
            t = wall([a.kelb, "/BATCH", files["work.S"]], env)
            times.append(t - wall([a.kelb, "/BATCH", files["base.S"]], env))
        t = statistics.median(times)
        lines = [l for l in open(log).read().splitlines() if check(l)]
        want = 1 if body is PIPE_SEGMENTS else 10000
        good = len(lines) == want
        ok = ok and good
        rate = "%.0f messages/s" % (want / t) if body is PIPE_MESSAGES else "one message of %d segments" % N
        print(f"{label:33s} {t:8.3f}    (wall)         {rate}, {'logged whole' if good else 'LOG INCOMPLETE'}",
              flush=True)
    shutil.rmtree(work, ignore_errors=True)
    return ok


if __name__ == "__main__":
    main()
