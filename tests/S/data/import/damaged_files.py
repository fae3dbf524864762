#!/usr/bin/python3
"""Damaged, truncated and half-written data files.

Usage: damaged_files.py kelb home

1. Files that exportData writes (MATLAB, SAS version 7, SAS transport,
   dBASE, Stata, SPSS) are damaged: each byte of the MATLAB dimensions tag
   set to 0xFF, 180 random one-byte changes of each file (seeded), the
   known byte of the SAS version 7 file, and each file cut to half its
   length.  importData never brings the session down; the known cases and
   the cut files are refused with "Cannot read file <name>: damaged ...",
   and no cut file reads back as whole data.
2. Numbers a SAS transport file cannot hold (1e300, -1e300, 1e76, 1e-80)
   and others the writer would clamp (16^62 and more) give a warning
   that counts them; the file reads back with NA for the large ones and 0
   for the small one, the others as written.
3. A writer killed at random points (exportData to CSV and SAS transport,
   write.table, dput and dump, each rewriting its file over and over)
   leaves the file whole: the old contents or the new, never a mix.
"""
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from s_harness import expect, finish, run_s  # noqa: E402

FRAME = r'''
df <- data.frame(num = c(1.5, NA, -2.25, 1e10, 0.1, 7, 8, 9), cnt = c(1, 2, 3, -4, 0, 5, 6, 7),
	txt = c("plain", "with, comma", "q", "", "last", "a", "bb", "ccc"))
df$txt <- as.character(df$txt)
for(ext in c("mat", "sas7bdat", "xpt", "dbf", "dta", "sav"))
	exportData(df, paste("@DIR@/frame.", ext, sep = ""), rowNames = F)
'''

# Reads every file named in files.txt; prints one line per file: its name
# and the error, or "read" with the rows.
READ_ALL = r'''
for(f in scan("@DIR@/files.txt", what = "")) {
	r <- try(importData(f, stringsAsFactors = F), silent = T)
	if(inherits(r, "Error") || inherits(r, "try-error")) cat(f, "error", gsub("\n", " ", as.character(r)), "\n")
	else cat(f, "read", nrow(r), "\n")
}
cat("done\n")
'''


def read_all(kelb, home, work, files):
    with open(os.path.join(work, 'files.txt'), 'w') as out:
        out.write('\n'.join(files) + '\n')
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    script = os.path.join(work, 'read.S')
    with open(script, 'w') as out:
        out.write(READ_ALL.replace('@DIR@', work))
    run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=work,
                         timeout=600)
    lines = {}
    for line in run.stdout.splitlines():
        parts = line.split(' ', 2)
        if len(parts) >= 2:
            lines[os.path.basename(parts[0])] = (parts[1], parts[2] if len(parts) > 2 else '')
    return run, lines


# The dimensions tag of the first array of a version 5 MATLAB file: after
# the header, the array's tag and its flags.
MAT_DIMENSIONS_TAG = 128 + 8 + 16


