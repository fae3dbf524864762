"""What the old-S graphics benchmarks share: the command line, timing one
process by its processor time and peak memory, the rounds of work and
baseline on both sides, and the check that a written file is readable."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEER = "/usr/bin/python3"
WORK = os.environ.get("KELB_BENCH_DIR", "/tmp")


def options(description):
    """The parsed --kelb, --rounds and --only, the engine's path and the
    environment both sides run in."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--only", default="")
    a = ap.parse_args()
    kelb = os.path.abspath(a.kelb)
    env = dict(os.environ, S_HOME=os.path.join(os.path.dirname(os.path.dirname(kelb)), "home"),
               S_SILENT_STARTUP="1", S_PROJ=tempfile.mkdtemp(), OMP_NUM_THREADS="1")
    return a, kelb, env


def run(cmd, env):
    """Processor seconds, peak resident kilobytes and output of one process;
    a failure or a "Problem" in the output ends the benchmark."""
    with tempfile.NamedTemporaryFile("r") as peak, tempfile.TemporaryFile("w+") as out:
        p = subprocess.Popen(["/usr/bin/time", "-o", peak.name, "-f", "%M"] + cmd, env=env,
                             stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(p.pid, 0)
        out.seek(0)
        text = out.read()
        if os.waitstatus_to_exitcode(status) != 0 or "Problem" in text or "Error" in text:
            sys.exit("failed: %s\n%s" % (" ".join(cmd), text[-2000:]))
        return usage.ru_utime + usage.ru_stime, int(peak.read().split()[-1]), text


def write_work(files):
    """The scripts of one row in a fresh folder: the folder and their paths."""
    work = tempfile.mkdtemp()
    paths = {}
    for name, text in files.items():
        paths[name] = os.path.join(work, name)
        with open(paths[name], "w") as fh:
            fh.write(text)
    return work, paths


def remove_work(work, paths, outputs):
    for path in list(outputs) + list(paths.values()):
        os.remove(path)
    os.rmdir(work)


def time_rows(kelb, env, f, rounds):
    """Median seconds of work less baseline (engine, peer), the peak memory
    of each side's work and the peer's last output, from the scripts
    work.S, base.S, work.py and base.py."""
    e, p, me, mp, said = [], [], 0, 0, ""
    for _ in range(rounds):
        t, m, _ = run([kelb, "/BATCH", f["work.S"]], env)
        e.append(t - run([kelb, "/BATCH", f["base.S"]], env)[0])
        me = max(me, m)
        t, m, said = run([PEER, f["work.py"]], env)
        p.append(t - run([PEER, f["base.py"]], env)[0])
        mp = max(mp, m)
    return statistics.median(e), statistics.median(p), me, mp, said


def readable(path, fmt):
    """Ghostscript renders a PostScript file, qpdf passes a PDF file."""
    if fmt == "ps":
        r = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", path],
                           capture_output=True, text=True)
        return r.returncode == 0 and "Error" not in r.stdout + r.stderr
    return subprocess.run(["qpdf", "--check", path], capture_output=True).returncode == 0
