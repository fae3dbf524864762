"""Instruction counts of whole engine runs under valgrind's callgrind, for
the tests whose work must grow in proportion to their input: the counts of
one program do not move with the machine's load as its times do."""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def available():
    """Whether callgrind can be run; the tests skip (exit 77) otherwise."""
    return shutil.which("valgrind") is not None


def instructions(kelb, home, script, stdin=None):
    """Instructions of one /BATCH run of the S text `script` in a project of
    its own; the run must succeed and report no problem."""
    work = tempfile.mkdtemp()
    try:
        path = os.path.join(work, "run.S")
        with open(path, "w") as fh:
            fh.write(script)
        out = os.path.join(work, "callgrind.out")
        proj = os.path.join(work, "project")
        os.mkdir(proj)
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=proj)
        env.pop("SHOME", None)
        r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, kelb, "/BATCH", path],
                           env=env, input=stdin, capture_output=True, text=True, cwd=proj)
        if r.returncode != 0 or "Problem" in r.stdout:
            sys.exit("work_counts: %s failed:\n%s%s" % (script, r.stdout, r.stderr))
        m = re.search(r"I\s+refs:\s+([\d,]+)", r.stderr)
        if not m:
            sys.exit("work_counts: no instruction count from callgrind:\n" + r.stderr)
        return int(m.group(1).replace(",", ""))
    finally:
        shutil.rmtree(work, ignore_errors=True)
