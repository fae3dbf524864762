#!/usr/bin/python3
"""The back-ends over outside libraries are opened when first used.

Usage: backend_modules.py kelb home libKelb.so

1. A session that has read no foreign file has none of the outside
   libraries (ReadStat, unixODBC, freexl, matio, ...) nor their modules
   mapped (the session's own /proc/self/maps, read in S); writing and
   reading a Stata file maps ReadStat and its module, and nothing of the
   other back-ends.
2. With libKelb.so found where its modules are not (a copy of it in the
   work folder, first on LD_LIBRARY_PATH), a Stata import, a Stata export
   and an ODBC export are refused naming the user's call and what could
   not be loaded; the session goes on, and the text formats, which need no
   module, still work.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from s_harness import expect, finish, missing_in_order, run_s  # noqa: E402

kelb, home, library = sys.argv[1:4]

# The outside libraries of every back-end, and the modules over them.
OUTSIDE = ['libreadstat', 'libodbc', 'libfreexl', 'libmatio', 'libshp', 'libpx', 'libmdb', 'libhdf5',
           'libxml2', 'libicu', 'libglib', 'libKelbImport_']

MAPPED = r'''
mapped <- function(names) {
	maps <- readLines("/proc/self/maps")
	for(n in names) if(any(regexpr(n, maps) > 0)) cat("", n)
	cat("\n")
}
'''

with tempfile.TemporaryDirectory() as work:
    names = 'c(%s)' % ', '.join('"%s"' % n for n in OUTSIDE)
    out = run_s(kelb, home, work, MAPPED + '''
cat("start:"); mapped(%s)
exportData(data.frame(x = 1:3), "@DIR@/a.dta", rowNames = F)
print(importData("@DIR@/a.dta")$x)
cat("after:"); mapped(%s)
''' % (names, names))
    lines = out.splitlines()
    start = [l for l in lines if l.startswith('start:')]
    after = [l for l in lines if l.startswith('after:')]
    expect(start == ['start:'], 'an empty session maps back-end libraries: %r' % start)
    expect(after == ['after: libreadstat libKelbImport_'], 'a Stata file maps %r' % after)
    expect('[1] 1 2 3' in out, 'the Stata file does not read back:\n' + out)

with tempfile.TemporaryDirectory() as work:
    lone = os.path.join(work, 'lib')
    os.mkdir(lone)
    shutil.copy(library, lone)
    os.environ['LD_LIBRARY_PATH'] = lone + os.pathsep + os.environ.get('LD_LIBRARY_PATH', '')
    open(os.path.join(work, 'a.csv'), 'w').write('x\n1\n2\n')
    script = os.path.join(work, 'prog.S')
    open(script, 'w').write('''
if(any(regexpr("@DIR@/lib/libKelb.so", readLines("/proc/self/maps")) > 0)) cat("the copy is in use\\n")
try(importData("@DIR@/b.dta"))
try(exportData(data.frame(x = 1), "@DIR@/b.dta"))
try(exportData(data.frame(x = 1), "nosuch", type = "odbc", odbcTable = "t"))
print(importData("@DIR@/a.csv")$x)
'''.replace('@DIR@', work))
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    run = subprocess.run([kelb, '/BATCH', script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         env=env, cwd=work)
    out = run.stdout
    expect('the copy is in use' in out, 'the copy of libKelb.so was not the one loaded:\n' + out)
    readstat = 'The SPSS, Stata and SAS file library (ReadStat) could not be loaded: '
    for problem in missing_in_order([
            'Problem in importData("%s/b.dta"): %s' % (work, readstat),
            'Problem in exportData(data.frame(x = 1), ',
            'Error opening file for export - ' + readstat,
            'Problem in exportData(data.frame(x = 1), "nosuch", ',
            'Error opening file for export - The ODBC driver manager could not be loaded: ',
            '[1] 1 2'], out):
        expect(False, problem)
    expect('libKelbImport_readstat.so' in out, 'the refusal does not name the module:\n' + out)
    expect(not os.path.exists(os.path.join(work, 'b.dta')), 'a refused export made its file')

finish()
