#!/usr/bin/python3
"""Worksheets that exportData writes, read back by importData and by an
independent reader.

Usage: worksheets.py kelb home

A frame of numbers, whole numbers, texts, dates and date-times, with a
missing value in each (an empty text for the texts), is written as an Excel workbook (.xls), Lotus 1-2-3
worksheets of both releases (.wks, .wk1) and a Quattro Pro worksheet
(.wq1).  importData reads each back with the same values and column kinds.
xlrd reads the workbook: the names row, NUMBER cells with the values, empty
cells for the missing values, texts, and the dates and date-times as day
counts of the 1900 system (its 29 February 1900 included) with date
formats.  libwps (wks2csv) reads the Lotus and Quattro files: the names,
the numbers and the dates as it formats them.  Then the refusals and
warnings: more rows than a format holds, a Lotus version this writer does
not make, a text longer than a Lotus label; a workbook past 7 MB (whose
allocation table needs sectors of its own list) is read back by both; a cut
worksheet and one with a cell beyond its format's rows are refused.
"""
import datetime
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from s_harness import SHOW_COLUMNS, expect, finish  # noqa: E402

import xlrd  # noqa: E402

PROGRAM = SHOW_COLUMNS + r'''
df <- data.frame(num = c(1.5, NA, -3e10, 0.1), int = c(1, 2, 3, NA))
df$txt <- c("x", "it's \"q\"", "", "last one")
df$day <- timeDate(c("01/02/2001", NA, "02/28/1900", "03/01/1900"))
df$when <- timeDate(c("01/02/2001 10:30:15", "12/31/1999 11:59:59", NA, "02/29/2000 12:00:00"))
for(ext in c("xls", "wks", "wk1", "wq1")) {
	f <- paste("@DIR@/frame.", ext, sep = "")
	exportData(df, f, rowNames = F)
	cat("==", ext, "\n")
	show(importData(f, stringsAsFactors = F))
}
exportData(df, "@DIR@/nonames.xls", rowNames = F, colNames = F)
cat("== nonames\n")
show(importData("@DIR@/nonames.xls", colNameRow = 0, stringsAsFactors = F))
big <- data.frame(a = 1:2100)
r <- try(exportData(big, "@DIR@/big.wks", rowNames = F))
exportData(big, "@DIR@/big.wk1", rowNames = F)
r <- try(exportData(df, "@DIR@/frame.wk3", rowNames = F))
long <- data.frame(n = 1)
long$s <- paste(rep("abcdefghij", 30), collapse = "")
exportData(long, "@DIR@/long.wk1", rowNames = F)
cat("== long", nchar(importData("@DIR@/long.wk1", stringsAsFactors = F)$s), "\n")
wide <- as.data.frame(matrix(as.double(1:(60000 * 8)), ncol = 8))
exportData(wide, "@DIR@/wide.xls", rowNames = F)
w <- importData("@DIR@/wide.xls")
cat("== wide", dim(w), sum(w[[8]]), "\n")
r <- try(exportData(data.frame(a = 1:65536), "@DIR@/tall.xls", rowNames = F))
r <- try(importData("@DIR@/cut.wk1"))
r <- try(importData("@DIR@/far.wq1"))
'''

JULIAN0 = datetime.datetime(1960, 1, 1)


def julian_ms(moment):
    d = moment - JULIAN0
    return '%d/%d' % (d.days, d.seconds * 1000)


DAYS = [datetime.datetime(2001, 1, 2), None, datetime.datetime(1900, 2, 28), datetime.datetime(1900, 3, 1)]
WHENS = [datetime.datetime(2001, 1, 2, 10, 30, 15), datetime.datetime(1999, 12, 31, 11, 59, 59), None,
         datetime.datetime(2000, 2, 29, 12)]


def show_line(tag, cls, values):
    return '%s %s|%s \n' % (tag, cls, '|'.join(values))


def times(moments):
    return [julian_ms(m) if m else 'NA/NA' for m in moments]


