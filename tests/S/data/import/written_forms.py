#!/usr/bin/python3
"""What exportData makes of names, missing values and dates, seen by
independent readers.
Usage: written_forms.py kelb home
1. SPSS (portable and system), Stata and SAS (transport and version 7)
   files written from a frame with lower-case, long, clashing, reserved
   and non-letter names are read by the readstat tool: the names are legal
   for the kind of file (portable files: upper case, at most 8 characters)
   and distinct, and the values are those written.
2. A not-a-number that is not NA is written to CSV as missing while the
   switch of s_set_use_stqv_is_na is on, and as a number once it is off;
   the call hands back the setting in force.
3. Dates and times in CSV, fixed-format and HTML files follow
   time.out.format (the argument, else the option); python's datetime,
   parsing the text by the matching strptime format, gives the moments
   written.
"""
import datetime
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

import pandas as pd

from s_harness import expect, finish, run_s

NAMES = ['alpha', 'a very long name', 'alphabet1', 'alphabet2', '2nd', 'to', 'x.y.', 'in']

PROGRAM = r'''
df <- data.frame(a = c(1.5, 2, NA), b = c(1, 2, 3), c = c("u", "v", "w"), d = c(4.25, 5, 6),
	e = c(7, 8, 9), f = c(10, 11, 12), g = c(13, 14, 15), h = c(16, 17, 18))
df$c <- as.character(df$c)
names(df) <- c("alpha", "a very long name", "alphabet1", "alphabet2", "2nd", "to", "x.y.", "in")
for(ext in c("por", "sav", "dta", "xpt", "sas7bdat")) exportData(df, paste("@DIR@/names.", ext, sep = ""), rowNames = F)
z <- as.double(0)
nan <- data.frame(v = c(1.5, z/z, NA))
exportData(nan, "@DIR@/nan_on.csv", rowNames = F)
cat("was", .C("s_set_use_stqv_is_na", as.integer(0))[[1]], "\n")
exportData(nan, "@DIR@/nan_off.csv", rowNames = F)
cat("now", .C("s_set_use_stqv_is_na", as.integer(-1))[[1]], "\n")
cat("was", .C("s_set_use_stqv_is_na", as.integer(1))[[1]], "\n")
tm <- data.frame(n = c(1, 2, 3))
tm$when <- timeDate(c("01/02/2020 10:30:05", "12/31/1899 06:00:00", "07/04/1776 23:59:59"))
tm$day <- timeDate(c("01/02/2020", "02/29/2000", "07/04/1776"))
exportData(tm, "@DIR@/iso.csv", rowNames = F)
exportData(tm, "@DIR@/arg.csv", rowNames = F, time.out.format = "%d %b %Y, %H:%M:%S")
exportData(tm, "@DIR@/arg.html", rowNames = F, time.out.format = "%Y/%m/%d %H.%M.%S")
options(time.out.format = "%Y%02m%02d")
exportData(tm[, c("n", "day")], "@DIR@/opt.fix", rowNames = F, colNames = F, format = "%3d %10s")
'''

WHEN = [datetime.datetime(2020, 1, 2, 10, 30, 5), datetime.datetime(1899, 12, 31, 6),
        datetime.datetime(1776, 7, 4, 23, 59, 59)]
DAY = [datetime.datetime(2020, 1, 2), datetime.datetime(2000, 2, 29), datetime.datetime(1776, 7, 4)]


# Per kind of file: the pattern of a legal name, and its reserved words.
SPSS_RESERVED = {'ALL', 'AND', 'BY', 'EQ', 'GE', 'GT', 'LE', 'LT', 'NE', 'NOT', 'OR', 'TO', 'WITH'}
LEGAL = {
    'por': (r'[A-Z@][A-Z0-9_.@#$]{0,7}', SPSS_RESERVED),
    'sav': (r'[A-Za-z@][A-Za-z0-9_.@#$]{0,63}', SPSS_RESERVED),
    'dta': (r'[A-Za-z_][A-Za-z0-9_]{0,31}', {'in', 'if', 'with', 'using', 'byte', 'int'}),
    'xpt': (r'[A-Za-z_][A-Za-z0-9_]{0,7}', set()),
    'sas7bdat': (r'[A-Za-z_][A-Za-z0-9_]{0,31}', set()),
}


