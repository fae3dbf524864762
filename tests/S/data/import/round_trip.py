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
4. The frame written by exportData as Stata, SPSS and SAS transport files
   is read back by pandas (read_stata, read_sas) and by the readstat tool
   (SPSS to CSV); a Stata file from pandas with a labelled (categorical)
   column, and the SPSS and SAS transport files the readstat tool makes
   from it, are read by importData: the labels become factor levels, or
   stay numbers with valueLabelAsNumber.
5. A dBASE file written by exportData is read by python's dbf; a dBASE
   file made by dbf (text, number, logical and date fields) and an .xls
   workbook made by xlwt (two sheets, a names row, dates) are read by
   importData, the workbook with its page, column and row ranges.
6. A Matlab file written by exportData is read by scipy.io.loadmat, and
   one written by scipy.io.savemat (vectors of doubles and integers, a
   character matrix, a cell array of strings, a matrix that is not a
   column) is read by importData.
pandas, the readstat tool, dbf, xlwt and scipy are required: a machine without
them fails.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
import pandas as pd

from s_harness import SHOW_COLUMNS, expect, failures, run_s

EXPORT_PROGRAM = r'''
df <- data.frame(num = c(1.5, NA, -2.25, 1e10, 0.1), int = c(1, 2, 3, -4, 0),
	txt = c("plain", "with, comma", "with \"quote\"", "", "last"), row.names = c("a", "b", "c", "d", "e"))
df$txt <- as.character(df$txt)
df$fac <- factor(c("lo", "hi", "lo", "mid", "hi"))
df$lgl <- c(T, F, NA, T, F)
df$when <- timeDate(c("01/02/2020 10:30:00", "12/31/1999", "02/29/2000 23:59:59", "07/04/1976", "01/01/1960"))
exportData(df, "@DIR@/frame.csv")
st <- df[, c("num", "int", "txt", "fac")]
names(st)[2] <- "cnt"
exportData(st, "@DIR@/frame.dta", rowNames = F)
exportData(st, "@DIR@/frame.sav", rowNames = F)
exportData(st, "@DIR@/frame.xpt", rowNames = F)
exportData(st, "@DIR@/frame.dbf", rowNames = F)
exportData(st, "@DIR@/frame.mat", rowNames = F)
exportData(df[, c("num", "int", "fac")], "@DIR@/frame.fix", format = "%18.4f %4d %6s", rowNames = F, colNames = F)
'''

IMPORT_PROGRAM = SHOW_COLUMNS + r'''
show(importData("@DIR@/pandas.csv", stringsAsFactors = F))
show(importData("@DIR@/pandas.txt", delimiter = "\t", decimalPoint = ","))
show(importData("@DIR@/labels.dta"))
show(importData("@DIR@/labels.sav"))
show(importData("@DIR@/labels.xpt", stringsAsFactors = F))
cat("asnumber", paste(importData("@DIR@/labels.sav", valueLabelAsNumber = T)$grade, collapse = "|"), "\n")
show(importData("@DIR@/made.dbf", stringsAsFactors = F))
show(importData("@DIR@/book.xls", pageNumber = 2))
show(importData("@DIR@/book.xls", pageNumber = 2, startCol = 2, endCol = 3, startRow = 2))
show(importData("@DIR@/book.xls"))
show(importData("@DIR@/made.mat", stringsAsFactors = F))
h <- openData("@DIR@/long.csv", rowsToRead = 100)
repeat {
	b <- readNextDataRows(h)
	if(length(b) == 0) break
	cat("block", nrow(b), sum(b$v), "\n")
}
'''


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
    """Each shown column by its name; a name shown again (the same data
    through another format) is kept under name#2, name#3 ..."""
    cols = {}
    for line in out.splitlines():
        if line.startswith('block') or line.startswith('asnumber'):
            continue
        tag, rest = line.split(' ', 1)
        parts = rest.rstrip(' ').split('|')
        key, k = tag, 1
        while key in cols:
            k += 1
            key = '%s#%d' % (tag, k)
        cols[key] = (parts[0], parts[1:])
    return cols


