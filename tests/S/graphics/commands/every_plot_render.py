#!/usr/bin/env python3
"""Every plotting function of the library drawn on PostScript and on PDF
and read back by ghostscript and poppler.

Usage: every_plot_render.py kelb home

The table below holds one small ordinary call of each function a user
calls to draw (the plot methods of fits, trees and series included), with
the pages it makes.  One S session per device draws every entry into a
file of its own; ghostscript renders each PostScript file and poppler
each PDF file without a message, each has the pages of its entry, and
every page has ink on it.  Of the interactive functions, those that read
positions ask for them through the console on a file device and give
none when nothing is typed; brush and spin, which need a pointer, fail
there with an error that names the user's call.  Exits 77 (skipped) when
a reader is absent.
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'devices'))
from postscript_render import read_png  # noqa: E402

# Data the entries share, defined once at the start of each session.
SETUP = r'''
y <- c(2.9, -1.3, 0.4, 5.1, 1.7, -0.2, 3.3, 0.9, -2.4, 1.1, 4.0, 0.1)
m <- matrix(c(1, 3, 2, 5, 4, 2, 6, 1, 3, 4, 2, 5, 2, 2, 4, 3, 1, 5, 3, 2), 4)
z <- outer(1:8, 1:8, function(a, b) sin(a / 2) * cos(b / 3))
s <- rts(sin(1:96 / 3) + c(0.3, -0.1, 0.2, -0.4, 0.1)[(1:96) %% 5 + 1], frequency = 12)
h <- hclust(dist(matrix(c(1, 2, 6, 7, 15, 3, 1, 8, 9, 2), 5)))
d <- data.frame(u = 1:8, v = c(1.2, 1.9, 3.4, 3.9, 5.3, 5.8, 7.4, 7.7), k = c(0, 1, 0, 1, 1, 0, 1, 1))
td <- data.frame(a = 1:20, b = c(rep(1, 10), rep(2, 10)),
	r = c(5, 6, 5, 7, 6, 5, 6, 7, 5, 6, 20, 21, 22, 20, 21, 40, 41, 42, 40, 41))
fit <- tree(r ~ a + b, data = td, mincut = 2, minsize = 4)
two <- list(row = c(-1, 0, 1), col = c(-2, 2), grand = 10, resid = matrix(c(0.5, 0, -2, 1, 0, 0), 3))
'''

# A marker line after each entry: whether it failed, then its report or value.
REPORT = r'''
report <- function(kind, name, r)
{
	failed <- inherits(r, "Error")
	cat("@", kind, " ", name, " ", failed, "\n", sep = "")
	cat(if(failed) r$message else if(is.numeric(r) && length(r) == 1) r, sep = "\n")
	cat("\n")
}
'''

# name, the call, the pages it draws, the devices (both unless named).
EMPTY = 'plot(1:10, type = "n"); '
TABLE = [
    ('plot', 'plot(y, main = "plot")', 1),
    ('plot.default', 'plot.default(1:12, y, type = "b", log = "")', 1),
    ('points', EMPTY + 'points(1:10, 10:1)', 1),
    ('lines', EMPTY + 'lines(1:10, (1:10)^0.5 * 3)', 1),
    ('text', EMPTY + 'text(5, 5, "text")', 1),
    ('text.default', EMPTY + 'text.default(1:3, 1:3, c("a", "b", "c"))', 1),
    ('mtext', EMPTY + 'mtext("margin", side = 1, line = 2)', 1),
    ('title', 'plot(1:10, axes = F, xlab = "", ylab = ""); title(main = "T", xlab = "X")', 1),
    ('axes', 'plot(1:10, axes = F); axes()', 1),
    ('box', 'plot(1:10, axes = F); box()', 1),
    ('axis', 'plot(1:10, axes = F); axis(1); axis(2, at = c(2, 5, 8), labels = c("lo", "mid", "hi"))', 1),
    ('abline', EMPTY + 'abline(1, 0.5); abline(h = 3, v = 4); abline(coef = c(0, 1))', 1),
    ('abline.log', 'plot(c(1, 100), c(1, 100), log = "xy"); abline(0, 1)', 1),
    ('polygon', EMPTY + 'polygon(c(2, 8, 5), c(2, 2, 9), density = 10)', 1),
    ('segments', EMPTY + 'segments(1:3, 1:3, 4:6, 7:9)', 1),
    ('arrows', EMPTY + 'arrows(2, 2, 8, 8); arrows(2, 8, 8, 2, open = T)', 1),
    ('legend', EMPTY + 'legend(2, 9, c("one", "two"), lty = 1:2, pch = "xy")', 1),
    ('boxplot', 'boxplot(list(a = y, b = y^2), main = "boxplot")', 1),
    ('boxplot.formula', 'boxplot(v ~ k, data = d)', 1),
    ('bxp', 'bxp(boxplot(c(1:20, 45), plot = F))', 1),
    ('barplot', 'barplot(c(3, 5, 2), names = c("a", "b", "c"))', 1),
    ('barplot.matrix', 'barplot(m, beside = T, legend = c("w", "x", "y", "z"))', 1),
    ('hist', 'hist(y)', 1),
    ('mulbar', 'mulbar(matrix(1:4, 2), matrix(4:1, 2), rowlab = c("r1", "r2"), collab = c("c1", "c2"))', 1),
    ('pie', 'pie(c(3, 5, 2), names = c("a", "b", "c"))', 1),
    ('matplot', 'matplot(m, type = "l")', 1),
    ('matlines', 'matplot(m); matlines(m)', 1),
    ('matpoints', 'matplot(m, type = "l"); matpoints(m)', 1),
    ('tsplot', 'tsplot(s)', 1),
    ('tslines', 'tsplot(s); tslines(s * 0.5)', 1),
    ('tspoints', 'tsplot(s); tspoints(s * 0.5)', 1),
    ('stars', 'stars(m)', 1),
    ('xstars', 'xstars(m)', 1),
    ('image', 'image(z)', 1),
    ('contour', 'contour(z)', 1),
    ('symbols', 'symbols(1:3, 1:3, circles = 1:3)', 1),
    ('symbols.squares', 'symbols(1:3, 1:3, squares = 1:3)', 1),
    ('symbols.rectangles', 'symbols(1:3, 1:3, rectangles = cbind(1:3, 3:1))', 1),
    ('symbols.stars', 'symbols(1:3, 1:3, stars = m[1:3, ] / 6)', 1),
    ('symbols.thermometers', 'symbols(1:3, 1:3, thermometers = cbind(1, 2, c(0.2, 0.5, 0.8)))', 1),
    ('symbols.boxplots', 'symbols(1:3, 1:3, boxplots = cbind(1, 2, 0.5, 0.5, c(0.2, 0.5, 0.8)))', 1),
    ('persp', 'persp(z)', 1),
    ('perspp', 'v <- persp(z); p <- perspp(c(1, 8), c(1, 8), c(0, 0), v); lines(p$x, p$y)', 1),
    ('pairs', 'pairs(m, main = "pairs")', 1),
    ('faces', 'faces(matrix(c(1:15, 15:1, 3:17), 3, byrow = T))', 1),
    ('polygon.matrix', EMPTY + 'polygon.matrix(c(1, 5, 9), c(1, 5, 9), 1:4)', 1),
    ('plclust', 'plclust(h)', 1),
    ('plot.hclust', 'plot(h, main = "tree")', 1),
    ('labclust', 'v <- plclust(h, labels = F); labclust(v$x, v$y, labels = letters[1:5])', 1),
    ('plotfit', 'plotfit(two)', 1),
    ('usa', 'usa()', 1),
    ('vu', 'vu(c(".L", "Heading", ".BL", ".LI", "item", ".LE"))', 1),
    ('qqnorm', 'qqnorm(y)', 1),
    ('qqline', 'qqnorm(y); qqline(y)', 1),
    ('qqplot', 'qqplot(y, y^2)', 1),
    ('plot.lm', 'plot(lm(v ~ u, data = d))', 4),
    ('plot.glm', 'plot(glm(k ~ u, family = binomial, data = d))', 4),
    ('plot.tree', 'plot(fit)', 1),
    ('text.tree', 'plot(fit, type = "uniform"); text(fit)', 1),
    ('plot.rts', 'plot(s)', 1),
    ('plot.survfit', 'plot(survfit(Surv(c(2, 3, 5, 7, 9), c(1, 0, 1, 1, 0)) ~ 1))', 1),
    ('lines.survfit', 'plot(c(0, 10), c(0, 1), type = "n"); lines(survfit(Surv(c(2, 3, 5, 7, 9), c(1, 0, 1, 1, 0)) ~ 1))', 1),
    ('acf', 'acf(s)', 1),
    ('acf.partial', 'acf(s, type = "partial")', 1),
    ('plot.acf', 'plot.acf(acf(s, plot = F))', 1),
    ('spectrum', 'spectrum(s, spans = c(3, 3))', 1),
    ('plot.spec', 'plot.spec(spectrum(s, plot = F))', 1),
    ('spec.ar', 'spec.ar(s)', 1),
    ('ar', 'ar(s, plot = T)', 1),
    ('plot.ar', 'plot.ar(ar(s))', 1),
    ('mathtext', EMPTY + 'mathtext(0.5, 0.5, expression(x^2 + alpha[i]))', 1),
    ('mathtext.margin', EMPTY + 'mathtext.margin(expression(sqrt(y)), side = 3, line = 1)', 1),
    ('ps.raw', EMPTY + 'ps.raw("% a comment of the program")', 1, ('ps',)),
]

# The interactive functions.  Those that read positions ask for them on a
# file device through the console, and with nothing typed give none;
# brush and spin need a pointer, and refuse a file device under their
# own name.
READING = [
    ('locator', 'length(locator(1)$x)'),
    ('identify', 'length(identify(1:3, 1:3))'),
    ('rdpen', 'length(rdpen(1)$x)'),
]
REFUSED = [
    ('brush', 'brush(m)'),
    ('spin', 'spin(m)'),
]

DEVICES = {'ps': 'postscript("%s", horizontal = F)', 'pdf': 'pdf.graph("%s")'}


def entries():
    for entry in TABLE:
        yield entry[0], entry[1], entry[2], entry[3] if len(entry) > 3 else tuple(DEVICES)


def session(kelb, home, work, device):
    """Draws every entry into a file of its own; the names that failed."""
    lines = [SETUP, REPORT]
    for name, call, _, devices in entries():
        if device in devices:
            path = os.path.join(work, '%s.%s' % (name, device))
            lines.append('%s\nr <- try({%s}, silent = T)\ndev.off()\nreport("done", "%s", r)'
                         % (DEVICES[device] % path, call, name))
    for name, call in READING:
        path = os.path.join(work, 'interactive-%s.%s' % (name, device))
        lines.append('%s\nplot(1:3)\nr <- try(%s, silent = T)\ndev.off()\nreport("asked", "%s", r)'
                     % (DEVICES[device] % path, call, name))
    script = os.path.join(work, 'draw-%s.S' % device)
    open(script, 'w').write('\n'.join(lines) + '\n')
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=work,
                         stdin=subprocess.DEVNULL)
    return run.stdout


def refused(kelb, home, work, device, name, call):
    """What a session calling an interactive function on a file device says."""
    script = os.path.join(work, 'refused-%s-%s.S' % (name, device))
    path = os.path.join(work, 'refused-%s.%s' % (name, device))
    open(script, 'w').write(SETUP + '%s\nplot(1:3)\n%s\n' % (DEVICES[device] % path, call))
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=work,
                         stdin=subprocess.DEVNULL)
    return run.stdout + run.stderr


def reports(printed):
    """By the entry's name, whether it failed and what it printed after its marker."""
    found, name = {}, None
    for line in printed.splitlines():
        marker = re.match(r'@(done|asked) (\S+) (TRUE|FALSE|T|F)\s*$', line)
        if marker:
            name = marker.group(2)
            found[name] = (marker.group(3).startswith('T'), '')
        elif name:
            found[name] = (found[name][0], (found[name][1] + '\n' + line).strip())
    return found


