#!/usr/bin/env python3
"""Side-by-side timings of shell commands run from the engine and from CPython.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/frontend_side_by_side.py            # build/host/kelb, 3 rounds
    /usr/bin/python3 bench/frontend_side_by_side.py --rounds 5 --runs 2000

Each row runs a command `runs` times, as users write it: in S
`unix("true")` and `unix("echo x", output = T)` in a loop, in Python
`subprocess.run` of the same command through /bin/sh (the engine runs its
commands through /bin/sh too).  Both sides are timed as whole processes
less a baseline process that does everything but the loop; the figure is
the median over the rounds.  Each side prints the number of runs that
succeeded and the number of output lines; a row whose counts differ from
the peer's fails the script.  Peak resident sizes are those of the work
processes (wait4), which count the largest of their children too: a
forked child before its exec is as large as its parent.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PEER = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

ROWS = [
    ("unix(\"true\")",
     'ok <- 0\nlines <- 0\nfor(i in 1:{runs}) {{ out <- unix("true"); ok <- ok + 1; lines <- lines + length(out) }}\n'
     'cat(ok, lines, "\\n")\n',
     'import subprocess\nok = lines = 0\nfor i in range({runs}):\n'
     '    r = subprocess.run(["/bin/sh", "-c", "true"], capture_output=True, text=True)\n'
     '    ok += r.returncode == 0\n    lines += len(r.stdout.splitlines())\nprint(ok, lines)\n'),
    ("unix(\"echo x\", output = T)",
     'ok <- 0\nlines <- 0\nfor(i in 1:{runs}) {{ out <- unix("echo x", output = T); ok <- ok + 1; '
     'lines <- lines + length(out) }}\ncat(ok, lines, "\\n")\n',
     'import subprocess\nok = lines = 0\nfor i in range({runs}):\n'
     '    r = subprocess.run(["/bin/sh", "-c", "echo x"], capture_output=True, text=True)\n'
     '    ok += r.returncode == 0\n    lines += len(r.stdout.splitlines())\nprint(ok, lines)\n'),
]
S_BASE = 'ok <- 0\nlines <- 0\ncat(0, 0, "\\n")\n'
PY_BASE = 'import subprocess\nprint(0, 0)\n'


def run(argv, env, cwd):
    """Wall time, standard output and peak resident KiB of one process."""
    start = time.perf_counter()
    p = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, cwd=cwd)
    out = p.stdout.read()
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    elapsed = time.perf_counter() - start
    if p.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(argv), out.decode(errors="replace")))
    return elapsed, out.decode().split(), usage.ru_maxrss


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--runs", type=int, default=1000)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="frontend_bench")
    env = dict(os.environ, S_HOME=os.path.join(ROOT, "build", "home"), S_SILENT_STARTUP="1",
               S_PROJ=work)

    def files(name, text):
        path = os.path.join(work, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    s_base, py_base = files("base.S", S_BASE), files("base.py", PY_BASE)
    print("%-30s %10s %10s %7s %12s %12s" % ("work", "engine s", "python s", "ratio", "engine KiB", "python KiB"))
    failed = False
    for label, s_text, py_text in ROWS:
        s_file = files("work.S", s_text.format(runs=args.runs))
        py_file = files("work.py", py_text.format(runs=args.runs))
        engine, peer = [], []
        for _ in range(args.rounds):
            t, s_out, s_rss = run([args.kelb, "/BATCH", s_file], env, work)
            b, _, _ = run([args.kelb, "/BATCH", s_base], env, work)
            engine.append(t - b)
            t, p_out, p_rss = run([PEER, py_file], env, work)
            b, _, _ = run([PEER, py_base], env, work)
            peer.append(t - b)
        if s_out[-2:] != p_out[-2:]:
            print("%s: engine %s, python %s" % (label, s_out[-2:], p_out[-2:]))
            failed = True
        e, p = statistics.median(engine), statistics.median(peer)
        print("%-30s %10.3f %10.3f %7.2f %12d %12d" % (label, e, p, e / p if p > 0 else float("nan"), s_rss, p_rss))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
