#!/usr/bin/python3
"""HP-GL and pic output drawn from S, read by independent readers.

Usage: plotter_readers.py kelb home

An HP-GL plot with several pens, line types, labels and turned text must
be read by hp2xx with no command ignored and no error, and carry the pen
and line-type commands the colours and types ask for.  A pic picture of
lines, dashed and dotted lines, centred, left, right and turned text and a
label holding a quote and a backslash must be typeset by groff -p without
a message, and ghostscript must find the texts on the page, the label as
it was written.  Exits 77 (skipped) when a reader is absent.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

S_PROGRAM = r'''
hpgl("@DIR@/plot.hp", width = 8, height = 6, pens = 2)
old <- .Set.pic(color = 1, line.type = 1)
.Lines(c(0.1, 0.9, 0.9, 0.1, 0.1), c(0.1, 0.1, 0.9, 0.9, 0.1))
old <- .Set.pic(color = 2, line.type = 3)
.Lines(c(0.1, 0.9), c(0.3, 0.7))
old <- .Set.pic(color = 27, line.type = 6)
.Segments(c(0.2, 0.3), c(0.8, 0.8), c(0.4, 0.5), c(0.2, 0.2))
old <- .Set.pic(color = 3)
.Text(0.5, 0.5, "Pens 1 2 3", 0.5)
old <- .Set.pic(rotation = 90)
.Text(0.05, 0.5, "turned", 0.5)
dev.off()
pic("@DIR@/plot.pic", width = 5, height = 4)
old <- .Set.pic(line.type = 1)
.Lines(c(0.1, 0.9, 0.9, 0.1, 0.1), c(0.1, 0.1, 0.9, 0.9, 0.1))
old <- .Set.pic(line.type = 3)
.Lines(c(0.1, 0.9), c(0.3, 0.7))
old <- .Set.pic(line.type = -3, line.width = 2)
.Lines(c(0.1, 0.9), c(0.7, 0.3))
old <- .Set.pic(line.type = 1, line.width = 1)
.Text(0.5, 0.8, "Centred", 0.5)
.Text(0.2, 0.6, "Leftjust", 0)
.Text(0.8, 0.4, "Rightjust", 1)
.Text(0.5, 0.2, "say \"hi\" \\ back", 0.5)
old <- .Set.pic(rotation = 90)
.Text(0.05, 0.5, "UP", 0.5)
dev.off()
'''


def run(args, **kw):
    return subprocess.run(args, capture_output=True, **kw)


def main():
    kelb, home = sys.argv[1], sys.argv[2]
    for tool in ('hp2xx', 'groff', 'gs'):
        if not shutil.which(tool):
            print('%s is absent' % tool)
            sys.exit(77)
    work = tempfile.mkdtemp()
    try:
        script = os.path.join(work, 'draw.S')
        with open(script, 'w') as f:
            f.write(S_PROGRAM.replace('@DIR@', work))
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
        r = run([kelb, '/BATCH', script], env=env, cwd=work, text=True)
        if r.returncode != 0 or r.stdout.strip() or r.stderr.strip():
            sys.exit('S run failed: %s %s' % (r.stdout, r.stderr))

        hp = open(os.path.join(work, 'plot.hp'), 'rb').read().decode('latin-1')
        for want in ('SP1;', 'SP2;', 'SP3;', 'LT;', 'LT2,1;', 'LT5,3;', 'LBP\x03', 'DI0,127;', 'SP0;'):
            if want not in hp:
                sys.exit('HP-GL lacks %r: %s' % (want, hp))
        r = run(['hp2xx', '-m', 'eps', '-f', os.path.join(work, 'plot.eps'), os.path.join(work, 'plot.hp')],
                text=True)
        said = r.stdout + r.stderr
        if (r.returncode != 0 or not re.search(r'HPGL command\(s\) ignored: 0\b', said)
                or not re.search(r'Unexpected event\(s\):\s+0\b', said) or re.search(r'rror', said)):
            sys.exit('hp2xx: %s' % said)

        pic = os.path.join(work, 'plot.pic')
        r = run(['groff', '-p', '-Tps', pic], text=False)
        if r.returncode != 0 or r.stderr.strip():
            sys.exit('groff -p: %s' % r.stderr.decode('latin-1'))
        ps = os.path.join(work, 'plot.ps')
        with open(ps, 'wb') as f:
            f.write(r.stdout)
        r = run(['gs', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-q', '-sDEVICE=txtwrite', '-sOutputFile=-', ps],
                text=True)
        if r.returncode != 0 or re.search(r'Error', r.stderr):
            sys.exit('ghostscript: %s' % r.stderr)
        page = r.stdout
        for want in ('Centred', 'Leftjust', 'Rightjust', 'say "hi" \\ back'):
            if want not in page:
                sys.exit('the page lacks %r:\n%s' % (want, page))
        if not re.search(r'U\s', page) or not re.search(r'P\s', page):
            sys.exit('the upright letters of the turned text are missing:\n%s' % page)
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