def inked(png):
    width, height, rows = read_png(png)
    return sum(1 for row in rows for i in range(width) if sum(row[3 * i:3 * i + 3]) < 3 * 200) > 20


def read_ps(work, name):
    path = os.path.join(work, name + '.ps')
    out = os.path.join(work, name + '-ps-%d.png')
    run = subprocess.run(['gs', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-q', '-sDEVICE=png16m', '-r50',
                          '-sOutputFile=' + out, path], capture_output=True, text=True)
    said = (run.stdout + run.stderr).strip()
    if run.returncode != 0 or said:
        return 'ghostscript: %s' % said[-500:], []
    pages, k = [], 1
    while os.path.exists(out % k):
        pages.append(out % k)
        k += 1
    return None, pages


def read_pdf(work, name):
    path = os.path.join(work, name + '.pdf')
    info = subprocess.run(['pdfinfo', path], capture_output=True, text=True)
    if info.returncode != 0 or info.stderr.strip():
        return 'pdfinfo: %s' % info.stderr.strip()[-500:], []
    count = re.search(r'^Pages:\s+(\d+)', info.stdout, re.M)
    prefix = os.path.join(work, name + '-pdf')
    run = subprocess.run(['pdftoppm', '-r', '50', '-png', path, prefix], capture_output=True, text=True)
    if run.returncode != 0 or run.stderr.strip():
        return 'pdftoppm: %s' % run.stderr.strip()[-500:], []
    pages = sorted(os.path.join(work, f) for f in os.listdir(work)
                   if f.startswith(name + '-pdf-') and f.endswith('.png'))
    if not count or int(count.group(1)) != len(pages):
        return 'pdfinfo says %s pages, pdftoppm made %d' % (count and count.group(1), len(pages)), pages
    return None, pages


