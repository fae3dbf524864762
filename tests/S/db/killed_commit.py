#!/usr/bin/env python3
"""SIGKILL at random moments of a task's commit, across the engine's thresholds.

Each case is one task that changes a project's working data in every way a
commit can (objects reassigned and added, one removed, a special name that
the special-names file must name) and crosses one threshold of the commit:

  few      fewer files than one flush of the file system is worth: each
           file is flushed by itself, and each name is looked at alone
  many     past both: one flush of the file system, one reading of the
           directory
  large    a large object: more unwritten data than that flush may wait
           for, so the files are flushed one by one, in batches (the
           descriptor limit is lowered so that the task fills more than one)
  mapped   the map threshold lowered: the old large object is read mapped
           onto its file while the task replaces that file
  memory   options(memory) below what the task holds: the session reloads
           itself (a dump and a new program) right after the commit

The session is killed at a random moment from the end of the task's
evaluation to a little past the end of what follows it.  A fresh session
must then find every object of the task old or every one new, never a mix,
read every object it lists, and leave no commit journal behind.

Usage: killed_commit.py kelb home
"""
import concurrent.futures
import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

KILLS = 200
# (name, objects reassigned, objects added, large object length, kills)
CASES = [
    ("few", 4, 4, 0, 40),
    ("many", 150, 150, 0, 40),
    ("large", 150, 150, 3_000_000, 40),
    ("mapped", 20, 20, 1_000_000, 40),
    ("memory", 20, 20, 1_000_000, 40),
]
assert sum(c[4] for c in CASES) == KILLS
WORKERS = min(8, os.cpu_count() or 1)


def env_for(home, project):
    return dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=project)


def small_descriptor_limit():
    # A quarter of the descriptors is one batch of flushes: 256 files.
    resource.setrlimit(resource.RLIMIT_NOFILE, (1024, 1024))


def setup_text(old, new, big):
    return (f'for(i in 1:{old}) assign(paste("old", i, sep = ""), i)\n'
            'gone <- 1\n'
            f'big <- {"rep(1, " + str(big) + ")" if big else "1:3"}\n')


def task_text(name, old, new, big):
    lines = []
    if name == "mapped":
        # Stored objects from 1000 bytes on are read mapped onto their files.
        lines.append('invisible(.C("S_mmap_ctl", as.integer(1000), as.integer(1)))\n')
    if name == "memory":
        lines.append("options(memory = 4e6)\n")
    body = (f'for(i in 1:{old}) assign(paste("old", i, sep = ""), -i); '
            f'for(i in 1:{new}) assign(paste("new", i, sep = ""), i); '
            'rm(gone); Upper <- 2; ')
    body += f"big <- -big; " if big else "big <- 4:9; "
    lines.append("{ " + body + 'cat("COMMIT\\n", file = stderr()) }\n')
    return "".join(lines)


def check_text(old, new, big):
    # Counts of the task's changes found, then the objects that could not be read.
    new_big = f"length(big) == {big} && big[1] == -1" if big else "length(big) == 6"
    return ('{ n <- 0; for(x in objects()) if(inherits(try(get(x), silent = T), "Error")) n <- n + 1; '
            f'cat("STATE", sum(sapply(1:{old}, function(i) get(paste("old", i, sep = "")) < 0)), '
            f'sum(sapply(paste("new", 1:{new}, sep = ""), exists)), !exists("gone"), exists("Upper"), '
            f'{new_big}, "UNREADABLE", n, "\\n") }}\n')


