#!/usr/bin/env python3
"""Calls with very many arguments: their cost grows with the number of
arguments, and an interrupt ends them.

  many_arguments.py KELB S_HOME [--counts]

With --counts, each call is run under valgrind's callgrind at n and 4n
arguments, and the instructions beyond a session that only makes the
argument list must grow about fourfold (a cost that grows with the square
of n grows sixteenfold); the instruction counts of one program do not move
with the machine's load as times do.  Without valgrind that part is
skipped (exit 77).  Without --counts, a piped session runs such calls over
and over until SIGINT, which must end the task with "Interrupt" within a
few seconds (a call of 3x10^5 arguments whose cost grew with the square of
their number took longer) and leave the session able to make the same
call again.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import work_counts  # noqa: E402

CALLS = [
    ("list", 'x <- do.call("list", l)'),
    ("dots", 'f <- function(...) list(...); x <- do.call("f", l)'),
    ("named", 'names(l) <- paste("a", seq(along = l), sep = ""); x <- do.call("list", l)'),
]


def environment(home, proj):
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=proj)
    env.pop("SHOME", None)
    return env


def counts(kelb, home):
    if not work_counts.available():
        print("many_arguments: valgrind is not installed; skipped")
        sys.exit(77)
    failed = False
    n = 5000
    setup = "l <- as.list(1:%d)\n"
    for key, call in CALLS:
        cost = []
        for size in (n, 4 * n):
            base = work_counts.instructions(kelb, home, setup % size + call.split("x <-")[0] + "\n")
            whole = work_counts.instructions(kelb, home, setup % size + call + "\ncat(length(x), '\\n')\n")
            cost.append(whole - base)
        ratio = cost[1] / cost[0]
        print("%-6s %d arguments: %d instructions, %d: %d (x%.1f)" % (key, n, cost[0], 4 * n, cost[1], ratio))
        if ratio > 6:
            print("many_arguments: %s costs x%.1f for four times the arguments" % (key, ratio))
            failed = True
    sys.exit(1 if failed else 0)


def interrupts(kelb, home):
    work = tempfile.mkdtemp()
    proj = os.path.join(work, "project")
    os.mkdir(proj)
    p = subprocess.Popen([kelb], env=environment(home, proj), cwd=proj, stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, bufsize=1,
                         start_new_session=True)
    seen = []
    failed = False

    def say(line):
        p.stdin.write(line + "\n")
        p.stdin.flush()

    def wait_for(text, limit=30):
        end = time.time() + limit
        while time.time() < end:
            line = p.stdout.readline()
            if not line:
                break
            seen.append(line.rstrip("\n"))
            if text in line:
                return True
        return False

    try:
        say('l <- as.list(1:300000); cat("made\\n")')
        if not wait_for("made"):
            raise RuntimeError("no list")
        for key, call in CALLS:
            say('{ cat("calling %s\\n"); repeat { %s } }' % (key, call))
            if not wait_for("calling " + key):
                raise RuntimeError("the loop did not start")
            time.sleep(0.7)
            os.killpg(p.pid, signal.SIGINT)
            if not wait_for("Interrupt", 5):
                raise RuntimeError("no Interrupt after SIGINT in the %s calls" % key)
            say('%s; cat("again", length(x), "\\n")' % call)
            if not wait_for("again", 60):
                raise RuntimeError("the %s call did not run again" % key)
            if seen[-1].split() != ["again", "300000"]:
                raise RuntimeError("the %s call gave %r" % (key, seen[-1]))
        say("q()")
        p.wait(30)
    except (RuntimeError, subprocess.TimeoutExpired) as e:
        print("many_arguments: %s\n--- session:\n%s" % (e, "\n".join(seen)))
        failed = True
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failed else 0)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 2:
        sys.exit(__doc__)
    kelb, home = os.path.realpath(args[0]), os.path.realpath(args[1])
    if "--counts" in sys.argv:
        counts(kelb, home)
    else:
        interrupts(kelb, home)


if __name__ == "__main__":
    main()
