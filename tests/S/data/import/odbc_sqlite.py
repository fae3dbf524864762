#!/usr/bin/python3
"""Imports and exports through ODBC to an SQLite database.

Usage: odbc_sqlite.py kelb home

A test-local odbcinst.ini names the SQLite ODBC driver and odbc.ini a data
source over a database that python's sqlite3 fills (ODBCSYSINI and ODBCINI
point at them).  importData reads a table whose name holds a double quote
and a query; a row filter whose text value holds a quote picks the right
rows; exportData creates a table, appends to it, and refuses an existing
table without append; a user name holding ";DRIVER=..." stays a value (the
connection still reaches the SQLite driver, not the named library).  The
tables are read back by sqlite3.  unixODBC and the SQLite driver are
required: a machine without them fails.
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from s_harness import missing_in_order  # noqa: E402

DRIVER = '/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so'

PROGRAM = r'''
t <- importData(type = "odbc", odbcConnection = "DSN=kelbtest", table = "we\"ird", stringsAsFactors = F)
t
sapply(t, function(x) class(x)[1])
r <- try(importData("a;DRIVER=/no/such.so", type = "odbc", table = "plain"))
importData(type = "odbc", odbcConnection = "DSN=kelbtest", odbcSqlQuery = "SELECT name, score FROM plain WHERE score > 1 ORDER BY score")
importData(type = "odbc", odbcConnection = "DSN=kelbtest", table = "we\"ird", filter = "name == 'o''brien'")
importData("kelbtest", type = "odbc", user = "x;DRIVER=/no/such/library.so", table = "plain")
df <- data.frame(a = c(1.5, NA, 3), b = c("x", "it's", "z"))
exportData(df, "kelbtest", type = "odbc", odbcTable = "out\"t", rowNames = F)
exportData(df, "kelbtest", type = "odbc", odbcTable = "out\"t", rowNames = F, append = T)
r <- try(exportData(df, "kelbtest", type = "odbc", odbcTable = "out\"t", rowNames = F))
r <- try(importData(type = "odbc", odbcConnection = "DSN=kelbtest", table = "nosuch"))
options(stattran.trace = 3, stattran.trace.logfile = "@LOG@")
x <- importData("kelbtest", type = "odbc", user = "me", password = "s3cret;x", table = "plain")
exportData(df, "kelbtest", type = "odbc", odbcTable = "traced", odbcConnection = "DSN=kelbtest;PWD={s3cret;x}", rowNames = F)
options(stattran.trace = 0)
'''

EXPECTED = '''       name score 
1   plain     1.5
2   o'brien    NA
3 \\"quo\\"     3.0
        name       score
 "character"   "numeric"
  name score 
1    b     2
     name score 
1 o'brien    NA
  name score 
1    a     1
2    b     2
'''

# The refusals, in the order they are raised (the error stream).
REFUSALS = [
    "'a;DRIVER=/no/such.so' is not a data source name",
    'The table out"t exists in the data source (table exists)',
    'no such table: nosuch',
]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    kelb, home = (os.path.abspath(a) for a in sys.argv[1:])
    if not os.path.exists(DRIVER):
        sys.exit('the SQLite ODBC driver is not installed (libsqliteodbc): %s' % DRIVER)
    work = tempfile.mkdtemp()
    try:
        db = os.path.join(work, 'test.db')
        con = sqlite3.connect(db)
        con.execute('CREATE TABLE "we""ird" (name TEXT, score DOUBLE)')
        con.executemany('INSERT INTO "we""ird" VALUES (?, ?)', [('plain', 1.5), ("o'brien", None), ('"quo"', 3.0)])
        con.execute('CREATE TABLE plain (name TEXT, score DOUBLE)')
        con.executemany('INSERT INTO plain VALUES (?, ?)', [('a', 1.0), ('b', 2.0)])
        con.commit()
        con.close()
        with open(os.path.join(work, 'odbcinst.ini'), 'w') as f:
            f.write('[KelbSQLite]\nDescription=SQLite 3\nDriver=%s\n' % DRIVER)
        with open(os.path.join(work, 'odbc.ini'), 'w') as f:
            f.write('[kelbtest]\nDriver=KelbSQLite\nDatabase=%s\n' % db)
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1', ODBCSYSINI=work,
                   ODBCINI=os.path.join(work, 'odbc.ini'))
        script = os.path.join(work, 'prog.S')
        log = os.path.join(work, 'trace.log')
        open(script, 'w').write(PROGRAM.replace('@LOG@', log))
        run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=work)
        failures = []
        if run.stdout != EXPECTED:
            failures.append('S output differs:\n%s\n--- expected:\n%s' % (run.stdout, EXPECTED))
        failures += missing_in_order(REFUSALS, run.stderr)
        # The traced import and export reached the data source, and their
        # password is in no line of the trace, masked wherever it was given.
        trace = open(log).read() if os.path.exists(log) else ''
        if 's3cret' in trace:
            failures.append('the password is in the trace')
        for line in ("ST_DBSetParm(0, 1, DB_PASSWORD=2, '********')", "DB_CONNSTR=4, 'DSN=kelbtest;PWD=********'",
                     "\tpassword=********", "ST_WriteRecord"):
            if line not in trace:
                failures.append('no %r in the trace:\n%s' % (line, trace[:3000]))
        con = sqlite3.connect(db)
        if con.execute('SELECT count(*) FROM traced').fetchone() != (3,):
            failures.append('the traced export did not write its rows')
        rows = con.execute('SELECT a, b FROM "out""t"').fetchall()
        con.close()
        want = [(1.5, 'x'), (None, "it's"), (3.0, 'z')] * 2
        if rows != want:
            failures.append('exported rows %r, expected %r' % (rows, want))
    finally:
        shutil.rmtree(work)
    if failures:
        sys.exit('\n'.join(failures))
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
