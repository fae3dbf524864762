#!/usr/bin/env python3
"""Graphics files written whole: a session killed (SIGKILL) at random
points while a PostScript, PDF or HP-GL device draws many pages over an
existing file leaves the old file as it was or the new one complete
(PostScript and PDF rendered by ghostscript's nullpage device with every
page there, HP-GL ending with the pen put back), never a mix.

Usage: killed_devices.py kelb home   (exit 77 when ghostscript is absent)
"""
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PAGES = 30
ROUNDS = 10
# How long the last round waits for a rewrite, when no kill has yet come
# after one; the three devices' waits fit in the test's time limit.
REWRITE_TIMEOUT = 30
DEVICES = {
    'ps': 'postscript(f)',
    'pdf': 'pdf.graph(f)',
    'hpgl': 'hpgl(f)',
}
# Each round draws PAGES pages to the file and closes the device; the
# first round is done before "ready", so the file exists from then on.
# Round k marks its pages with k, so that each rewrite differs.
SCRIPT = '''f <- "{path}"
draw <- function(k) {{ {open}; for(i in 1:{pages}) plot(1:(i + 2), main = paste("page", i, "round", k)); dev.off() }}
draw(0)
cat("ready\\n")
k <- 0
repeat {{ k <- k + 1; draw(k) }}
'''


def whole(kind, path, old):
    """None when the file is the old one or a complete new one, else what is wrong."""
    data = open(path, 'rb').read()
    if data == old:
        return None
    if kind == 'hpgl':
        return None if data.endswith(b'SP0;') else 'an unfinished HP-GL file'
    run = subprocess.run(['gs', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-sDEVICE=nullpage', path],
                         capture_output=True, text=True, timeout=120)
    if run.returncode != 0 or 'Error' in run.stdout:
        return 'ghostscript cannot render it: %s' % (run.stdout + run.stderr)[-400:]
    if kind == 'ps':
        pages = re.findall(rb'^%%Pages: (\d+)', data, re.M)
        return None if pages and int(pages[-1]) == PAGES else 'its trailer counts %r pages' % pages
    shown = re.findall(r'^Page (\d+)', run.stdout, re.M)
    return None if len(shown) == PAGES else 'ghostscript renders %d pages' % len(shown)


def wait_for_rewrite(path, before, child, timeout):
    """Waits until the file differs from before, the session ends or the
    timeout passes."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and child.poll() is None and open(path, 'rb').read() == before:
        time.sleep(0.02)


def main():
    kelb, home = sys.argv[1], sys.argv[2]
    if not shutil.which('gs'):
        print('killed_devices: ghostscript is not installed')
        sys.exit(77)
    failures = []
    rng = random.Random(4011)
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    with tempfile.TemporaryDirectory() as work:
        for kind, open_call in DEVICES.items():
            path = os.path.join(work, 'plot.' + kind)
            script = os.path.join(work, 'draw_%s.S' % kind)
            with open(script, 'w') as out:
                out.write(SCRIPT.format(path=path, open=open_call, pages=PAGES))
            changed = 0
            for round in range(ROUNDS):
                child = subprocess.Popen([kelb, '/BATCH', script], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                         env=env, cwd=work)
                if child.stdout.readline().strip() != b'ready':
                    failures.append('%s: the session did not draw its first file' % kind)
                    child.kill()
                    child.wait()
                    break
                # The file as the session's first round left it (or a later
                # round, already whole); a kill that finds it otherwise came
                # after a rewrite.
                old = open(path, 'rb').read()
                # Random kills may all come before the first rewrite on a
                # loaded machine: the last round, when none has come yet,
                # waits for one (up to REWRITE_TIMEOUT) and kills during the
                # next.
                if round == ROUNDS - 1 and changed == 0:
                    wait_for_rewrite(path, old, child, REWRITE_TIMEOUT)
                time.sleep(rng.uniform(0.0, 0.6))
                child.send_signal(signal.SIGKILL)
                child.wait()
                wrong = whole(kind, path, old)
                if wrong:
                    failures.append('%s, kill %d: %s' % (kind, round + 1, wrong))
                changed += open(path, 'rb').read() != old
            if changed == 0:
                failures.append('%s: no kill came after a rewrite' % kind)
    for f in failures:
        print('killed_devices:', f)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
