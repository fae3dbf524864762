#!/usr/bin/env python3
"""The memory of a session levels off over many top-level tasks.

  task_memory.py KELB S_HOME [--buckets-only]

One piped session runs tasks that each catch an error with try (the
error's traceback replaces the one kept in the session frame), and tasks
that define a function at top level and remove it again (the commit puts
it in the working database and takes it out), and tasks that define a
class again (its definition is kept in memory until the commit writes it),
in turn: 1,000 of them, then 59,000 more.  Between the two marks the header
buckets of the session frame and of the databases' frames must not grow,
and the resident size may grow by at most 3 MB: the 1,000 tries alone kept
600 KB before.  With --buckets-only (the sanitizers' build, whose allocator
holds freed memory back and whose tasks are several times slower) the
resident size is not bounded and 3,000 tasks follow the first 1,000.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

WARM, MORE, MORE_SANITIZED = 1000, 59000, 3000
TASKS = ['try(stop("boom"))', "g <- function(a) a + 1; rm(g)", 'setClass("pt", representation(x = "numeric"))']
# The number of header buckets of the session frame (frame 0) and of the
# databases' frames.
BUCKETS = 'cat("buckets", sum(storage(T)[[7]] == 0) + length(storage(F)[[5]]), "\\n")'


def main():
    args = [a for a in sys.argv[1:] if a and a != "--buckets-only"]
    if len(args) != 2:
        sys.exit(__doc__)
    kelb, home = os.path.realpath(args[0]), os.path.realpath(args[1])
    bound_resident = "--buckets-only" not in sys.argv
    work = tempfile.mkdtemp()
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=work)
    env.pop("SHOME", None)
    p = subprocess.Popen([kelb], env=env, cwd=work, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def resident_kb():
        with open("/proc/%d/status" % p.pid) as fh:
            for line in fh:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def mark():
        # The buckets line comes after every task before it has run.
        p.stdin.write(BUCKETS + "\n")
        p.stdin.flush()
        for line in p.stdout:
            if line.startswith("buckets"):
                return int(line.split()[1]), resident_kb()
        raise RuntimeError("the session ended")

    def tasks(n):
        for i in range(n):
            p.stdin.write(TASKS[i % len(TASKS)] + "\n")
            if i % 500 == 499:
                mark()  # keeps the pipes from filling

    failed = False
    try:
        tasks(WARM)
        b0, r0 = mark()
        more = MORE if bound_resident else MORE_SANITIZED
        tasks(more)
        b1, r1 = mark()
        print("after %d tasks: %d buckets, %d KB; after %d more: %d buckets, %d KB"
              % (WARM, b0, r0, more, b1, r1))
        if b1 > b0:
            print("task_memory: the session's frames gained %d header buckets" % (b1 - b0))
            failed = True
        if bound_resident and r1 - r0 > 3 * 1024:
            print("task_memory: the session grew by %d KB" % (r1 - r0))
            failed = True
        p.stdin.write("q()\n")
        p.stdin.flush()
        p.wait(60)
    except (RuntimeError, subprocess.TimeoutExpired, BrokenPipeError) as e:
        print("task_memory: %s" % e)
        failed = True
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