FRAME = (show_line('num', 'numeric', ['1.5', 'NA', '-30000000000', '0.1']) +
         show_line('int', 'numeric', ['1', '2', '3', 'NA']) +
         show_line('txt', 'character', ['x', 'it\'s "q"', 'NA', 'last one']) +
         show_line('day', 'timeDate', times(DAYS)) +
         show_line('when', 'timeDate', times(WHENS)))


def serial(moment):
    """The day count of the 1900 system, as the spreadsheets keep it."""
    days = (moment - datetime.datetime(1899, 12, 30)).total_seconds() / 86400
    return days - 1 if days < 61 else days


def check_xlrd(path, names=True):
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    rows = [[(sheet.cell_type(r, c), sheet.cell_value(r, c)) for c in range(sheet.ncols)] for r in range(sheet.nrows)]
    T, N, D, E = xlrd.XL_CELL_TEXT, xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE, xlrd.XL_CELL_EMPTY
    want = [[(T, 'num'), (T, 'int'), (T, 'txt'), (T, 'day'), (T, 'when')]] if names else []
    want += [[(N, 1.5), (N, 1.0), (T, 'x'), (D, serial(DAYS[0])), (D, serial(WHENS[0]))],
             [(E, ''), (N, 2.0), (T, 'it\'s "q"'), (E, ''), (D, serial(WHENS[1]))],
             [(N, -3e10), (N, 3.0), (E, ''), (D, serial(DAYS[2])), (E, '')],
             [(N, 0.1), (E, ''), (T, 'last one'), (D, serial(DAYS[3])), (D, serial(WHENS[3]))]]
    ok = len(rows) == len(want) and all(
        len(a) == len(b) and all(x[0] == y[0] and (x[1] == y[1] if x[0] != D else abs(x[1] - y[1]) < 1e-8)
                                 for x, y in zip(a, b)) for a, b in zip(rows, want))
    expect(ok, '%s read by xlrd:\n%s\n--- expected:\n%s' % (os.path.basename(path), rows, want))


def check_wks2csv(path):
    run = subprocess.run(['wks2csv', path], capture_output=True, text=True)
    lines = run.stdout.strip().splitlines()[1:]  # the first line names the columns Col1 ...
    want = ['"num","int","txt","day","when"',
            '"1.5","1","x","01/02/01","01/02/01"',
            '"","2","it\'s ""q""","","12/31/99"',
            # libwps counts days without the 29 February 1900 that 1-2-3
            # counts, so it shows the day before for dates before March 1900.
            '"-3e+10","3","","02/27/00",""',
            '"0.1","","last one","03/01/00","02/29/00"']
    expect(run.returncode == 0 and lines == want,
           '%s read by wks2csv:\n%s%s--- expected:\n%s' % (os.path.basename(path), run.stdout, run.stderr,
                                                         '\n'.join(want)))


def record(kind, data):
    return struct.pack('<HH', kind, len(data)) + data