def check_names(work):
    for ext, (pattern, reserved) in LEGAL.items():
        out = os.path.join(work, 'names-%s.csv' % ext)
        run = subprocess.run(['readstat', os.path.join(work, 'names.' + ext), out], capture_output=True, text=True)
        expect(run.returncode == 0, 'readstat failed on the %s file: %s' % (ext, run.stderr))
        if run.returncode != 0:
            continue
        got = pd.read_csv(out)
        names = list(got.columns)
        legal = all(re.fullmatch(pattern, n) and not n.endswith('.') for n in names)
        upper = {n.upper() for n in names}
        expect(legal and len(upper) == len(NAMES) and not upper & {w.upper() for w in reserved},
               '%s names not legal and distinct: %r' % (ext, names))
        expect(names[0].upper() == 'ALPHA' and names[1].upper().startswith('A_VERY'), '%s names: %r' % (ext, names))
        first = got.iloc[:, 0].tolist()
        expect(first[:2] == [1.5, 2.0] and math.isnan(first[2]), '%s values: %r' % (ext, first))
        expect(got.iloc[:, 2].tolist() == ['u', 'v', 'w'], '%s texts: %r' % (ext, got.iloc[:, 2].tolist()))
        expect(got.iloc[:, 6].tolist() == [13, 14, 15], '%s last column: %r' % (ext, got.iloc[:, 6].tolist()))
    por = list(pd.read_csv(os.path.join(work, 'names-por.csv')).columns)
    expect(por[0] == 'ALPHA', 'portable names are not upper case: %r' % por)


def check_nan(work, out):
    on = open(os.path.join(work, 'nan_on.csv')).read().splitlines()
    off = open(os.path.join(work, 'nan_off.csv')).read().splitlines()
    expect(on[2] == on[3] and on[2] != 'NaN', 'switch on: a NaN is not written as missing: %r' % on)
    expect(off[2] == 'NaN' and off[3] == on[3], 'switch off: NaN should be written as a number: %r' % off)
    expect(out.split() == ['was', '1', 'now', '0', 'was', '0'], 'the switch reported %r' % out)


def times_of(texts, fmt):
    return [datetime.datetime.strptime(t.strip().strip('"'), fmt) for t in texts]


def check_times(work):
    iso = pd.read_csv(os.path.join(work, 'iso.csv'), dtype=str)
    expect(times_of(iso['when'], '%Y-%m-%d %H:%M:%S') == WHEN, 'ISO times: %r' % iso['when'].tolist())
    expect(times_of(iso['day'], '%Y-%m-%d') == DAY, 'ISO days: %r' % iso['day'].tolist())
    arg = pd.read_csv(os.path.join(work, 'arg.csv'), dtype=str)
    expect(times_of(arg['when'], '%d %b %Y, %H:%M:%S') == WHEN, 'times by the argument: %r' % arg['when'].tolist())
    expect(times_of(arg['day'], '%d %b %Y, %H:%M:%S') == DAY, 'days by the argument: %r' % arg['day'].tolist())
    html = open(os.path.join(work, 'arg.html')).read()
    cells = re.findall(r'<td>([^<]*)</td>', html)
    expect(times_of(cells[1::3], '%Y/%m/%d %H.%M.%S') == WHEN, 'HTML times: %r' % cells)
    fix = open(os.path.join(work, 'opt.fix')).read().splitlines()
    expect(times_of([line[3:] for line in fix], '%Y%m%d') == DAY, 'fixed-format days by the option: %r' % fix)


def main():
    kelb, home = sys.argv[1:3]
    work = tempfile.mkdtemp(prefix='kelb-written-')
    try:
        out = run_s(kelb, home, work, PROGRAM)
        check_names(work)
        check_nan(work, '\n'.join(l for l in out.splitlines() if l.startswith(('was', 'now'))))
        check_times(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    finish()


if __name__ == '__main__':
    main()
