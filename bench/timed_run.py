"""Running one side of a side-by-side benchmark as a whole process, with
its processor time and peak memory measured by /usr/bin/time."""

import subprocess
import tempfile


def run(cmd, env, stdin=None):
    """Processor seconds (user + system), standard output and peak resident
    kilobytes of one process."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
        p = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", t.name] + cmd, env=env, input=stdin,
                           capture_output=True, text=True, check=True)
        user, system, peak = t.read().split()[-3:]
    return float(user) + float(system), p.stdout, int(peak)


def engine_options(description, root):
    """The command line every side-by-side script takes (--kelb, --rounds)
    and the environment the engine runs in."""
    import argparse
    import os
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--kelb", default=os.path.join(root, "build", "host", "kelb"))
    ap.add_argument("--rounds", type=int, default=3)
    a = ap.parse_args()
    env = dict(os.environ, S_HOME=os.path.join(os.path.dirname(os.path.dirname(a.kelb)), "home"),
               S_SILENT_STARTUP="1")
    return a, env


def rounds(kelb, files, env, count):
    """Median processor seconds of work less baseline on each side, the
    last outputs and peak kilobytes (engine, then peer), for the scripts
    files["setup.S"], ["work.S"], ["setup.py"] and ["work.py"]."""
    import os
    import statistics
    import sys
    peer_python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    engine, peer = [], []
    for _ in range(count):
        base, _, _ = run([kelb, "/BATCH", files["setup.S"]], env)
        t, out_e, mem_e = run([kelb, "/BATCH", files["work.S"]], env)
        engine.append(t - base)
        base, _, _ = run([peer_python, files["setup.py"]], env)
        t, out_p, mem_p = run([peer_python, files["work.py"]], env)
        peer.append(t - base)
    return statistics.median(engine), statistics.median(peer), out_e, out_p, mem_e, mem_p


def measure(description, s_setup, s_work, p_setup, p_work):
    """Runs one S script and one Python script beside each other, each with
    its baseline (the set-up alone), in alternating rounds by the command
    line's --kelb and --rounds; returns what rounds() returns."""
    import os
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    a, env = engine_options(description, root)
    work = tempfile.mkdtemp()
    files = {}
    for name, text in [("setup.S", s_setup), ("work.S", s_work), ("setup.py", p_setup), ("work.py", p_work)]:
        files[name] = os.path.join(work, name)
        with open(files[name], "w") as f:
            f.write(text)
    return rounds(a.kelb, files, env, a.rounds)
