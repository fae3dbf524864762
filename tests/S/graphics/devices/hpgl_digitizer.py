#!/usr/bin/env python3
"""The HP-GL plotter's digitizer, asked for a point from S, with the
plotter's answers fed on the session's standard input.

Usage: hpgl_digitizer.py kelb home

A plotter in the terminal line (output to standard output) is sent "DP;"
and polled with "OS;" until its status has the point-ready bit (4); then
"OD;" reads "x,y,pen".  A status without the bit polls again (after a
pause); an answer that is not three numbers, or input that ends before
the point or before any status, gives status -1 and sends "DC;" to take the plotter out of digitizing.  A
plotter on a file cannot answer: the position is asked for at the console
and nothing of the digitizer goes to the file.
"""
import os
import subprocess
import sys
import tempfile

PROGRAM = r'''
ask <- function(tag) {
	start <- -7
	p <- .Fortran("zquxyz", ix = start, iy = start, status = start)
	cat("\n<", tag, p$ix, p$iy, p$status, ">\n")
}
hpgl(width = 8, height = 6)
ask("ready")
ask("polled")
ask("garbled")
ask("ended")
ask("silent")
dev.off()
'''

ON_FILE = r'''
hpgl("@FILE@", width = 8, height = 6)
p <- .Fortran("zquxyz", ix = -7, iy = -7, status = -7)
cat("<", p$status, p$ix > 0, p$iy > 0, ">\n")
dev.off()
'''

# The plotter's answers, in the order the polls read them.
ANSWERS = '4\n1200,3400,2\n' '0\n5\n10,20,1\n' '4\nten,20,1\n' '4\n'

EXPECTED = (
    'DF;RO0;DP;OS;OD;\n< ready 1200 3400 2 >\n'
    'DP;OS;OS;OD;\n< polled 10 20 1 >\n'
    'DP;OS;OD;DC;\n< garbled -7 -7 -1 >\n'
    'DP;OS;OD;DC;\n< ended -7 -7 -1 >\n'
    'DP;OS;DC;\n< silent -7 -7 -1 >\n'
    'SP0;'
)


def run(kelb, home, work, program, stdin):
    script = os.path.join(work, 'draw.S')
    open(script, 'w').write(program)
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    return subprocess.run([kelb, '/BATCH', script], input=stdin, capture_output=True, text=True, env=env,
                          cwd=work, timeout=60)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    kelb, home = sys.argv[1:]
    work = tempfile.mkdtemp()
    failures = []
    r = run(kelb, home, work, PROGRAM, ANSWERS)
    if r.returncode != 0 or r.stdout != EXPECTED:
        failures.append('terminal line:\n--- wanted\n%s\n--- got\n%s\n%s' % (EXPECTED, r.stdout, r.stderr))
    path = os.path.join(work, 'plot.hp')
    r = run(kelb, home, work, ON_FILE.replace('@FILE@', path), '0.5, 0.25\n')
    commands = open(path).read() if os.path.exists(path) else ''
    if r.stdout != '< 0 TRUE TRUE >\n' or 'x,y:' not in r.stderr or 'DP;' in commands or 'OS;' in commands:
        failures.append('on a file: %r %r %r' % (r.stdout, r.stderr, commands))
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    os.rmdir(work)
    if failures:
        sys.exit('\n'.join(failures))
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
