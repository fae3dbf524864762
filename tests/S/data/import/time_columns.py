#!/usr/bin/python3
"""Date and time columns through SPSS, Stata and SAS files and through text
read by an input format.

Usage: time_columns.py kelb home

1. exportData writes a frame with a time column (with milliseconds and an
   NA) and a date column as Stata, SPSS, SAS transport and SAS 7 files.
   pandas.read_stata must give the same datetimes; the stored numbers
   read by the readstat tool (SPSS: seconds from 1582-10-14) and by
   pandas.read_sas (SAS: days and seconds from 1960-01-01) must be those
   python's datetime gives; importData reads every file back to the same
   timeDate values.
2. A Stata file from pandas with %td and %tc columns is read by importData
   as timeDate columns equal to pandas' datetimes.
3. A CSV from pandas with dates in other layouts is read with
   time.in.format (as the argument and as the option) into timeDate
   columns; with the option at the system's default input format those
   columns stay texts.
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

import pandas as pd

from s_harness import SHOW_COLUMNS, expect, finish, run_s

EPOCH_1960 = datetime.datetime(1960, 1, 1)
EPOCH_SPSS = datetime.datetime(1582, 10, 14)

WHEN = [datetime.datetime(2020, 1, 2, 10, 30, 0, 250000), datetime.datetime(1899, 12, 31, 6), None,
        datetime.datetime(1776, 7, 4, 23, 59, 59)]
DAY = [datetime.datetime(2020, 1, 2), datetime.datetime(1999, 12, 31), datetime.datetime(1776, 7, 4),
       datetime.datetime(1960, 1, 1)]


def julian_ms(when):
    if when is None or pd.isna(when):
        return 'NA/NA'
    delta = when - EPOCH_1960
    return '%d/%d' % (delta.days, delta.seconds * 1000 + delta.microseconds // 1000)


def seconds_from(when, epoch):
    return None if when is None else (when - epoch).total_seconds()


def same_numbers(got, want, what):
    ok = len(got) == len(want) and all(
        (w is None and (g is None or pd.isna(g))) or (w is not None and g is not None and abs(g - w) <= 1e-6)
        for g, w in zip(got, want))
    expect(ok, '%s: %r, expected %r' % (what, got, want))


EXPORT = r'''
df <- data.frame(n = c(1.5, 2, 3, 4))
df$when <- timeDate(c("01/02/2020 10:30:00.250", "12/31/1899 06:00:00", NA, "07/04/1776 23:59:59"))
df$day <- timeDate(c("01/02/2020", "12/31/1999", "07/04/1776", "01/01/1960"))
for(ext in c("dta", "sav", "xpt", "sas7bdat")) exportData(df, paste("@DIR@/frame.", ext, sep = ""), rowNames = F)
'''

IMPORT = SHOW_COLUMNS + r'''
for(ext in c("dta", "sav", "xpt", "sas7bdat")) show(importData(paste("@DIR@/frame.", ext, sep = "")))
show(importData("@DIR@/pandas.dta"))
show(importData("@DIR@/layouts.csv", time.in.format = "%Y.%m.%d %H:%M", stringsAsFactors = F))
show(importData("@DIR@/layouts.csv", time.in.format = "%d-%m-%Y", stringsAsFactors = F))
options(time.in.format = "%Y.%m.%d %H:%M")
show(importData("@DIR@/layouts.csv", stringsAsFactors = F))
options(time.in.format = "[%m[/][.]%d[/][,]%y] [%H[:%M[:%S[.%N]]][%p][[(]%3Z[)]]]")
show(importData("@DIR@/layouts.csv", stringsAsFactors = F))
'''


def readstat_csv(work, name):
    out = os.path.join(work, name + '.csv')
    run = subprocess.run(['readstat', os.path.join(work, name), out], capture_output=True, text=True)
    expect(run.returncode == 0, 'readstat failed on %s: %s' % (name, run.stderr))
    return pd.read_csv(out)


def as_numbers(column, epoch, unit):
    """pandas gives numbers, or datetimes where it knows the format."""
    values = []
    for v in column.tolist():
        if isinstance(v, (pd.Timestamp, datetime.datetime)):
            v = (v.to_pydatetime() - epoch).total_seconds() / unit
        values.append(None if pd.isna(v) else float(v))
    return values


def main():
    kelb, home = sys.argv[1:3]
    work = tempfile.mkdtemp(prefix='kelb-times-')
    try:
        run_s(kelb, home, work, EXPORT)
        # 1. The exported files as other readers see them.
        dta = pd.read_stata(os.path.join(work, 'frame.dta'))
        expect([julian_ms(v) for v in dta['when']] == [julian_ms(v) for v in WHEN], 'Stata when %r' % list(dta['when']))
        expect([julian_ms(v) for v in dta['day']] == [julian_ms(v) for v in DAY], 'Stata day %r' % list(dta['day']))
        sav = readstat_csv(work, 'frame.sav')
        same_numbers(as_numbers(sav['when'], EPOCH_SPSS, 1), [seconds_from(v, EPOCH_SPSS) for v in WHEN], 'SPSS when')
        same_numbers(as_numbers(sav['day'], EPOCH_SPSS, 1), [seconds_from(v, EPOCH_SPSS) for v in DAY], 'SPSS day')
        for name, fmt in [('frame.xpt', 'xport'), ('frame.sas7bdat', 'sas7bdat')]:
            sas = pd.read_sas(os.path.join(work, name), format=fmt)
            same_numbers(as_numbers(sas['when'], EPOCH_1960, 1), [seconds_from(v, EPOCH_1960) for v in WHEN],
                         '%s when' % name)
            same_numbers(as_numbers(sas['day'], EPOCH_1960, 86400),
                         [seconds_from(v, EPOCH_1960) / 86400 for v in DAY], '%s day' % name)
        # 2. and 3. Fixtures from pandas.
        frame = pd.DataFrame({
            'x': [1.5, 2.0, -3.0],
            'd': pd.to_datetime(['2020-01-02', '1960-01-01', '1899-12-31']),
            't': pd.to_datetime(['2021-06-30 12:00:00.250', '1960-01-01 00:00:00', None]),
        })
        frame.to_stata(os.path.join(work, 'pandas.dta'), write_index=False, convert_dates={'d': 'td', 't': 'tc'})
        stamps = [datetime.datetime(2020, 1, 2, 10, 30), datetime.datetime(1999, 12, 31), None]
        days = [datetime.datetime(2020, 1, 2), datetime.datetime(1899, 12, 30), datetime.datetime(2000, 2, 29)]
        pd.DataFrame({
            'stamp': [s.strftime('%Y.%m.%d %H:%M') if s else 'NA' for s in stamps],
            'day': [d.strftime('%d-%b-%Y') for d in days],
        }).to_csv(os.path.join(work, 'layouts.csv'), index=False)

        shown = []
        for line in run_s(kelb, home, work, IMPORT).splitlines():
            tag, rest = line.split(' ', 1)
            parts = rest.strip().split('|')
            shown.append((tag, parts[0], parts[1:]))
        times = lambda values: ('timeDate', [julian_ms(v) for v in values])  # noqa: E731
        want = []
        for _ in range(4):
            want += [('n', 'numeric', ['1.5', '2', '3', '4']), ('when',) + times(WHEN), ('day',) + times(DAY)]
        want += [('x', 'numeric', ['1.5', '2', '-3']), ('d',) + times(frame['d']), ('t',) + times(frame['t'])]
        texts = lambda column: ('character', [v for v in column])  # noqa: E731
        stamp_texts = [s.strftime('%Y.%m.%d %H:%M') if s else 'NA' for s in stamps]
        day_texts = [d.strftime('%d-%b-%Y') for d in days]
        want += [('stamp',) + times(stamps), ('day',) + texts(day_texts)]
        want += [('stamp',) + texts(stamp_texts), ('day',) + times(days)]
        want += [('stamp',) + times(stamps), ('day',) + texts(day_texts)]
        want += [('stamp',) + texts(stamp_texts), ('day',) + texts(day_texts)]
        for k, w in enumerate(want):
            got = tuple(shown[k][:2]) + (shown[k][2],) if k < len(shown) else None
            expect(got == (w[0], w[1], w[2]), 'column %d: %r, expected %r' % (k + 1, got, w))
        expect(len(shown) == len(want), '%d columns shown, %d expected' % (len(shown), len(want)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    finish()


main()
