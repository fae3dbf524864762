#!/usr/bin/python3
"""Imports and exports through ODBC to a PostgreSQL server.

Usage: odbc_postgres.py kelb home

The server is the one scripts/pg-test-server started for this run, found by
KELB_PG_SOCKET (the directory of its socket; it trusts the socket, so no
password is written anywhere).  The test makes a database of its own, fills
it with psql (a table with numeric, integer, text, date and decimal
columns, NULLs, and a name holding a double quote), reads it with
importData through the PostgreSQL ODBC driver (the whole table, a query and
a row filter whose value holds a quote), writes data frames with exportData
(a table whose name holds quotes of both kinds, appended to once, refused
without append) and reads them back with psql, then drops the database.
Exits 77 (skipped) when no server was started or it does not answer, so
the suite still runs on a machine without PostgreSQL.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from s_harness import failures, finish, missing_in_order  # noqa: E402

DRIVER = '/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so'
DATABASE = 'kelb_odbc_%d' % os.getpid()

FIXTURE = r'''
CREATE TABLE "we""ird" (name text, score double precision, n integer, day date, amount numeric(10,2));
INSERT INTO "we""ird" VALUES ('plain', 1.5, 1, '2020-02-29', 12.25),
  ('o''brien', NULL, NULL, NULL, NULL), ('"quo"', 3, -7, '1899-12-30', -0.5);
CREATE TABLE plain (name text, score double precision);
INSERT INTO plain VALUES ('a', 1), ('b', 2);
'''

PROGRAM = r'''
t <- importData(type = "odbc", odbcConnection = "DSN=kelbpg", table = "we\"ird", stringsAsFactors = F)
t
sapply(t, function(x) class(x)[1])
importData(type = "odbc", odbcConnection = "DSN=kelbpg", odbcSqlQuery = "SELECT name, n FROM \"we\"\"ird\" WHERE n > 0")
importData(type = "odbc", odbcConnection = "DSN=kelbpg", table = "we\"ird", filter = "name == 'o''brien'")[, 1:2]
importData("kelbpg", type = "odbc", table = "plain")
df <- data.frame(a = c(1.5, NA, -3), i = c(1:2, NA), b = c("x", "it's", "z\"q"))
df$d <- timeDate(c("01/02/2001", NA, "12/31/1999"))
exportData(df, "kelbpg", type = "odbc", odbcTable = "out\"'t", rowNames = F)
exportData(df[1, ], "kelbpg", type = "odbc", odbcTable = "out\"'t", rowNames = F, append = T)
r <- try(exportData(df, "kelbpg", type = "odbc", odbcTable = "out\"'t", rowNames = F))
back <- importData(type = "odbc", odbcConnection = "DSN=kelbpg", table = "out\"'t", stringsAsFactors = F)
back
sapply(back, function(x) class(x)[1])
r <- try(importData(type = "odbc", odbcConnection = "DSN=kelbpg", table = "nosuch\"; DROP TABLE plain; --"))
'''

EXPECTED = '''       name score  n                     day amount 
1   plain     1.5  1 02/29/2020 00:00:00.000  12.25
2   o'brien    NA NA                      NA     NA
3 \\"quo\\"     3.0 -7 12/30/1899 00:00:00.000  -0.50
        name       score           n         day      amount
 "character"   "numeric"   "numeric"  "timeDate"   "numeric"
   name n 
1 plain 1
     name score 
1 o'brien    NA
  name score 
1    a     1
2    b     2
     a  i     b                       d 
1  1.5  1  x    01/02/2001 00:00:00.000
2   NA  2  it's                      NA
3 -3.0 NA z\\"q  12/31/1999 00:00:00.000
4  1.5  1  x    01/02/2001 00:00:00.000
           a           i           b           d
   "numeric"   "numeric" "character"  "timeDate"
'''

REFUSALS = [
    'The table out"\'t exists in the data source (table exists)',
    'nosuch"; DROP TABLE plain; --',
]


def psql(socket, sql, database='postgres'):
    run = subprocess.run(['psql', '-X', '-q', '-A', '-t', '-v', 'ON_ERROR_STOP=1', '-h', socket, '-U', 'kelb',
                          '-d', database, '-c', sql], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit('psql failed on %r: %s' % (sql, run.stderr))
    return run.stdout


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    kelb, home = (os.path.abspath(a) for a in sys.argv[1:])
    socket = os.environ.get('KELB_PG_SOCKET', '')
    if not socket:
        print('no PostgreSQL test server (KELB_PG_SOCKET is not set; .ci/run starts one with '
              'scripts/pg-test-server): skipped')
        return 77
    if shutil.which('psql') is None or not os.path.exists(DRIVER):
        sys.exit('KELB_PG_SOCKET is set but psql or the PostgreSQL ODBC driver (odbc-postgresql) is missing')
    ready = subprocess.run(['psql', '-X', '-h', socket, '-U', 'kelb', '-d', 'postgres', '-c', 'SELECT 1'],
                           capture_output=True, text=True)
    if ready.returncode != 0:
        print('the PostgreSQL test server at %s does not answer: skipped (%s)' % (socket, ready.stderr.strip()))
        return 77
    work = tempfile.mkdtemp()
    psql(socket, 'CREATE DATABASE %s' % DATABASE)
    try:
        psql(socket, FIXTURE, DATABASE)
        with open(os.path.join(work, 'odbcinst.ini'), 'w') as f:
            f.write('[KelbPostgres]\nDescription=PostgreSQL\nDriver=%s\n' % DRIVER)
        with open(os.path.join(work, 'odbc.ini'), 'w') as f:
            f.write('[kelbpg]\nDriver=KelbPostgres\nServername=%s\nDatabase=%s\nUsername=kelb\n'
                    % (socket, DATABASE))
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1', ODBCSYSINI=work,
                   ODBCINI=os.path.join(work, 'odbc.ini'))
        script = os.path.join(work, 'prog.S')
        open(script, 'w').write(PROGRAM)
        run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=work)
        if run.stdout != EXPECTED:
            failures.append('S output differs:\n%s\n--- expected:\n%s' % (run.stdout, EXPECTED))
        failures.extend(missing_in_order(REFUSALS, run.stderr))
        # Read back by psql: the values, the NULLs, and the column types.
        rows = psql(socket, 'SELECT a, i, b, d, b IS NULL, d IS NULL FROM "out""\'t"', DATABASE)
        want = ('1.5|1|x|2001-01-02|f|f\n|2|it\'s||f|t\n-3||z"q|1999-12-31|f|f\n'
                '1.5|1|x|2001-01-02|f|f\n')
        if rows != want:
            failures.append('rows read back by psql:\n%s--- expected:\n%s' % (rows, want))
        types = psql(socket, "SELECT column_name, data_type FROM information_schema.columns "
                             "WHERE table_name = 'out\"''t' ORDER BY ordinal_position", DATABASE)
        want = 'a|double precision\ni|double precision\nb|character varying\nd|date\n'
        if types != want:
            failures.append('column types:\n%s--- expected:\n%s' % (types, want))
        if psql(socket, 'SELECT count(*) FROM plain', DATABASE) != '2\n':
            failures.append('the table plain lost its rows')
    finally:
        psql(socket, 'DROP DATABASE IF EXISTS %s' % DATABASE)
        shutil.rmtree(work)
    finish()
    return 0


if __name__ == '__main__':
    sys.exit(main())
