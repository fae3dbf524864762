#!/usr/bin/env python3
"""Interactive session on a pseudo-terminal: the prompts a user sees.

Usage: pty_session.py kelb home
Checks that exactly one "> " comes before the first input, "+ " after an
incomplete line, the prompt once again after an error and after an
interrupt while the session waits for a line, and the question
asked when the session outgrows options("memory"), answered both ways.
"""
import os
import shutil
import pty
import select
import signal
import sys
import tempfile
import time


def read_for(fd, seconds):
    """Everything the session writes within the time."""
    out = b""
    end = time.time() + seconds
    while True:
        left = end - time.time()
        if left <= 0:
            return out
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            return out
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            return out
        if not chunk:
            return out
        out += chunk


def read_until(fd, text, seconds=20.0):
    out = b""
    end = time.time() + seconds
    while text not in out and time.time() < end:
        out += read_for(fd, 0.2)
    return out


PROJECT = tempfile.mkdtemp()


def main():
    kelb, home = sys.argv[1], sys.argv[2]
    failures = []
    project = PROJECT
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=project,
               PAGER="sed s/^/paged:/")
    env.pop("SHOME", None)
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(kelb, [kelb], env)

    def expect(what, got, want):
        if got != want:
            failures.append("%s: got %r, want %r" % (what, got, want))

    first = read_until(fd, b"> ")
    first += read_for(fd, 0.5)
    expect("before the first input", first, b"> ")

    os.write(fd, b"1 +\n")
    got = read_until(fd, b"+ ")
    expect("after an incomplete line", got, b"1 +\r\n+ ")

    os.write(fd, b"1\n")
    got = read_until(fd, b"> ")
    expect("after completing it", got, b"1\r\n[1] 2\r\n> ")

    os.write(fd, b"y\n")
    got = read_until(fd, b"> ")
    got += read_for(fd, 0.5)
    expect("after an error", got, b'y\r\nProblem: Object "y" not found\r\n> ')

    # An interrupt while the session waits for a line: the error action
    # gives its report and the prompt is written again below it; an action
    # that fails is reported, then as an error during the error's handling.
    def idle_interrupt(what, want):
        time.sleep(0.3)
        os.kill(pid, signal.SIGINT)
        got = read_for(fd, 1.5)
        expect(what, got, want)

    idle_interrupt("after an idle interrupt", b"Interrupt\r\n> ")
    os.write(fd, b'doErrorAction <- function(message, action) stop("in the action")\n')
    read_until(fd, b"> ")
    read_for(fd, 0.5)
    idle_interrupt("after an idle interrupt whose action fails",
                   b'Problem in doErrorAction("Interrupt", 2): in the action\r\n'
                   b"\r\nError during wrapup: in the action\r\n> ")
    os.write(fd, b"rm(doErrorAction)\n")
    read_until(fd, b"> ")
    read_for(fd, 0.5)

    # On a terminal a help page goes through the pager ($PAGER).
    os.write(fd, b"help(args)\n")
    got = read_until(fd, b"> ")
    expect("help through the pager", got.split(b"\r\n")[1:3],
           [b"paged:args    The argument list of a function", b"paged:"])

    # Outgrowing the memory limit asks first; "no" keeps this process and
    # raises the limit, "yes" at the next overrun goes on in a new one.
    def overrun(line, megabytes, answer):
        os.write(fd, line)
        question = b"Memory exceeds %.2f Mb; want to reload S?[yes|no|quit] " % megabytes
        got = read_until(fd, question)
        expect("overrun of %g Mb" % megabytes, got[got.find(b"Memory"):], question)
        os.write(fd, answer)
        got = read_until(fd, b"> ")
        got += read_for(fd, 0.5)
        expect("after answering %r" % answer, got, answer.replace(b"\n", b"\r\n") + b"> ")

    overrun(b"options(memory = 10000000); big <- numeric(2000000)\n", 10, b"no\n")
    overrun(b"bigger <- numeric(3000000)\n", 20, b"yes\n")
    os.write(fd, b"length(big) + length(bigger)\n")
    got = read_until(fd, b"> ")
    expect("in the reloaded session", got, b"length(big) + length(bigger)\r\n[1] 5000000\r\n> ")

    os.write(fd, b"q()\n")
    read_for(fd, 2.0)
    _, status = os.waitpid(pid, 0)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        failures.append("q() did not end the session with status 0 (%r)" % status)

    for f in failures:
        print("pty_session:", f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    # The project holds tens of megabytes of objects: it goes with the run.
    try:
        sys.exit(main())
    finally:
        shutil.rmtree(PROJECT, ignore_errors=True)