def check_damaged(kelb, home, work):
    run_s(kelb, home, work, FRAME)
    files = []
    rng = random.Random(1801)
    originals = {}
    for ext in ['mat', 'sas7bdat', 'xpt', 'dbf', 'dta', 'sav']:
        with open(os.path.join(work, 'frame.' + ext), 'rb') as f:
            originals[ext] = f.read()
    known = []  # (file, what the refusal names)

    def put(name, data):
        path = os.path.join(work, name)
        with open(path, 'wb') as out:
            out.write(data)
        files.append(path)

    mat = originals['mat']
    tag = MAT_DIMENSIONS_TAG
    for k in range(8):
        data = bytearray(mat)
        data[tag + k] = 0xFF
        put('dims%d.mat' % k, bytes(data))
        known.append(('dims%d.mat' % k, 'damaged'))
    sas = originals['sas7bdat']
    if len(sas) > 11380:
        data = bytearray(sas)
        data[11380] ^= 0xFF
        put('known.sas7bdat', bytes(data))
        known.append(('known.sas7bdat', 'damaged'))
    for ext, data in originals.items():
        for k in range(180):
            at = rng.randrange(len(data))
            mutated = bytearray(data)
            mutated[at] = rng.randrange(256)
            put('m%03d_%d.%s' % (k, at, ext), bytes(mutated))
        put('cut.' + ext, data[:len(data) // 2])
        known.append(('cut.' + ext, 'damaged'))
    run, lines = read_all(kelb, home, work, files)
    expect(run.returncode == 0 and 'done' in run.stdout,
           'a damaged file brought the session down (status %d): %s' % (run.returncode, run.stderr[-2000:]))
    for name, what in known:
        got = lines.get(name)
        expect(got is not None and got[0] == 'error' and ('Cannot read file ' + os.path.join(work, name) + ': ' + what)
               in got[1], '%s: %r' % (name, got))
        expect(got is None or 'ReadStat' not in got[1], '%s names ReadStat: %r' % (name, got))
    for name, got in lines.items():
        expect('ReadStat' not in got[1] and 'errno' not in got[1], '%s: %r' % (name, got))


LIMITS = r'''
x <- data.frame(v = c(1e300, -1e300, 1e76, 1e-80, 1, -2.5, 4.5e74, -4.53e74, 6e-79))
options(warn = 2)
r <- try(exportData(x, "@DIR@/limits.xpt", rowNames = F), silent = T)
options(warn = 0)
cat("warning:", gsub("\n", " ", as.character(r)), "\n")
y <- importData("@DIR@/limits.xpt")
cat("values:", format(y$v), "\n")
'''


def check_limits(kelb, home, work):
    out = run_s(kelb, home, work, LIMITS, problems_allowed=True)
    want = ('exportData: 5 values cannot be held in the SAS transport file %s/limits.xpt and were changed: 4 of '
            'magnitude 4.523e+74 or more (or infinite) written as missing, 1 of magnitude below 5.398e-79 written '
            'as 0' % work)
    expect(want in out, 'SAS transport limits warning:\n%s' % out)
    values = [line for line in out.splitlines() if line.startswith('values:')]
    got = [None if v == 'NA' else float(v) for v in values[0].split()[1:]] if len(values) == 1 else None
    expect(got == [None, None, None, 0.0, 1.0, -2.5, 4.5e74, None, 6e-79], 'SAS transport values: %r' % values)


# Each writer rewrites its file for ever, each time with one value k in
# every row (k = 1, 2, ...); the first whole file is written before the loop.
WRITERS = {
    'csv': ('exportData(data.frame(v = rep(k, 4000)), f, rowNames = F)', 'data.csv'),
    'xpt': ('exportData(data.frame(v = rep(k, 4000)), f, rowNames = F)', 'data.xpt'),
    'table': ('write.table(data.frame(v = rep(k, 4000)), f)', 'data.txt'),
    'dput': ('dput(rep(k, 4000), f)', 'data.q'),
    'dump': ('{ dumped <- rep(k, 4000); dump("dumped", f) }', 'data.dump'),
}


def whole(kind, path):
    """The one value of a whole file, or None for a file that is not whole."""
    try:
        if kind == 'xpt':
            import pandas as pd
            frame = pd.read_sas(path, format='xport')
            values = set(frame['V'].tolist()) if 'V' in frame else set(frame['v'].tolist())
            return values.pop() if len(frame) == 4000 and len(values) == 1 else None
        text = open(path).read()
    except Exception:  # noqa: BLE001 - any failure to read is a file that is not whole
        return None
    if kind == 'csv':
        rows = text.split('\n')
        return rows[1] if rows[0] == '"v"' and len(rows) == 4002 and rows[-1] == '' and len(set(rows[1:-1])) == 1 else None
    if kind == 'table':
        rows = text.split('\n')[1:-1]
        values = {r.split(' ')[1] for r in rows}
        return values.pop() if len(rows) == 4000 and len(values) == 1 and text.endswith('\n') else None
    body = text.split('<-', 1)[1] if kind == 'dump' else text
    if not body.strip().endswith(')'):
        return None
    values = [v.strip() for v in body.strip()[body.strip().index('(') + 1:-1].split(',')]
    return values[0] if len(values) == 4000 and len(set(values)) == 1 else None


def check_kills(kelb, home, work):
    rng = random.Random(77)
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    for kind, (write, name) in WRITERS.items():
        path = os.path.join(work, name)
        script = os.path.join(work, 'write_%s.S' % kind)
        with open(script, 'w') as out:
            out.write('f <- "%s"\nk <- 0\n%s\ncat("ready\\n")\nrepeat { k <- k + 1; %s }\n' % (path, write, write))
        seen = set()
        # Eight kills at random points; on a slow machine more, waiting
        # longer, until one has come after a rewrite.
        for round in range(12):
            if round >= 8 and len(seen) > 1:
                break
            child = subprocess.Popen([kelb, '/BATCH', script], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     env=env, cwd=work)
            child.stdout.readline()  # the first whole file is there
            time.sleep(rng.uniform(0.0, 0.4) if round < 8 else 0.5 * (round - 6))
            child.send_signal(signal.SIGKILL)
            child.wait()
            child.stdout.close()
            value = whole(kind, path)
            expect(value is not None, '%s: a killed writer left a file that is not whole (round %d)' % (kind, round))
            seen.add(value)
        expect(len(seen) > 1, '%s: the writer was never killed after a rewrite' % kind)


def main():
    kelb, home = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        check_damaged(kelb, home, work)
        check_limits(kelb, home, work)
        check_kills(kelb, home, work)
    finish()


if __name__ == '__main__':
    main()