def check_stat_files(work):
    """The statistical files exportData wrote, read by pandas and readstat."""
    want_num = [1.5, float('nan'), -2.25, 1e10, 0.1]
    want_txt = ['plain', 'with, comma', 'with "quote"', '', 'last']
    want_fac = ['lo', 'hi', 'lo', 'mid', 'hi']
    dta = pd.read_stata(os.path.join(work, 'frame.dta'))
    same_numbers(dta['num'].tolist(), want_num, 'Stata num')
    same_numbers(dta['cnt'].tolist(), [1, 2, 3, -4, 0], 'Stata cnt')
    expect(dta['txt'].tolist() == want_txt, 'Stata txt %r' % dta['txt'].tolist())
    expect(dta['fac'].tolist() == want_fac, 'Stata fac %r' % dta['fac'].tolist())
    # pandas' transport reader drops a last record that ends in blanks, so
    # pandas checks the first four rows and the readstat tool all of them.
    xpt = pd.read_sas(os.path.join(work, 'frame.xpt'), format='xport')
    same_numbers(xpt['num'].tolist()[:4], want_num[:4], 'SAS transport num (pandas)')
    expect([b.decode() for b in xpt['fac']][:4] == want_fac[:4], 'SAS transport fac %r' % xpt['fac'].tolist())
    for name, what in (('frame.sav', 'SPSS'), ('frame.xpt', 'SAS transport')):
        csv = os.path.join(work, name + '.csv')
        run = subprocess.run(['readstat', os.path.join(work, name), csv], capture_output=True, text=True)
        expect(run.returncode == 0, 'readstat failed on the %s file: %s' % (what, run.stderr))
        if run.returncode == 0:
            back = pd.read_csv(csv, keep_default_na=False, na_values={'num': ['']})
            same_numbers(back['num'].tolist(), want_num, what + ' num')
            same_numbers(back['cnt'].tolist(), [1, 2, 3, -4, 0], what + ' cnt')
            expect(back['txt'].tolist() == want_txt, '%s txt %r' % (what, back['txt'].tolist()))
            expect(back['fac'].tolist() == want_fac, '%s fac %r' % (what, back['fac'].tolist()))


def check_dbase(work):
    import dbf
    table = dbf.Table(os.path.join(work, 'frame.dbf'))
    table.open()
    rows = [list(r) for r in table]
    names = list(table.field_names)
    table.close()
    expect(names == ['num', 'cnt', 'txt', 'fac'], 'dBASE names %r' % names)
    same_numbers([float('nan') if r[0] is None else r[0] for r in rows], [1.5, float('nan'), -2.25, 1e10, 0.1],
                 'dBASE num')
    same_numbers([r[1] for r in rows], [1, 2, 3, -4, 0], 'dBASE cnt')
    expect([r[2].rstrip() for r in rows] == ['plain', 'with, comma', 'with "quote"', '', 'last'],
           'dBASE txt %r' % [r[2] for r in rows])
    expect([r[3].rstrip() for r in rows] == ['lo', 'hi', 'lo', 'mid', 'hi'], 'dBASE fac %r' % [r[3] for r in rows])


def make_dbase_and_excel(work):
    import datetime
    import dbf
    import xlwt
    table = dbf.Table(os.path.join(work, 'made.dbf'), 'name C(12); val N(12,4); flag L; day D')
    table.open(dbf.READ_WRITE)
    for row in [('alpha', 1.5, True, dbf.Date(2020, 1, 2)), ('beta', -2.25, False, dbf.Date(1999, 12, 31)),
                ('gamma', None, None, None)]:
        table.append(row)
    table.close()
    book = xlwt.Workbook()
    first, second = book.add_sheet('first'), book.add_sheet('second')
    first.write(0, 0, 'only')
    first.write(1, 0, 7)
    day = xlwt.easyxf(num_format_str='yyyy-mm-dd')
    for j, head in enumerate(['x', 'label', 'when']):
        second.write(0, j, head)
    for i, (x, label, when) in enumerate([(1.5, 'a', datetime.date(2020, 1, 2)), (2, 'b', datetime.date(2021, 3, 4)),
                                          (-3.25, 'c', datetime.date(1960, 1, 1))]):
        second.write(i + 1, 0, x)
        second.write(i + 1, 1, label)
        second.write(i + 1, 2, when, day)
    book.save(os.path.join(work, 'book.xls'))


