"""What the structure checks of scripts/ share: the engine's object files
and the baseline files of known findings, which may only shrink.

A baseline holds one finding per line ('#' lines are comments).  A check
fails on a finding that is not listed and on a listed one that has gone, so
every fix must also shorten the list (--write-baseline rewrites it).
"""
import os
import sys

def unit_of(rel, units):
    """The folder of the layering (a name of the allowed dependencies: "db",
    "graphics/devices") that holds the path rel under src/, the longest
    that fits; None when none holds it."""
    parts = rel.split(os.sep)
    for n in range(len(parts) - 1, 0, -1):
        name = '/'.join(parts[:n])
        if name in units:
            return name
    return None

def object_files(objects, src, folders=None):
    """Maps each object file of the engine to its source path under src
    (x.cc.o -> folder/x.cc).  The objects lie in one directory per layer
    (objects/kelb_core_objects.dir/core/x.cc.o); objects of sources that
    are gone (an old build) do not count."""
    paths = {}
    for dirpath, _, files in os.walk(objects):
        for name in sorted(files):
            if not name.endswith('.o'):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, objects)[:-2]
            layer, _, inside = rel.partition(os.sep)
            if not (layer.startswith('kelb_') and layer.endswith('_objects.dir')):
                continue
            rel = inside
            if folders is not None and unit_of(rel, folders) is None:
                continue
            if os.path.exists(os.path.join(src, rel)):
                paths[path] = rel
    return paths

def read_baseline(path):
    if not os.path.exists(path):
        return set()
    with open(path) as f:
        return {line.rstrip('\n') for line in f if line.strip() and not line.startswith('#')}

def write_baseline(path, header, findings):
    with open(path, 'w') as f:
        f.writelines(f'# {line}\n' if line else '#\n' for line in header)
        f.writelines(line + '\n' for line in sorted(findings))

def compare(findings, baseline, what):
    """The problems of findings against the baseline file: new findings
    (prefixed by what) and listed ones that have gone."""
    known = read_baseline(baseline)
    problems = [f'{what}: {t}' for t in sorted(findings) if t not in known]
    problems += [f'gone, remove it from {baseline}: {t}' for t in sorted(known - set(findings))]
    return problems, known

def finish(name, problems, ok_text):
    for line in problems:
        print(line)
    if problems:
        print(f'{name}: {len(problems)} problems')
        return 1
    print(f'{name}: {ok_text}')
    return 0
