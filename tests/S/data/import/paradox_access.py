#!/usr/bin/python3
"""Paradox tables through pxlib, and the open paths of Access files.

Usage: paradox_access.py kelb home paradox_tool

1. paradox_tool (a small C program over pxlib) writes a table of text,
   short and long integers, numbers, logicals, dates and timestamps with
   nulls in every kind; importData must give the values the tool wrote,
   the dates and timestamps as timeDate objects on the same calendar days
   and times (python's datetime places them).
2. exportData writes a held-out frame (numbers with NA, integers, texts,
   a factor, logicals, times with and without a time of day) as a Paradox
   table; paradox_tool dumps it: the values must be the frame's.
   Names over 25 characters and texts over 255 are refused, not cut, and
   a file that is not a Paradox table is an error naming it.
3. Access files are read only: exporting one is refused with the
   no-writer message; a missing file and a file that is not an Access
   database are errors naming the file, not an empty frame.  (mdbtools
   has no writer and this machine has no other maker of .mdb files, so no
   Access table is read here.)
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

from s_harness import SHOW_COLUMNS, expect, finish, run_s

EPOCH = datetime.datetime(1960, 1, 1)


def julian_ms(when):
    """The (julian day from 1960-01-01, ms of the day) pair of a datetime."""
    delta = when - EPOCH
    return delta.days, delta.seconds * 1000 + delta.microseconds // 1000


PROGRAM = SHOW_COLUMNS + r'''
show(importData("@DIR@/made.db", stringsAsFactors = F))
df <- data.frame(num = c(1.5, NA, -2.25, 1e10), int = c(1, 2, 3, -4))
df$txt <- c("plain", "", "with \"quote\"", "last")
df$fac <- factor(c("lo", "hi", "lo", "mid"))
df$lgl <- c(T, NA, F, T)
df$when <- timeDate(c("01/02/2020 10:30:00", "12/31/1899 06:00:00", "02/29/2000 23:59:59", NA))
df$day <- timeDate(c("01/02/2020", "12/31/1999", "07/04/1776", "01/01/1960"))
exportData(df, "@DIR@/frame.db", rowNames = F)
failed <- function(tag, r) cat(tag, inherits(r, "Error"), if(inherits(r, "Error")) r$message, "\n")
failed("export-mdb", try(exportData(df, "@DIR@/frame.mdb"), silent = T))
failed("long-name", try(exportData(data.frame(a.name.of.twenty.six.chars = 1.5), "@DIR@/long.db", rowNames = F), silent = T))
wide <- data.frame(n = 1:2)
wide$txt <- c("short", paste(rep("x", 256), collapse = ""))
failed("wide-text", try(exportData(wide, "@DIR@/wide.db", rowNames = F), silent = T))
failed("absent-mdb", try(importData("@DIR@/absent.mdb"), silent = T))
failed("junk-mdb", try(importData("@DIR@/junk.mdb"), silent = T))
failed("junk-db", try(importData("@DIR@/junk.db"), silent = T))
'''


def main():
    kelb, home, tool = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix='kelb-paradox-')
    try:
        if subprocess.run([tool, 'make', os.path.join(work, 'made.db')]).returncode != 0:
            sys.exit('paradox_tool could not write the fixture')
        open(os.path.join(work, 'junk.mdb'), 'w').write('this is not an Access database\n' * 200)
        open(os.path.join(work, 'junk.db'), 'w').write('this is not a Paradox table\n' * 200)
        out = run_s(kelb, home, work, PROGRAM, problems_allowed=True)
        lines = {}
        for line in out.splitlines():
            tag, _, rest = line.partition(' ')
            lines[tag] = rest.strip()
        # 1. The fixture as the tool wrote it.
        want = {
            'name': 'character|alpha|beta|NA',
            'qty': 'numeric|3|-2|NA',
            'big': 'numeric|100000|-7|NA',
            'price': 'numeric|1.5|NA|-2.25',
            'ok': 'character|TRUE|FALSE|NA',
            'born': 'timeDate|%d/%d|%d/%d|NA/NA' % (julian_ms(datetime.datetime(2020, 1, 2)) +
                                                    julian_ms(datetime.datetime(1960, 1, 1))),
            'stamp': 'timeDate|%d/%d|%d/%d|NA/NA' % (julian_ms(datetime.datetime(2020, 1, 2, 10, 30)) +
                                                     julian_ms(datetime.datetime(1899, 12, 30, 6))),
        }
        for tag, value in want.items():
            expect(lines.get(tag) == value, 'import %s: %r, expected %r' % (tag, lines.get(tag), value))
        # 2. The exported frame as pxlib reads it.
        dump = subprocess.run([tool, 'dump', os.path.join(work, 'frame.db')], capture_output=True, text=True)
        expect(dump.returncode == 0, 'paradox_tool could not read the exported table: %s' % dump.stderr)
        rows = [line.split('\t') for line in dump.stdout.splitlines()]
        # Field kinds: 6 number, 1 text, 21 timestamp, 2 date.
        expect(rows and rows[0] == ['num:6', 'int:6', 'txt:1', 'fac:1', 'lgl:1', 'when:21', 'day:2'],
               'exported fields %r' % (rows[:1],))
        want_rows = [
            ['1.5', '1', 'plain', 'lo', 'TRUE', '2020-01-02 10:30:00.000', '2020-01-02'],
            ['NA', '2', 'NA', 'hi', 'NA', '1899-12-31 06:00:00.000', '1999-12-31'],
            ['-2.25', '3', 'with "quote"', 'lo', 'FALSE', '2000-02-29 23:59:59.000', '1776-07-04'],
            ['10000000000', '-4', 'last', 'mid', 'TRUE', 'NA', '1960-01-01'],
        ]
        expect(rows[1:] == want_rows, 'exported rows %r' % rows[1:])
        # 3. Access: refused writes, errors for files that are not databases.
        for tag, text in [('export-mdb', "No writer for file type 'access' (Microsoft Access File) is available"),
                          ('long-name', "The name 'a.name.of.twenty.six.chars' cannot be a Paradox field name"),
                          ('wide-text', "longer than the 255 characters of a Paradox field"),
                          ('absent-mdb', 'Cannot open Access file %s/absent.mdb' % work),
                          ('junk-mdb', 'Cannot open Access file %s/junk.mdb' % work),
                          ('junk-db', 'Cannot open Paradox file %s/junk.db' % work)]:
            got = lines.get(tag, '')
            expect(got.startswith('T') and text in got, '%s: %r, expected an error with %r' % (tag, got, text))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    finish()


main()
