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
