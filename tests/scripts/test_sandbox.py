#!/usr/bin/env python3
"""The folders the suite runs in, and the check that it left the user's alone.

    test_sandbox.py start SANDBOX HOME_DIR   empty SANDBOX, make its project
                                             and home, and record HOME_DIR
    test_sandbox.py check SANDBOX HOME_DIR   HOME_DIR as recorded, byte for
                                             byte, or name what changed

Every test runs with S_PROJ and HOME in SANDBOX (unless it makes folders of
its own), so a test that forgets to isolate itself writes there, never into
the installation home (HOME_DIR, the build's S_HOME, which holds the
default project home users/<user>) or the user's own HOME.
"""
import hashlib
import json
import os
import shutil
import stat
import sys


def snapshot(top):
    """Every entry below top: its kind, mode and contents (or link target)."""
    entries = {}
    for folder, dirs, files in os.walk(top):
        dirs.sort()
        for name in dirs + sorted(files):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, top)
            st = os.lstat(path)
            if stat.S_ISLNK(st.st_mode):
                entries[rel] = ["link", os.readlink(path)]
            elif stat.S_ISDIR(st.st_mode):
                entries[rel] = ["folder", stat.S_IMODE(st.st_mode)]
            else:
                digest = hashlib.sha256()
                with open(path, "rb") as f:
                    for block in iter(lambda: f.read(1 << 20), b""):
                        digest.update(block)
                entries[rel] = ["file", stat.S_IMODE(st.st_mode), st.st_size, digest.hexdigest()]
    return entries


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("start", "check"):
        sys.exit(__doc__)
    action, sandbox, home = sys.argv[1:]
    record = os.path.join(sandbox, "home-before.json")
    if action == "start":
        shutil.rmtree(sandbox, ignore_errors=True)
        for sub in ("project", "home"):
            os.makedirs(os.path.join(sandbox, sub))
        with open(record, "w") as f:
            json.dump(snapshot(home), f)
        return 0
    with open(record) as f:
        before = json.load(f)
    after = snapshot(home)
    changed = []
    for rel in sorted(set(before) | set(after)):
        old, new = before.get(rel), after.get(rel)
        if old == new:
            continue
        if old is None:
            changed.append(f"  added    {rel}")
        elif new is None:
            changed.append(f"  removed  {rel}")
        else:
            changed.append(f"  changed  {rel}")
    if changed:
        print(f"test_sandbox: the suite changed {home}:")
        print("\n".join(changed))
        return 1
    print(f"test_sandbox: {home} is as it was before the suite ({len(after)} entries)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
