"""The shared half of the side-by-side benchmarks: the engine's S scripts
and the Python peer's scripts run as whole processes, the work and a
baseline that only builds the data, in alternating rounds; each side's
figure is the median of processor time (user + system) of work less
baseline, with the peak resident memory of its work process."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEER = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


def run(cmd, env):
    """Processor seconds, standard output and peak resident kilobytes."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
        p = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", t.name] + cmd, env=env,
                           capture_output=True, text=True, check=True)
        user, system, peak = t.read().split()[-3:]
    return float(user) + float(system), p.stdout, int(peak)


def measure(description, s_setup, s_work, p_setup, p_work):
    """Runs both sides by the command line's --kelb and --rounds; returns
    (engine s, peer s, engine output, peer output, engine KB, peer KB)."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--rounds", type=int, default=3)
    a = ap.parse_args()
    env = dict(os.environ, S_HOME=os.path.join(os.path.dirname(os.path.dirname(a.kelb)), "home"),
               S_SILENT_STARTUP="1")
    work = tempfile.mkdtemp()
    files = {}
    for name, text in [("setup.S", s_setup), ("work.S", s_work), ("setup.py", p_setup), ("work.py", p_work)]:
        files[name] = os.path.join(work, name)
        with open(files[name], "w") as f:
            f.write(text)
    engine, peer = [], []
    for _ in range(a.rounds):
        base, _, _ = run([a.kelb, "/BATCH", files["setup.S"]], env)
        t, out_e, mem_e = run([a.kelb, "/BATCH", files["work.S"]], env)
        engine.append(t - base)
        base, _, _ = run([PEER, files["setup.py"]], env)
        t, out_p, mem_p = run([PEER, files["work.py"]], env)
        peer.append(t - base)
    return statistics.median(engine), statistics.median(peer), out_e, out_p, mem_e, mem_p
