#!/usr/bin/python3
"""Data frames through files written and read by independent tools.

Usage: round_trip.py kelb home

1. A held-out frame (numbers with NA, integers, texts with quotes and
   commas, a factor, logicals, times) is written by exportData as CSV and
   as fixed-format text with format items, and read back by pandas
   (read_csv, read_fwf): the values must equal the frame's.
2. pandas writes a CSV (floats with NaN and infinities, integers, texts,
   dates and times) and a tab-delimited file with a decimal comma; importData
   reads them and prints each column: the values must equal pandas'.
3. A 250-row file from pandas read by openData in blocks of 100.
pandas is required: a machine without it fails, it does not skip.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
import pandas as pd

EXPORT_PROGRAM = r'''
df <- data.frame(num = c(1.5, NA, -2.25, 1e10, 0.1), int = c(1, 2, 3, -4, 0),
	txt = c("plain", "with, comma", "with \"quote\"", "", "last"), row.names = c("a", "b", "c", "d", "e"))
df$txt <- as.character(df$txt)
df$fac <- factor(c("lo", "hi", "lo", "mid", "hi"))
df$lgl <- c(T, F, NA, T, F)
df$when <- timeDate(c("01/02/2020 10:30:00", "12/31/1999", "02/29/2000 23:59:59", "07/04/1976", "01/01/1960"))
exportData(df, "@DIR@/frame.csv")
exportData(df[, c("num", "int", "fac")], "@DIR@/frame.fix", format = "%18.4f %4d %6s", rowNames = F, colNames = F)
'''

IMPORT_PROGRAM = r'''
show <- function(x) {
	for(tag in names(x)) {
		v <- x[[tag]]
		if(inherits(v, "timeDate")) v <- paste(v@.Data[[1]], v@.Data[[2]], sep = "/")
		else if(is.factor(v)) v <- as.character(v)
		cat(tag, paste(class(x[[tag]])[1], paste(as.character(v), collapse = "|"), sep = "|"), "\n")
	}
}
show(importData("@DIR@/pandas.csv", stringsAsFactors = F))
show(importData("@DIR@/pandas.txt", delimiter = "\t", decimalPoint = ","))
h <- openData("@DIR@/long.csv", rowsToRead = 100)
repeat {
	b <- readNextDataRows(h)
	if(length(b) == 0) break
	cat("block", nrow(b), sum(b$v), "\n")
}
'''


def run_s(kelb, home, work, program):
    script = os.path.join(work, 'prog.S')
    open(script, 'w').write(program.replace('@DIR@', work))
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=work)
    if run.returncode != 0 or 'Problem' in run.stdout or run.stderr.strip():
        sys.exit('the S program failed:\n%s%s' % (run.stdout, run.stderr))
    return run.stdout


failures = []


def expect(ok, what):
    if not ok:
        failures.append(what)


def same_numbers(got, want, what):
    ok = len(got) == len(want) and all(
        (math.isnan(g) and math.isnan(w)) or g == w or abs(g - w) <= 1e-13 * abs(w) for g, w in zip(got, want))
    expect(ok, '%s: %r, expected %r' % (what, list(got), list(want)))


def check_export(work):
    frame = pd.read_csv(os.path.join(work, 'frame.csv'), index_col=0, keep_default_na=False,
                        na_values={'num': [''], 'lgl': ['']})
    expect(list(frame.index) == ['a', 'b', 'c', 'd', 'e'], 'row names %r' % list(frame.index))
    expect(list(frame.columns) == ['num', 'int', 'txt', 'fac', 'lgl', 'when'], 'names %r' % list(frame.columns))
    same_numbers(frame['num'].tolist(), [1.5, float('nan'), -2.25, 1e10, 0.1], 'CSV num')
    same_numbers(frame['int'].tolist(), [1, 2, 3, -4, 0], 'CSV int')
    expect(frame['txt'].tolist() == ['plain', 'with, comma', 'with "quote"', '', 'last'], 'CSV txt %r' % frame['txt'].tolist())
    expect(frame['fac'].tolist() == ['lo', 'hi', 'lo', 'mid', 'hi'], 'CSV fac %r' % frame['fac'].tolist())
    lgl = frame['lgl'].tolist()
    expect(lgl[0] is True or lgl[0] == True, 'CSV lgl %r' % lgl)  # noqa: E712
    expect([str(v) for v in lgl] == ['True', 'False', 'nan', 'True', 'False'], 'CSV lgl %r' % lgl)
    when = pd.to_datetime(frame['when'])
    want = pd.to_datetime(['2020-01-02 10:30:00', '1999-12-31', '2000-02-29 23:59:59', '1976-07-04', '1960-01-01'])
    expect(list(when) == list(want), 'CSV when %r' % list(when))
    fix = pd.read_fwf(os.path.join(work, 'frame.fix'), widths=[18, 4, 6], header=None, names=['num', 'int', 'fac'])
    same_numbers(fix['num'].tolist(), [1.5, float('nan'), -2.25, 1e10, 0.1], 'fixed num')
    same_numbers(fix['int'].tolist(), [1, 2, 3, -4, 0], 'fixed int')
    expect(fix['fac'].tolist() == ['lo', 'hi', 'lo', 'mid', 'hi'], 'fixed fac %r' % fix['fac'].tolist())


def parse_show(out):
    cols = {}
    for line in out.splitlines():
        if line.startswith('block'):
            continue
        tag, rest = line.split(' ', 1)
        parts = rest.rstrip(' ').split('|')
        cols[tag] = (parts[0], parts[1:])
    return cols


def check_import(work, out):
    shown = parse_show(out)
    first = second = shown
    num = PANDAS_FRAME['num']
    expect(first['num'][0] == 'numeric', 'class of num %r' % first['num'][0])
    same_numbers([float('nan') if s == 'NA' else float(s) for s in first['num'][1]], num.tolist(), 'import num')
    same_numbers([float(s) for s in first['cnt'][1]], PANDAS_FRAME['cnt'].tolist(), 'import cnt')
    expect(first['txt'][1] == ['a,b', 'say "hi"', 'NA', 'plain'], 'import txt %r' % first['txt'][1])
    days = (PANDAS_FRAME['when'] - pd.Timestamp('1960-01-01'))
    want = ['%d/%d' % (d.days, d.seconds * 1000 + d.microseconds // 1000) for d in days]
    expect(first['when'][0] == 'timeDate' and first['when'][1] == want, 'import when %r, expected %r' % (first['when'], want))
    same_numbers([float(s) for s in second['x'][1]], [1.25, -3.5, 1000.0, 0.0], 'decimal comma x')
    expect(second['g'][0] == 'factor' and second['g'][1] == ['u', 'v', 'u', 'w'], 'tab g %r' % (second['g'],))
    blocks = [line.split() for line in out.splitlines() if line.startswith('block')]
    expect([b[1] for b in blocks] == ['100', '100', '50'], 'blocks %r' % blocks)
    sums = [float(b[2]) for b in blocks]
    v = LONG['v'].to_numpy()
    same_numbers(sums, [v[:100].sum(), v[100:200].sum(), v[200:].sum()], 'block sums')


PANDAS_FRAME = pd.DataFrame({
    'num': [0.1, float('nan'), float('inf'), -1.0 / 3.0],
    'cnt': [1, -2, 3, 40000],
    'txt': ['a,b', 'say "hi"', None, 'plain'],
    'when': pd.to_datetime(['2021-06-30 12:00:00.250', '1960-01-01 00:00:00', '1899-12-31 06:00:00',
                            '2038-01-19 03:14:07']),
})
LONG = pd.DataFrame({'v': np.arange(250) * 0.5, 'g': ['k%d' % (i % 7) for i in range(250)]})


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    kelb, home = sys.argv[1:]
    work = tempfile.mkdtemp()
    try:
        run_s(kelb, home, work, EXPORT_PROGRAM)
        check_export(work)
        PANDAS_FRAME.to_csv(os.path.join(work, 'pandas.csv'), index=False, float_format='%.17g',
                            date_format='%Y-%m-%d %H:%M:%S.%f')
        pd.DataFrame({'x': [1.25, -3.5, 1000.0, 0.0], 'g': ['u', 'v', 'u', 'w']}).to_csv(
            os.path.join(work, 'pandas.txt'), sep='\t', decimal=',', index=False)
        LONG.to_csv(os.path.join(work, 'long.csv'), index=False)
        out = run_s(kelb, home, work, IMPORT_PROGRAM)
        check_import(work, out)
    finally:
        shutil.rmtree(work)
    if failures:
        sys.exit('\n'.join(failures))
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