def run_task(kelb, home, project, cwd, text, delay, reload):
    """Runs the task's session; kills it delay seconds after the task's end
    (None: never).  Returns the seconds from the task's end to the end of
    what follows it (the session's end, or the reload's)."""
    proc = subprocess.Popen([kelb], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, env=env_for(home, project), cwd=cwd,
                            text=True, preexec_fn=small_descriptor_limit)
    proc.stdin.write(text)
    proc.stdin.flush()
    if not reload:
        # Nothing more to read: the session ends after the commit.
        proc.stdin.close()
    while True:
        line = proc.stderr.readline()
        if not line or "COMMIT" in line:
            break
    ended = time.monotonic()
    if delay is not None:
        time.sleep(delay)
        proc.kill()
        proc.wait()
        return 0
    if reload:
        # The new program (its arguments name the reload's file) reads
        # that file and removes it.
        reloaded = False
        while not reloaded and time.monotonic() - ended < 60:
            try:
                with open(f"/proc/{proc.pid}/cmdline", "rb") as f:
                    arguments = f.read().split(b"\0")
            except OSError:
                break
            reloaded = b"-r" in arguments and not any(e.startswith("__D") for e in os.listdir(cwd))
            time.sleep(0.002)
        took = time.monotonic() - ended
        if not reloaded:
            raise RuntimeError("the memory case did not reload")
        proc.stdin.close()
    proc.stderr.read()
    proc.wait()
    return took if reload else time.monotonic() - ended


def check(kelb, home, project, old, new, big):
    out = subprocess.run([kelb], input=check_text(old, new, big), capture_output=True, text=True,
                         env=env_for(home, project), timeout=120).stdout
    fields = next((l.split() for l in out.splitlines() if l.startswith("STATE")), None)
    if not fields:
        return None, out
    return fields[1:], out


def main():
    kelb, home = sys.argv[1], sys.argv[2]
    rng = random.Random(20261231)
    work = tempfile.mkdtemp(prefix="kelb_killed_")
    started = time.monotonic()
    problems = []
    tally = {}
    try:
        bases, windows = {}, {}
        for name, old, new, big, _ in CASES:
            base = os.path.join(work, "base-" + name)
            os.makedirs(os.path.join(base, "project"))
            subprocess.run([kelb], input=setup_text(old, new, big), capture_output=True, text=True,
                           env=env_for(home, os.path.join(base, "project")), check=True, timeout=120)
            bases[name] = base
        trials = []

        def measure(case):
            name, old, new, big, _ = case
            trial = os.path.join(work, "measure-" + name)
            shutil.copytree(bases[name], trial)
            return run_task(kelb, home, os.path.join(trial, "project"), trial, task_text(name, old, new, big),
                            None, name == "memory")

        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            for case, window in zip(CASES, pool.map(measure, CASES)):
                windows[case[0]] = window
        for case in CASES:
            for k in range(case[4]):
                trials.append((case, k, rng.uniform(0, 1.25 * windows[case[0]])))

        def one(item):
            (name, old, new, big, _), k, delay = item
            trial = os.path.join(work, f"{name}-{k}")
            shutil.copytree(bases[name], trial)
            project = os.path.join(trial, "project")
            run_task(kelb, home, project, trial, task_text(name, old, new, big), delay, name == "memory")
            state, out = check(kelb, home, project, old, new, big)
            journal = os.path.exists(os.path.join(project, ".Data", "___commit"))
            shutil.rmtree(trial, ignore_errors=True)
            return name, k, delay, state, out, journal, (old, new)

        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            for name, k, delay, state, out, journal, (old, new) in pool.map(one, trials):
                where = f"{name} kill {k} at {delay:.3f} s"
                if state is None:
                    problems.append(f"{where}: the next session failed: {out!r}")
                    continue
                counts, unreadable = state[:5], state[6]
                old_state = counts == ["0", "0", "FALSE", "FALSE", "FALSE"]
                new_state = counts == [str(old), str(new), "TRUE", "TRUE", "TRUE"]
                if not (old_state or new_state):
                    problems.append(f"{where}: a mix of old and new: {' '.join(counts)}")
                if unreadable != "0":
                    problems.append(f"{where}: {unreadable} objects could not be read")
                if journal:
                    problems.append(f"{where}: a commit journal was left after the next session")
                kept = tally.setdefault(name, [0, 0, 0])
                kept[0 if old_state else 1 if new_state else 2] += 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for name, _, _, _, _ in CASES:
        if name in tally:
            print(f"{name}: commit and what follows {windows[name] * 1000:.0f} ms; "
                  f"{tally[name][0]} kills left the old objects, {tally[name][1]} the new, {tally[name][2]} a mix")
    print(f"{KILLS} kills in {time.monotonic() - started:.1f} s")
    for p in problems:
        print(p)
    print("killed commit:", "FAILED" if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
