#!/usr/bin/env python3
"""Typed input through a pipe that stays open, as a front end drives the
engine: lines that arrive together in one write are all run at once, without
waiting for more input.  Usage: open_pipe.py kelb home"""
import os
import select
import subprocess
import sys
import tempfile
import time

kelb, home = sys.argv[1], sys.argv[2]
env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1")
with tempfile.TemporaryDirectory() as work:
    p = subprocess.Popen([kelb], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, env=env, cwd=work)
    os.write(p.stdin.fileno(), b"x <- 41\nprint(1)\nx + 1\n")
    want = b"[1] 1\n[1] 42\n"
    out, deadline = b"", time.time() + 20
    while not out.endswith(want) and time.time() < deadline:
        ready, _, _ = select.select([p.stdout], [], [], 0.2)
        if ready:
            chunk = os.read(p.stdout.fileno(), 4096)
            if not chunk:
                break
            out += chunk
    p.stdin.close()
    p.wait(timeout=20)
# (A first session of a new home may say first that it made the user's folder.)
if not out.endswith(want):
    sys.exit("open_pipe: the lines of one write were not all run while the pipe "
             "stayed open: got %r" % out)
