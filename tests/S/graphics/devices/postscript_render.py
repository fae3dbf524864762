#!/usr/bin/env python3
"""A three-page PostScript file drawn from S, read back by ghostscript.

Usage: postscript_render.py kelb home

Then plots drawn with character sizes that cannot be drawn (0, one that
underflows, one beyond any page) and ones that can: each file must render,
the first with the device's warning.

The S program draws through the low-level functions and the library's
routines (a line plot with its box and axes, marks as characters and drawn
marks, a polyline of 1003 points, a one-point polyline, escaped text, an
image with an odd number of columns, a filled polygon).  ghostscript must
read the file without an error; its bbox device must report three pages
inside the file's %%BoundingBox; txtwrite must find the texts drawn;
png16m must show the image's cells with the grey levels asked for and the
polygon filled, at the places the file's raster coordinates give.  Exits
77 (skipped) when ghostscript is absent.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

S_PROGRAM = r'''
postscript("@FILE@")
invisible(.Fortran("typlot", as.single(c(0.1, 0.3, 0.5, 0.7, 0.9)), as.single(c(0.1, 0.7, 0.3, 0.9, 0.5)), 5, "l"))
invisible(.Fortran("bboxz", 1))
invisible(.Fortran("saxisz", 1, T, T))
invisible(.Fortran("saxisz", 2, T, T))
.Text(0.5, 0.95, "page one text", 0.5)
.Eject()
.Marks(c(0.2, 0.4, 0.6), c(0.5, 0.5, 0.5), 1)
.Marks(c(0.2, 0.4, 0.6), c(0.3, 0.3, 0.3), 65)
.Lines(seq(0, 1, length = 1003), 0.5 + 0.4 * sin(seq(0, 20, length = 1003)))
.Lines(0.5, 0.5)
.Text(0.5, 0.9, "a(b)\\ escapes", 0)
.Eject()
.Image(c(0.1, 0.3, 0.5, 0.7), c(0.1, 0.4, 0.7), c(1, 2, 3, 4, 5, 6), 1, 6, -1)
.Polygon(c(0.75, 0.95, 0.85), c(0.1, 0.1, 0.4))
.Text(0.5, 0.85, "third page", 0.5)
dev.off()
'''

RES = 72  # pixels per inch of the rendering: one pixel per point

# Character sizes a reader cannot scale a font by (0 stopped ghostscript
# with an undefined result in stringwidth), and sizes it can: cex, and
# whether the device must warn that it cannot be drawn.
SIZES_PROGRAM = r'''
postscript("@FILE@")
par(cex = @CEX@)
plot(1:3, main = "sizes")
text(2, 2, "middle")
dev.off()
'''
SIZES = [('0', True), ('1e-300', True), ('1e300', True), ('0.001', False), ('50', False)]

# One file per page: three pages, each drawn with its own title; the same
# plots at the default resolution into one file, to compare.  Then the
# default pattern under S_PRINTGRAPH_ONEFILE=no, and a device that draws
# nothing, which writes no file.
PAGES_PROGRAM = r'''
postscript("@DIR@/page%02d.ps", onefile = F, resolution = 150)
for(k in 1:3) plot(1:(k + 2), main = paste("page", k))
dev.off()
postscript("@DIR@/whole.ps")
for(k in 1:3) plot(1:(k + 2), main = paste("page", k))
dev.off()
postscript("@DIR@/empty.ps", onefile = F)
dev.off()
'''
DEFAULT_PATTERN_PROGRAM = r'''
postscript()
plot(1:2, main = "page 1")
plot(2:1, main = "page 2")
dev.off()
'''


def gs(args, path):
    run = subprocess.run(['gs', '-dSAFER', '-dBATCH', '-dNOPAUSE'] + args + [path],
                         capture_output=True, text=True)
    text = run.stdout + run.stderr
    if run.returncode != 0 or re.search(r'Error|error:', text):
        sys.exit('ghostscript failed (%s): %s' % (' '.join(args), text[-2000:]))
    return text


def read_png(path):
    """Width, height and rows of RGB triples of an 8-bit RGB PNG."""
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    pos, idat, width, height = 8, b'', 0, 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', chunk[:10])
            assert depth == 8 and colour == 2, 'png16m writes 8-bit RGB'
        elif kind == b'IDAT':
            idat += chunk
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride, rows, prev = width * 3, [], bytearray(width * 3)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if shutil.which('gs') is None:
        print('ghostscript is not installed: skipped')
        return 77
    kelb, home = sys.argv[1:]
    work = tempfile.mkdtemp()
    try:
        path = os.path.join(work, 'three.ps')
        script = os.path.join(work, 'draw.S')
        open(script, 'w').write(S_PROGRAM.replace('@FILE@', path))
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
        run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=work)
        if run.returncode != 0 or run.stdout.strip() or run.stderr.strip():
            sys.exit('the S program failed: %s%s' % (run.stdout, run.stderr))
        ps = open(path, 'rb').read().decode('latin-1')
        check(ps, path, work)
        check_sizes(kelb, env, work)
        check_page_files(kelb, env, work)
    finally:
        shutil.rmtree(work)
    print('ok')
    return 0


def check_sizes(kelb, env, work):
    """Every file renders, whatever cex; the sizes that cannot be drawn
    give the device's warning naming the size, the others none."""
    failures = []
    for n, (cex, warns) in enumerate(SIZES):
        path = os.path.join(work, 'sizes%d.ps' % n)
        script = os.path.join(work, 'sizes%d.S' % n)
        open(script, 'w').write(SIZES_PROGRAM.replace('@FILE@', path).replace('@CEX@', cex))
        run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=work)
        said = run.stdout + run.stderr
        if run.returncode != 0 or not os.path.exists(path):
            failures.append('cex = %s: the S program failed: %s' % (cex, said))
            continue
        warned = re.search(r'postscript: a character size \(cex\) of \S+ cannot be drawn', said) is not None
        if warned != warns:
            failures.append('cex = %s: %s' % (cex, 'no warning' if warns else 'an unexpected warning: ' + said))
        gs(['-sDEVICE=nullpage'], path)
    if failures:
        sys.exit('\n'.join(failures))


