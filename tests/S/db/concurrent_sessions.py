#!/usr/bin/env python3
"""Sessions sharing one project chapter at the same time.

Two and then four kelb sessions run 500 typed tasks each on one chapter:
assignments, reassignments and removals of names of their own and of names
all of them share, plain names and names that need special file names
(upper case, a leading dot).  Values carry their own name, so a session
that reads another object's file under a name reports a mix-up at once.
Afterwards a fresh session checks that every object of a session's own
holds what that session last gave it, that removed ones are gone and that
shared ones are intact; and the .Data directory must hold no file that the
special-names file does not list, no listed file that is missing, and no
temporary.  A session that reads a name another one has just removed is
told that the object is not found, not that its file could not be read.

Usage: concurrent_sessions.py kelb home
"""
import os
import random
import re
import subprocess
import sys
import tempfile

TASKS = 500


def own_names(session):
    # DOS-style legal names, and names that need a special file name.
    return ([f"p{session}n{k}" for k in range(6)] +
            [f"Own{session}K{k}" for k in range(6)] +
            [f".o{session}v{k}" for k in range(3)])


SHARED = [f"sh{k}" for k in range(3)] + [f"Shared{k}" for k in range(5)]


def value_of(name, session, version):
    return f'c("{name}", "{session}", "{version}")'


def script(session, seed):
    """The typed tasks of one session and the final state of its own names."""
    rng = random.Random(seed)
    names = own_names(session)
    state = {}          # own name -> version, for those that exist
    lines = []
    for version in range(TASKS):
        op = rng.random()
        if op < 0.45:
            name = rng.choice(names)
            lines.append(f'assign("{name}", {value_of(name, session, version)}, where = 1)'
                         if name.startswith(".") else f"{name} <- {value_of(name, session, version)}")
            state[name] = version
        elif op < 0.60 and state:
            name = rng.choice(sorted(state))
            lines.append(f'rm("{name}")' if name.startswith(".") else f"rm({name})")
            del state[name]
        elif op < 0.72 and state:
            # Read back an object of one's own: exactly what was stored.
            name = rng.choice(sorted(state))
            want = value_of(name, session, state[name])
            lines.append(f'if(!identical(get("{name}", where = 1), {want})) cat("MIXUP {name}\\n")')
        elif op < 0.88:
            name = rng.choice(SHARED)
            lines.append(f"{name} <- {value_of(name, session, version)}")
        elif op < 0.94:
            name = rng.choice(SHARED)
            lines.append(f'if(exists("{name}", where = 1)) rm({name})')
        else:
            name = rng.choice(SHARED)
            lines.append(f'if(exists("{name}", where = 1)) '
                         f'if(get("{name}", where = 1)[1] != "{name}") cat("MIXUP {name}\\n")')
    return "\n".join(f"invisible({l})" for l in lines) + "\n", state


def environment(home, project):
    env = dict(os.environ)
    env.update(S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=project)
    return env


def check_directory(data):
    """Problems of the .Data directory: orphans, missing files, temporaries."""
    problems = []
    listed = []
    path = os.path.join(data, "___nonfi")
    if os.path.exists(path):
        lines = open(path, encoding="latin-1").read().splitlines()
        if len(lines) % 2:
            problems.append("special-names file of odd length")
        pairs = [(lines[i].strip('"'), lines[i + 1].strip('"')) for i in range(0, len(lines) - 1, 2)]
        names = [n for n, _ in pairs]
        listed = [f for _, f in pairs]
        for dup in {n for n in names if names.count(n) > 1}:
            problems.append(f"{dup} listed twice")
        for dup in {f for f in listed if listed.count(f) > 1}:
            problems.append(f"file {dup} listed twice")
        for name, file in pairs:
            if not os.path.isfile(os.path.join(data, file)):
                problems.append(f"{name} listed as {file}, which is missing")
    for entry in os.listdir(data):
        full = os.path.join(data, entry)
        if not os.path.isfile(full):
            continue
        if re.fullmatch(r"__\d+", entry) and entry not in listed:
            problems.append(f"orphan file {entry}")
        # A journal of images rests once its names are made (___commitd).
        if entry.startswith("___") and entry not in ("___nonfi", "___nonfile", "___commitd"):
            problems.append(f"temporary {entry} left")
    return problems


def run_round(kelb, home, sessions, seed):
    work = tempfile.mkdtemp(prefix="kelb_concurrent_")
    project = os.path.join(work, "project")
    os.mkdir(project)
    env = environment(home, project)
    subprocess.run([kelb], input="x <- 0\n", env=env, text=True, capture_output=True, check=True)
    scripts = [script(s, seed * 100 + s) for s in range(1, sessions + 1)]
    running = [subprocess.Popen([kelb], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, env=env, text=True)
               for _ in scripts]
    for proc, (text, _) in zip(running, scripts):
        proc.stdin.write(text)
        proc.stdin.close()
    problems = []
    for s, proc in enumerate(running, 1):
        out = proc.stdout.read()
        proc.wait()
        # A name another session removed meanwhile is not found, never a failed read.
        problems += [f"session {s}: {line}" for line in out.splitlines()
                     if "MIXUP" in line or "couldn't open file" in line]
        if proc.returncode != 0:
            problems.append(f"session {s} exited with {proc.returncode}")

    checks = []
    for s, (_, state) in enumerate(scripts, 1):
        for name in own_names(s):
            if name in state:
                want = value_of(name, s, state[name])
                checks.append(f'if(!exists("{name}", where = 1)) cat("LOST {name}\\n") else '
                              f'if(!identical(get("{name}", where = 1), {want})) cat("WRONG {name}\\n")')
            else:
                checks.append(f'if(exists("{name}", where = 1)) cat("NOT REMOVED {name}\\n")')
    for name in SHARED:
        checks.append(f'if(exists("{name}", where = 1)) '
                      f'if(get("{name}", where = 1)[1] != "{name}") cat("MIXUP {name}\\n")')
    done = subprocess.run([kelb], input="".join(f"invisible({c})\n" for c in checks), env=env, text=True,
                          capture_output=True)
    problems += [f"final: {line}" for line in (done.stdout + done.stderr).splitlines() if line.strip()]
    problems += check_directory(os.path.join(project, ".Data"))
    subprocess.run(["rm", "-rf", work])
    return problems


def main():
    kelb, home = sys.argv[1], sys.argv[2]
    failed = False
    for sessions in (2, 4):
        problems = run_round(kelb, home, sessions, sessions)
        for p in problems:
            print(f"{sessions} sessions: {p}")
        failed = failed or bool(problems)
    print("concurrent sessions:", "FAILED" if failed else "ok")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
