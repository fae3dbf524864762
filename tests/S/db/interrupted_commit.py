#!/usr/bin/env python3
"""SIGINT at random moments of a large end-of-task commit.

One piped session runs a task that assigns 2,000 objects at top level,
then a check that counts them.  A SIGINT is sent at a random moment of the
task.  Its commit is all or nothing, and an interrupt either undoes it
("Interrupt" is reported and no object is kept) or comes past the commit
point and is dropped (every object is kept and the task is reported as
completed, with no "Interrupt").

A marker written to standard error between the task and the checks tells
whose the "Interrupt" is not: standard output is buffered on a pipe, so the
counts may come out after a later message, but the marker and the message
share one stream and keep their order.  An "Interrupt" after the marker is
never the task's; one before it is the task's, or the reader's when the
signal fell between the task's commit and the marker's line.

Usage: interrupted_commit.py kelb home
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

OBJECTS = 2000
TRIALS = 10

TASK = "invisible({" + "; ".join(f"o{i} <- {i}" for i in range(1, OBJECTS + 1)) + "})\n"
MARK = 'cat("MARK\\n", file = stderr())\n'
CHECK = (f'cat("COUNT", sum(sapply(paste("o", 1:{OBJECTS}, sep = ""), exists, where = 1)), "\\n")\n')


def session(kelb, home, project, delay, lines=None):
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=project)
    started = time.monotonic()
    proc = subprocess.Popen([kelb], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, env=env, text=True)
    # The check runs after the task, twice in case the signal falls on the first.
    proc.stdin.write(lines if lines is not None else TASK + MARK + CHECK + CHECK)
    proc.stdin.close()
    if delay is not None:
        time.sleep(delay)
        if proc.poll() is None:
            proc.send_signal(signal.SIGINT)
    out = proc.stdout.read()
    proc.wait()
    return out, time.monotonic() - started


def main():
    kelb, home = sys.argv[1], sys.argv[2]
    rng = random.Random(1789)
    work = tempfile.mkdtemp(prefix="kelb_interrupt_")
    problems = []
    try:
        def fresh():
            project = os.path.join(work, "project")
            shutil.rmtree(project, ignore_errors=True)
            os.mkdir(project)
            return project

        out, whole = session(kelb, home, fresh(), None)
        if f"COUNT {OBJECTS}" not in out:
            problems.append(f"uninterrupted run: {out!r}")
        undone = kept = between = 0
        for trial in range(TRIALS):
            project = fresh()
            out, _ = session(kelb, home, project, rng.uniform(0, whole))
            counts = [line.split()[1] for line in out.splitlines() if line.startswith("COUNT")]
            if not counts:
                # The signal ended the session (before its handlers were set,
                # or on the checks): a new session counts what was kept.
                again, _ = session(kelb, home, project, None, CHECK)
                kept_now = [line.split()[1] for line in again.splitlines() if line.startswith("COUNT")]
                if kept_now not in (["0"], [str(OBJECTS)]):
                    problems.append(f"trial {trial}: a part of the task kept: {out!r} then {again!r}")
                continue
            # One signal.  It was the task's when its "Interrupt" comes before
            # the marker; otherwise (after it, or on the marker's own line,
            # which then prints nothing) the task had ended and is kept whole.
            lines_out = out.splitlines()
            mark = lines_out.index("MARK") if "MARK" in lines_out else len(lines_out)
            interrupted = "MARK" in lines_out and any("Interrupt" in l for l in lines_out[:mark])
            if any(c not in ("0", str(OBJECTS)) for c in counts) or len(set(counts)) > 1:
                problems.append(f"trial {trial}: a part of the task kept: {out!r}")
            elif interrupted and counts[-1] != "0":
                # The signal fell after the task's commit point but before
                # the marker's line began (while the session read it): that
                # "Interrupt" is the reader's, and the task rightly stays
                # whole.  The order of the two lines cannot tell this apart
                # from the task's own interrupt, so only all or nothing is
                # checked here.
                between += 1
            elif not interrupted and counts[-1] != str(OBJECTS):
                problems.append(f"trial {trial}: neither interrupted nor kept: {out!r}")
            elif interrupted:
                undone += 1
            else:
                kept += 1
        print(f"{undone} tasks interrupted and undone, {kept} completed, {between} interrupted between tasks")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for p in problems:
        print(p)
    print("interrupted commit:", "FAILED" if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