def damaged_files(work):
    """A worksheet without its end record, and one with a cell beyond the
    rows its format holds (which would have the reader lay out a grid of
    millions of cells)."""
    cell = record(0x0E, struct.pack('<BHHd', 0x71, 0, 0, 1.5))
    open(os.path.join(work, 'cut.wk1'), 'wb').write(record(0, struct.pack('<H', 0x0406)) + cell)
    far = record(0x0E, struct.pack('<BHHd', 0x71, 255, 60000, 2.5))
    open(os.path.join(work, 'far.wq1'), 'wb').write(record(0, struct.pack('<H', 0x5120)) + cell + far +
                                                    record(1, b''))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    kelb, home = (os.path.abspath(a) for a in sys.argv[1:])
    if shutil.which('wks2csv') is None:
        sys.exit('wks2csv (libwps-tools) is not installed: scripts/setup.sh installs it')
    work = tempfile.mkdtemp()
    try:
        damaged_files(work)
        script = os.path.join(work, 'prog.S')
        open(script, 'w').write(PROGRAM.replace('@DIR@', work))
        run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, cwd=work,
                             env=dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1'))
        out, said = run.stdout, ' '.join(run.stderr.split())
        sections = {}
        for part in out.split('== ')[1:]:
            head, _, body = part.partition('\n')
            sections[head.split()[0]] = (head, body)
        for ext in ('xls', 'wks', 'wk1', 'wq1'):
            got = sections.get(ext, ('', ''))[1]
            expect(got == FRAME, 'importData of frame.%s:\n%s--- expected:\n%s' % (ext, got, FRAME))
        nonames = FRAME.replace('num ', 'Col1 ', 1).replace('int ', 'Col2 ', 1).replace('txt ', 'Col3 ', 1) \
                       .replace('day ', 'Col4 ', 1).replace('when ', 'Col5 ', 1)
        expect(sections.get('nonames', ('', ''))[1] == nonames,
               'importData of nonames.xls:\n%s--- expected:\n%s' % (sections.get('nonames'), nonames))
        check_xlrd(os.path.join(work, 'frame.xls'))
        check_xlrd(os.path.join(work, 'nonames.xls'), names=False)
        for ext in ('wks', 'wk1', 'wq1'):
            check_wks2csv(os.path.join(work, 'frame.' + ext))
        # The refusals name the file and what the format holds; no file is left.
        for text in ('Problem in exportData(big, "%s/big.wks..: Error writing file: %s/big.wks. Lotus 1-2-3 release 1A '
                     'worksheets hold at most 2048 rows and 256 columns; %s/big.wks would need 2101 rows and 1 '
                     'columns.' % (work, work, work),
                     'Problem in exportData(df, "%s/frame.wk..: Error opening file for export - exportData writes Lotus 1-2-3 worksheets as .wks or '
                     '.wk1 files; %s/frame.wk3 names another version.' % (work, work),
                     'exportData: Lotus 1-2-3 release 2 worksheets hold Latin-1 texts of at most 240 characters: in '
                     '%s/long.wk1, 1 text cut to 240 characters.' % work,
                     'Excel worksheets hold at most 65536 rows and 256 columns; %s/tall.xls would need 65537 rows'
                     % work,
                     'The worksheet %s/cut.wk1 is cut short or damaged.' % work,
                     'The worksheet %s/far.wq1 is damaged: it has a cell beyond the 256 columns and 8192 rows of its '
                     'format.' % work):
            expect(' '.join(text.split()) in said, 'no %r in:\n%s' % (text, run.stderr))
        expect('colNames' not in said, 'a warning about colNames: %s' % run.stderr)
        for name in ('big.wks', 'frame.wk3', 'tall.xls'):
            expect(not os.path.exists(os.path.join(work, name)), '%s was left behind' % name)
        expect(sections.get('long', ('', ''))[0].split() == ['long', '240'], 'the long label: %s' % (sections.get('long'),))
        expect(sections.get('wide', ('', ''))[0].split() == ['wide', '60000', '8', str(sum(range(420001, 480001)))],
               'the wide workbook read back by importData: %s' % (sections.get('wide'),))
        wide = os.path.join(work, 'wide.xls')
        expect(os.path.getsize(wide) > 109 * 128 * 512, 'the wide workbook is too small to need a longer list')
        sheet = xlrd.open_workbook(wide).sheet_by_index(0)
        expect((sheet.nrows, sheet.ncols, sheet.cell_value(60000, 7)) == (60001, 8, 480000.0),
               'the wide workbook read by xlrd: %d x %d' % (sheet.nrows, sheet.ncols))
        lotus = subprocess.run(['wks2csv', os.path.join(work, 'big.wk1')], capture_output=True, text=True)
        expect(lotus.stdout.strip().splitlines()[-1] == '"2100"', 'big.wk1 read by wks2csv ends %r'
               % lotus.stdout.strip().splitlines()[-1:])
    finally:
        shutil.rmtree(work)
    finish()


if __name__ == '__main__':
    main()