def check_dbase_and_excel(shown):
    """Days are counted from 1960-01-01: 2020-01-02 is 21916, 1999-12-31
    is 14609, 2021-03-04 is 22343 (python's datetime)."""
    # dbf writes its field names in capitals, and they are kept.
    expect(shown['NAME'][1] == ['alpha', 'beta', 'gamma'], 'dbf name %r' % (shown['NAME'],))
    same_numbers([float('nan') if v == 'NA' else float(v) for v in shown['VAL'][1]], [1.5, -2.25, float('nan')],
                 'dbf val')
    expect(shown['FLAG'][1] == ['TRUE', 'FALSE', 'NA'], 'dbf flag %r' % (shown['FLAG'],))
    expect(shown['DAY'][1] == ['21916/0', '14609/0', 'NA/NA'], 'dbf day %r' % (shown['DAY'],))
    # x and when were shown first by the pandas files: the workbook's are the later ones.
    same_numbers([float(v) for v in shown['x#2'][1]], [1.5, 2, -3.25], 'xls x')
    expect(shown['label'][0] == 'factor' and shown['label'][1] == ['a', 'b', 'c'], 'xls label %r' % (shown['label'],))
    expect(shown['when#2'][1] == ['21916/0', '22343/0', '0/0'], 'xls when %r' % (shown['when#2'],))
    expect(shown['label#2'][1] == ['b', 'c'] and shown['when#3'][1] == ['22343/0', '0/0'],
           'xls ranges %r %r' % (shown['label#2'], shown['when#3']))
    expect(shown['only'] == ('numeric', ['7']), 'xls first sheet %r' % (shown['only'],))


def check_matlab(work):
    import scipy.io
    m = scipy.io.loadmat(os.path.join(work, 'frame.mat'))
    same_numbers(m['num'].ravel().tolist(), [1.5, float('nan'), -2.25, 1e10, 0.1], 'Matlab num')
    same_numbers(m['cnt'].ravel().tolist(), [1, 2, 3, -4, 0], 'Matlab cnt')
    texts = [c[0] if len(c) else '' for c in m['txt'].ravel()]
    expect(texts == ['plain', 'with, comma', 'with "quote"', '', 'last'], 'Matlab txt %r' % texts)
    scipy.io.savemat(os.path.join(work, 'made.mat'), {
        'mv': np.array([1.5, 2.5, np.nan]), 'mi': np.array([[1], [-2], [3]], dtype=np.int32),
        'mchars': np.array(['ab', 'cd', 'ef']), 'mcell': np.array(['x', 'yy', 'zzz'], dtype=object).reshape(3, 1),
        'square': np.eye(2)})


def check_matlab_import(shown):
    same_numbers([float('nan') if v == 'NA' else float(v) for v in shown['mv'][1]], [1.5, 2.5, float('nan')], 'mat mv')
    same_numbers([float(v) for v in shown['mi'][1]], [1, -2, 3], 'mat mi')
    expect(shown['mchars'][1] == ['ab', 'cd', 'ef'], 'mat chars %r' % (shown['mchars'],))
    expect(shown['mcell'][1] == ['x', 'yy', 'zzz'], 'mat cell %r' % (shown['mcell'],))
    expect('square' not in shown, 'a matrix became a column')


def make_labelled(work):
    """A Stata file with a labelled column from pandas, and the SPSS and
    SAS transport files the readstat tool converts it to."""
    frame = pd.DataFrame({'grade': pd.Categorical(['low', 'high', 'mid', 'low'], categories=['low', 'mid', 'high']),
                          'score': [1.25, 2.5, float('nan'), -4.0]})
    dta = os.path.join(work, 'labels.dta')
    frame.to_stata(dta, write_index=False)
    for out in ('labels.sav', 'labels.xpt'):
        run = subprocess.run(['readstat', dta, os.path.join(work, out)], capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit('readstat could not convert %s: %s' % (out, run.stderr))


def check_labelled(shown, out):
    for key, what in (('grade', 'Stata'), ('grade#2', 'SPSS'), ('grade#3', 'SAS transport')):
        cls, values = shown[key]
        want_cls = 'numeric' if what == 'SAS transport' else 'factor'
        # SAS transport files keep no value labels: the codes come back.
        want = ['0', '2', '1', '0'] if what == 'SAS transport' else ['low', 'high', 'mid', 'low']
        expect(cls == want_cls and values == want, '%s labelled column %r %r' % (what, cls, values))
    for key in ('score', 'score#2', 'score#3'):
        same_numbers([float('nan') if v == 'NA' else float(v) for v in shown[key][1]], [1.25, 2.5, float('nan'), -4.0],
                     'labelled file %s' % key)
    numbers = [line.split()[1] for line in out.splitlines() if line.startswith('asnumber')]
    expect(numbers == ['0|2|1|0'], 'value labels as numbers %r' % numbers)


def check_import(work, out):
    shown = parse_show(out)
    first = second = shown
    check_labelled(shown, out)
    check_dbase_and_excel(shown)
    check_matlab_import(shown)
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
    kelb, home = (os.path.abspath(a) for a in sys.argv[1:])
    work = tempfile.mkdtemp()
    try:
        run_s(kelb, home, work, EXPORT_PROGRAM)
        check_export(work)
        check_stat_files(work)
        check_dbase(work)
        check_matlab(work)
        make_labelled(work)
        make_dbase_and_excel(work)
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