def page_boxes(path):
    """The bounding box ghostscript finds on each page of a file."""
    text = gs(['-sDEVICE=bbox'], path)
    return [tuple(float(v) for v in m.groups())
            for m in re.finditer(r'%%HiResBoundingBox: (\S+) (\S+) (\S+) (\S+)', text)]


def check_one_page(path, title, rasters):
    """A complete one-page document: the header, prolog, one page and the
    trailer; ghostscript renders one page, holding the title."""
    failures = []
    name = os.path.basename(path)
    ps = open(path, 'rb').read().decode('latin-1')
    if not ps.startswith('%!PS-Adobe-2.0 EPSF-2.0\n'):
        failures.append('%s: no PostScript header' % name)
    for want, count in (('%%EndProlog', 1), ('%%Page: 1 1', 1), ('%%Page:', 1), ('%%Trailer', 1),
                        ('%%Pages: 1\n', 1), ('/RastersPerInch %d def' % rasters, 1)):
        if ps.count(want) != count:
            failures.append('%s: %r %d times, not %d' % (name, want, ps.count(want), count))
    if not ps.rstrip().endswith('%%Pages: 1'):
        failures.append('%s: does not end with its trailer' % name)
    if len(page_boxes(path)) != 1:
        failures.append('%s: ghostscript did not render exactly one page' % name)
    text = gs(['-sDEVICE=txtwrite', '-sOutputFile=-'], path)
    if title not in text:
        failures.append('%s: the title %r is not on its page' % (name, title))
    return failures


def check_page_files(kelb, env, work):
    """onefile = F writes each page into its own complete file, named by the
    pattern; the resolution changes the rasters, not the picture."""
    failures = []
    pages = os.path.join(work, 'pages')
    os.mkdir(pages)
    script = os.path.join(work, 'pages.S')
    open(script, 'w').write(PAGES_PROGRAM.replace('@DIR@', pages))
    run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=pages)
    if run.returncode != 0 or run.stdout.strip() or run.stderr.strip():
        sys.exit('the page-files program failed: %s%s' % (run.stdout, run.stderr))
    names = sorted(os.listdir(pages))
    if names != ['page01.ps', 'page02.ps', 'page03.ps', 'whole.ps']:
        failures.append('page files: %s' % names)
    whole = page_boxes(os.path.join(pages, 'whole.ps'))
    for k in range(1, 4):
        path = os.path.join(pages, 'page%02d.ps' % k)
        if not os.path.exists(path):
            continue
        failures += check_one_page(path, 'page %d' % k, 150)
        box = page_boxes(path)
        if len(whole) == 3 and len(box) == 1 and max(abs(a - b) for a, b in zip(box[0], whole[k - 1])) > 1.5:
            failures.append('page %d at 150 rasters an inch: box %s, at 300 %s' % (k, box[0], whole[k - 1]))
    default = os.path.join(work, 'default')
    os.mkdir(default)
    script = os.path.join(work, 'default.S')
    open(script, 'w').write(DEFAULT_PATTERN_PROGRAM)
    run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True,
                         env=dict(env, S_PRINTGRAPH_ONEFILE='no', S_HOME=env['S_HOME'], S_CWD=default),
                         cwd=default)
    found = sorted(n for n in os.listdir(default) if n.endswith('.ps'))
    if run.returncode != 0 or found != ['postscript001.ps', 'postscript002.ps']:
        failures.append('S_PRINTGRAPH_ONEFILE=no: files %s, output %s%s' % (found, run.stdout, run.stderr))
    for k, name in enumerate(found, 1):
        failures += check_one_page(os.path.join(default, name), 'page %d' % k, 300)
    if failures:
        sys.exit('\n'.join(failures))