def check(work, name, device, pages):
    problem, files = (read_ps if device == 'ps' else read_pdf)(work, name)
    if problem:
        return problem
    if len(files) != pages:
        return '%d pages, not %d' % (len(files), pages)
    blank = [k + 1 for k, f in enumerate(files) if not inked(f)]
    if blank:
        return 'blank pages %s' % blank
    return None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if not all(shutil.which(tool) for tool in ('gs', 'pdftoppm', 'pdfinfo')):
        print('ghostscript or poppler is not installed: skipped')
        return 77
    kelb, home = sys.argv[1:]
    work = tempfile.mkdtemp()
    faults = []
    try:
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            printed = dict(zip(DEVICES, pool.map(lambda device: session(kelb, home, work, device), DEVICES)))
            refusals = {(name, device): pool.submit(refused, kelb, home, work, device, name, call)
                    for name, call in REFUSED for device in DEVICES}
            jobs = {}
            for device in DEVICES:
                found = reports(printed[device])
                for name, _, pages, devices in entries():
                    if device not in devices:
                        continue
                    if name not in found:
                        faults.append('%s on %s: not reached\n%s' % (name, device, printed[device][-2000:]))
                    elif found[name][0]:
                        faults.append('%s on %s failed:\n%s' % (name, device, found[name][1]))
                    else:
                        jobs[(name, device)] = pool.submit(check, work, name, device, pages)
                for name, call in READING:
                    failed, said = found.get(name, (True, 'not reached'))
                    if failed or said != '0':
                        faults.append('%s on %s: positions with none typed:\n%s' % (name, device, said))
            for (name, device), job in refusals.items():
                report = job.result()
                if not re.search(r'Error in %s: the current device cannot %s' % (name, name), report):
                    faults.append('%s on %s: no error naming the call:\n%s' % (name, device, report))
            for (name, device), job in jobs.items():
                problem = job.result()
                if problem:
                    faults.append('%s on %s: %s' % (name, device, problem))
    finally:
        shutil.rmtree(work)
    if faults:
        sys.exit('\n'.join(faults))
    print('ok: %d functions on PostScript and PDF' % len(TABLE))
    return 0


if __name__ == '__main__':
    sys.exit(main())
