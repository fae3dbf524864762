#!/usr/bin/env python3
"""An example interrupted by SIGINT: the session goes on, the user's own
objects of the example's names are as they were, and the example's scratch
chapter is gone from the search list and from the disk.
Usage: example_interrupt.py kelb home"""
import os
import select
import signal
import subprocess
import sys
import tempfile
import time


def read_until(p, want, out, seconds=20):
    deadline = time.time() + seconds
    while want not in out and time.time() < deadline:
        ready, _, _ = select.select([p.stdout], [], [], 0.2)
        if ready:
            chunk = os.read(p.stdout.fileno(), 4096)
            if not chunk:
                break
            out += chunk
    if want not in out:
        sys.exit("example_interrupt: no %r in the output:\n%s" % (want, out.decode(errors="replace")))
    return out


kelb, home = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
with tempfile.TemporaryDirectory() as work:
    os.mkdir(os.path.join(work, "project"))
    scratch = os.path.join(work, "tmp")
    os.mkdir(scratch)
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=os.path.join(work, "project"),
               S_TMP=scratch, S_TMPDIR=scratch, TMPDIR=scratch)
    p = subprocess.Popen([kelb], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, env=env, cwd=work, start_new_session=True)
    # The example's coef(fit) reaches the user's coef, which never returns.
    typed = (b'fit <- "the user\'s fit"\n'
             b'before <- search()\n'
             b'coef <- function(object, ...) repeat NULL\n'
             b'cat("ready\\n")\n'
             b'example(lm)\n')
    os.write(p.stdin.fileno(), typed)
    out = read_until(p, b"> coef(fit)\n", b"")
    time.sleep(0.5)
    os.kill(p.pid, signal.SIGINT)
    out = read_until(p, b"Interrupt", out)
    os.write(p.stdin.fileno(), b'cat("after:", fit, identical(search(), before), exists("fit2"), "\\n")\n'
                               b'q()\n')
    out = read_until(p, b"after:", out)
    p.stdin.close()
    rest = p.stdout.read()
    p.wait(timeout=20)
    text = (out + rest).decode(errors="replace")
    if "after: the user's fit TRUE FALSE" not in text:
        sys.exit("example_interrupt: the session after the interrupt is not as before the example:\n" + text)
    left = [name for folder, dirs, files in os.walk(scratch) for name in dirs if name.startswith("example")]
    if left:
        sys.exit("example_interrupt: the scratch chapter's folder is still there: %s" % left)