def check(ps, path, work):
    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    expect(ps.startswith('%!PS-Adobe-2.0 ') and 'EPSF' not in ps.split('\n')[0],
           'a file of three pages claims no EPSF')
    expect(ps.rstrip().endswith('%%Pages: 3'), 'the trailer counts three pages')
    expect(len(re.findall(r'^%%Page: \d+ \d+$', ps, re.M)) == 3, 'three page comments')
    declared = [int(v) for v in re.search(r'^%%BoundingBox: (\d+) (\d+) (\d+) (\d+)$', ps, re.M).groups()]

    # The edge cases are in the file as the operators say.
    page2 = ps.split('%%Page: 2 2')[1].split('%%Page: 3 3')[0]
    expect(page2.count('\nC\n') == 2, '1003 points: two C lines')
    expect('(a\\(b\\)\\\\ escapes)' in page2, 'the text escaped')
    expect(page2.count(' P\n') == 3, 'pch 65: one P line per point')
    expect(re.search(r'B\n-?\d+ -?\d+ M\nE\n', page2) is not None, 'a one-point polyline: B, M and E')
    page3 = ps.split('%%Page: 3 3')[1]
    binary = re.search(r'%%BeginBinary: (\d+)\n(.*?)%%EndBinary', page3, re.S)
    expect(binary and int(binary.group(1)) == len(binary.group(2)), 'the binary count is exact')
    expect(binary and binary.group(2) == 'image\n1360\n9cf0\n', 'odd columns: a fill digit per row')

    boxes = re.findall(r'^%%BoundingBox: (\d+) (\d+) (\d+) (\d+)$',
                       gs(['-sDEVICE=bbox'], path), re.M)
    expect(len(boxes) == 3, 'bbox sees three pages')
    for b in boxes:
        b = [int(v) for v in b]
        expect(b[0] >= declared[0] and b[1] >= declared[1] and b[2] <= declared[2] and b[3] <= declared[3],
               'page box %s inside %s' % (b, declared))

    text = gs(['-sDEVICE=txtwrite', '-sOutputFile=-', '-q'], path)
    for words in ('page one text', 'a(b)\\ escapes', 'third page', '0.6'):
        expect(words in text, 'txtwrite finds %r' % words)

    png = os.path.join(work, 'page%d.png')
    gs(['-sDEVICE=png16m', '-r%d' % RES, '-sOutputFile=' + png, '-q'], path)
    region = [float(v) for v in re.search(r'^/Region \[([^\]]*)\] def$', ps, re.M).group(1).split()]
    rasters = int(re.search(r'^/RastersPerInch (\d+) def$', ps, re.M).group(1))
    landscape = '/Landscape true def' in ps

    def page_point(X, Y):
        """Raster coordinates to page points (origin lower left)."""
        if landscape:
            return region[2] - Y * 72.0 / rasters, region[1] + X * 72.0 / rasters
        return region[0] + X * 72.0 / rasters, region[1] + Y * 72.0 / rasters

    for k in (1, 2, 3):
        width, height, rows = read_png(png % k)

        def grey(px, py):
            x, y = int(px * RES / 72), int(height - py * RES / 72)
            r, g, b = rows[y][3 * x:3 * x + 3]
            return (r + g + b) / 3.0

        dark = [(x, y) for y in range(0, height, 2) for x in range(0, width, 2)
                if sum(rows[y][3 * x:3 * x + 3]) < 150]
        expect(len(dark) > 50, 'page %d has dark pixels' % k)
        inside = all(declared[0] - 1 <= x * 72.0 / RES <= declared[2] + 1 and
                     declared[1] - 1 <= (height - y) * 72.0 / RES <= declared[3] + 1 for x, y in dark)
        expect(inside, 'page %d is drawn inside its bounding box' % k)
        if k == 3:
            # The image's corners in rasters, from its translate and scale.
            m = re.search(r'(-?\d+) (-?\d+) translate\n(-?\d+) (-?\d+) scale', page3)
            X0, Y1, dx, dy = (int(v) for v in m.groups())
            Y0 = Y1 - dy
            for col, row, level in ((0, 0, 1), (2, 0, 3), (0, 1, 4), (2, 1, 6)):
                cx = X0 + dx * (col + 0.5) / 3
                cy = Y0 + dy * (row + 0.5) / 2
                # digit d of 15 levels under the inverted transfer: grey 1 - d/15
                digit = 1 + (level - 1) * 14 // 5
                want = 255 * (1 - digit / 15.0)
                got = grey(*page_point(cx, cy))
                expect(abs(got - want) < 12, 'cell (%d, %d) grey %.0f, wanted %.0f' % (col, row, got, want))
            poly = re.search(r'B\n(-?\d+) (-?\d+) M\n(-?\d+) (-?\d+) L\n(-?\d+) (-?\d+) L\nF\n', page3)
            xs = [int(poly.group(i)) for i in (1, 3, 5)]
            ys = [int(poly.group(i)) for i in (2, 4, 6)]
            expect(grey(*page_point(sum(xs) / 3.0, sum(ys) / 3.0)) < 40, 'the polygon is filled')
    if failures:
        sys.exit('\n'.join(failures))


if __name__ == '__main__':
    sys.exit(main())
