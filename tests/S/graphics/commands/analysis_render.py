#!/usr/bin/env python3
"""The pictures of an analysis drawn from S, read back by ghostscript and
poppler, with the numbers of the quantile plots checked against scipy.

Usage: analysis_render.py kelb home

Every plot function here draws once through postscript() and once
through pdf.graph(); ghostscript renders the PostScript and poppler the
PDF without error, both have the same number of pages, and the texts
each picture must show are found in both.  Geometry is measured on the
rendered pages: qqnorm's points land at the normal quantiles of the data
inside its frame; the names of many box plots, plain or turned with
srt = 90, never overlap and stay below the frame; pairs writes its title
once, above the panels; the longest leaf label of a dendrogram above
another panel ends above that panel; the splits and leaf values of a
tree do not overlap and stay clear of its lines; the four panels of a fit are titled each inside its
figure and the call is written once a page, cut to its panel; pairs draws
square panels that nearly touch, the names filling the diagonal and the
tick labels at a single plot's size; persp's box adds the far edges; abline(fit)
draws the least-squares line; printgraph(file =) on a PostScript device
writes the same picture into that file.  PostScript files
say their orientation, and ps2pdf makes both orientations upright.
Mathematical annotation over many pages keeps the memory flat.  Exits
77 (skipped) when a reader or scipy is absent.
"""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'devices'))
from plot_render import gs, run_s, words_of  # noqa: E402
from postscript_render import read_png  # noqa: E402

Y = [2.9, -1.3, 0.4, 5.1, 1.7, -0.2, 3.3, 0.9, -2.4, 1.1, 4.0, 0.1]

# The pictures, each drawn on both devices.
PICTURES = {
    'quantiles': r'''
y <- c(%s)
qqnorm(y, main = "Tqqnorm")
qqline(y)
qqplot(y, y^2, main = "Tqqplot")
''' % ', '.join(map(str, Y)),
    'fits': r'''
d <- data.frame(u = c(1, 2, 3, 4, 5, 6, 7, 8), v = c(1.2, 1.9, 3.4, 3.9, 5.3, 5.8, 7.4, 7.7),
	k = c(0, 1, 0, 1, 1, 0, 1, 1))
plot(lm(v ~ u, data = d))
plot(glm(k ~ u, family = binomial, data = d))
''',
    'trees': r'''
h <- hclust(dist(matrix(c(1, 2, 6, 7, 15, 3, 1, 8, 9, 2), 5)))
plot(h, main = "Tdendro")
d <- data.frame(a = c(1:20), b = c(rep(1, 10), rep(2, 10)),
	r = c(5, 6, 5, 7, 6, 5, 6, 7, 5, 6, 20, 21, 22, 20, 21, 40, 41, 42, 40, 41))
fit <- tree(r ~ a + b, data = d, mincut = 2, minsize = 4)
plot(fit, type = "uniform")
text(fit)
''',
    'series': r'''
x <- rts(sin(1:120 / 3) + c(0.3, -0.1, 0.2, -0.4, 0.1)[(1:120) %% 5 + 1], frequency = 12)
acf(x)
acf(x, type = "partial")
spectrum(x, spans = c(3, 3))
spec.ar(x)
ar(x, plot = T)
''',
    'boxes': r'''
g <- factor(rep(paste("group", 1:14, sep = ""), 5), levels = paste("group", 1:14, sep = ""))
d <- data.frame(y = (1:70) %% 9 + rep(1:14, 5) / 3, g = g)
boxplot(y ~ g, data = d, main = "Tboxplain")
boxplot(y ~ g, data = d, main = "Tboxturned", srt = 90)
''',
    'pairs': r'''
pairs(matrix(c(1, 3, 2, 5, 4, 2, 6, 1, 3, 4, 2, 5), 4), main = "Tpairs")
''',
    'persp': r'''
z <- outer(1:8, 1:8, function(a, b) sin(a / 2) * cos(b / 3))
persp(z, box = F, main = "Tpersp")
persp(z, main = "Tpersp")
''',
}

# The pages of each picture, and what they must show on both devices.
PAGES = {'quantiles': 2, 'fits': 8, 'trees': 2, 'series': 5, 'boxes': 2, 'pairs': 1, 'persp': 2}
WANTED = {
    'quantiles': {'Tqqnorm', 'Tqqplot', 'Quantiles', 'Standard', 'Normal'},
    'fits': {'Fitted', 'values', 'Residuals', 'Normal', 'Scale', 'Location', 'Cook', 'distance', 'Deviance'},
    'trees': {'Tdendro'},
    'series': {'ACF', 'Partial', 'Lag', 'spectrum', 'bandwidth', 'AIC', 'Order'},
    'boxes': {'Tboxplain', 'Tboxturned', 'group1', 'group13'},
    'pairs': {'Tpairs', 'var'},
    'persp': {'Tpersp'},
}


def pdf_words(pdf):
    """The words of each page of a PDF with their boxes (points, from the top left)."""
    run = subprocess.run(['pdftotext', '-bbox', pdf, '-'], capture_output=True, text=True)
    # a page without text is said so, and is no fault
    said = [line for line in run.stderr.splitlines() if line.strip() and line.strip() != 'no word list']
    assert run.returncode == 0 and not said, run.stderr
    pages = []
    for page in re.findall(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', run.stdout, re.S):
        words = [(float(a), float(b), float(c), float(d), html.unescape(w)) for a, b, c, d, w in re.findall(
            r'<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>',
            page[2])]
        pages.append((float(page[0]), float(page[1]), words))
    return pages


def pixels(png):
    """The dark pixels of a rendered page, as a set of (column, row), and its size."""
    width, height, rows = read_png(png)
    dark = set()
    for j, row in enumerate(rows):
        for i in range(width):
            if row[3 * i] + row[3 * i + 1] + row[3 * i + 2] < 3 * 128:
                dark.add((i, j))
    return dark, width, height


def overlapping(words):
    for i, a in enumerate(words):
        for b in words[i + 1:]:
            if a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]:
                return a, b
    return None


def check_pictures(kelb, home, work):
    for name, program in PICTURES.items():
        ps, pdf = os.path.join(work, name + '.ps'), os.path.join(work, name + '.pdf')
        run_s(kelb, home, work, 'postscript("%s", horizontal = F)\n%s\ndev.off()\n' % (ps, program))
        run_s(kelb, home, work, 'pdf.graph("%s")\n%s\ndev.off()\n' % (pdf, program))
        gs(['-sDEVICE=png16m', '-r50', '-sOutputFile=' + os.path.join(work, name + '%d.png')], ps)
        ps_pages = len(re.findall(r'%%BoundingBox', gs(['-sDEVICE=bbox'], ps)))
        run = subprocess.run(['pdftoppm', '-r', '50', '-png', pdf, os.path.join(work, name + '-pdf')],
                             capture_output=True, text=True)
        assert run.returncode == 0 and not run.stderr.strip(), (name, run.stderr)
        pages = pdf_words(pdf)
        assert ps_pages == len(pages) == PAGES[name], (name, ps_pages, len(pages))
        ps_found = words_of(gs(['-sDEVICE=txtwrite', '-sOutputFile=-'], ps))
        pdf_found = words_of(' '.join(word[4] for page in pages for word in page[2]))
        assert WANTED[name] <= ps_found, (name, WANTED[name] - ps_found)
        assert WANTED[name] <= pdf_found, (name, WANTED[name] - pdf_found)


QQ_POINTS = r'''
postscript("@DIR@/qq.ps", horizontal = F)
z <- qqnorm(c(@Y@), axes = F, xlab = "", ylab = "", pch = 16)
box()
cat("usr", par("usr"), "\n")
q <- qqnorm(c(@Y@), plot = F)
cat("qx", format(q$x, digits = 15), "\n")
cat("qy", format(q$y, digits = 15), "\n")
cat("same", all(z$x == q$x), all(z$y == q$y), "\n")
for(n in c(1, 5, 10, 11, 25)) cat("pp", n, format(ppoints(n), digits = 15), "\n")
cat("ppx", format(ppoints(c(4, 1, 2)), digits = 15), "\n")
qq <- qqplot(1:7, c(5, 1, 3), plot = F)
cat("qqx", qq$x, "\n")
cat("qqy", qq$y, "\n")
dev.off()
'''


def numbers(printed, key):
    return [float(v) for v in re.search(r'^%s (.*)$' % key, printed, re.M).group(1).split()]


def check_quantiles(kelb, home, work):
    from scipy.stats import norm, rankdata
    printed = run_s(kelb, home, work, QQ_POINTS.replace('@Y@', ', '.join(map(str, Y))))
    n = len(Y)
    a = 3 / 8 if n <= 10 else 1 / 2
    want_x = [norm.ppf((r - a) / (n + 1 - 2 * a)) for r in rankdata(Y)]
    got_x, got_y = numbers(printed, 'qx'), numbers(printed, 'qy')
    assert max(abs(g - w) for g, w in zip(got_x, want_x)) < 1e-12, (got_x, want_x)
    assert got_y == Y, got_y
    assert 'same TRUE TRUE' in printed, printed
    for line in re.findall(r'^pp (\d+) (.*)$', printed, re.M):
        m = int(line[0])
        a = 3 / 8 if m <= 10 else 1 / 2
        want = [(i - a) / (m + 1 - 2 * a) for i in range(1, m + 1)]
        got = [float(v) for v in line[1].split()]
        assert len(got) == m and max(abs(g - w) for g, w in zip(got, want)) < 1e-14, (m, got)
    assert len(numbers(printed, 'ppx')) == 3
    # the longer sample's quantiles at the shorter one's points
    assert numbers(printed, 'qqx') == [1, 4, 7] and numbers(printed, 'qqy') == [1, 3, 5], printed
    # the points where the quantiles say, inside the frame box() drew
    usr = numbers(printed, 'usr')
    png = os.path.join(work, 'qq.png')
    gs(['-sDEVICE=png16m', '-r100', '-sOutputFile=' + png], os.path.join(work, 'qq.ps'))
    dark, width, height = pixels(png)
    left, right = min(p[0] for p in dark), max(p[0] for p in dark)
    top, bottom = min(p[1] for p in dark), max(p[1] for p in dark)
    for x, y in zip(want_x, Y):
        cx = left + (x - usr[0]) / (usr[1] - usr[0]) * (right - left)
        cy = bottom - (y - usr[2]) / (usr[3] - usr[2]) * (bottom - top)
        near = [p for p in dark if abs(p[0] - cx) <= 3 and abs(p[1] - cy) <= 3]
        assert len(near) >= 6, ('no point at', x, y, cx, cy)


def frame_bottom(png):
    """The lowest row crossed by a long horizontal line: the frame's bottom."""
    dark, width, height = pixels(png)
    rows = {}
    for i, j in dark:
        rows[j] = rows.get(j, 0) + 1
    return max(j for j, k in rows.items() if k > width / 3), height


def check_box_names(work):
    pages = pdf_words(os.path.join(work, 'boxes.pdf'))
    for k, (pw, ph, words) in enumerate(pages, 1):
        names = [w for w in words if w[4].startswith('group')]
        assert len(names) >= 5, (k, names)
        assert overlapping(names) is None, (k, overlapping(names))
        bottom, height = frame_bottom(os.path.join(work, 'boxes-pdf-%d.png' % k))
        frame_y = (bottom + 1) * ph / height
        assert all(w[1] > frame_y for w in names), (k, frame_y, [w for w in names if w[1] <= frame_y])
        assert all(w[3] < ph for w in names), (k, 'a name leaves the page')
    # turned names run down the page: taller than wide
    turned = [w for w in pages[1][2] if w[4].startswith('group')]
    assert all(w[3] - w[1] > w[2] - w[0] for w in turned), turned


def check_title_once(work):
    words = pdf_words(os.path.join(work, 'pairs.pdf'))[0][2]
    found = [w for w in words if w[4] == 'Tpairs']
    assert len(found) == 1, found
    assert all(found[0][3] <= w[1] + 0.5 for w in words if w is not found[0]), found
    assert gs(['-sDEVICE=txtwrite', '-sOutputFile=-'], os.path.join(work, 'pairs.ps')).count('Tpairs') == 1


FIT_PANELS = r'''
pdf.graph("@DIR@/panels.pdf")
d <- data.frame(u = 1:10, v = c(1.2, 1.9, 3.4, 3.9, 5.3, 5.8, 7.4, 7.7, 9.6, 9.9))
par(mfrow = c(2, 2))
plot(lm(v ~ u + I(u^2), data = d, weights = rep(1, 10)))
par(mfrow = c(1, 1))
plot(lm(v ~ u, data = d))
dev.off()
'''
FIT_TITLES = ['Residuals vs Fitted', 'Normal Q-Q', 'Scale-Location', "Cook's distance"]


def text_lines(words):
    """The words of a page gathered into lines of one height, left to right,
    a line broken where the space between two words is wider than two
    of its heights."""
    rows = {}
    for w in words:
        rows.setdefault(round(w[1]), []).append(w)
    lines = []
    for row in rows.values():
        row.sort()
        lines.append([row[0]])
        for w in row[1:]:
            if w[0] - lines[-1][-1][2] > 2 * (w[3] - w[1]):
                lines.append([])
            lines[-1].append(w)
    return lines


def check_fit_panels(kelb, home, work):
    """The four panels of a fit on one page of a 2 x 2 layout, each title
    inside its own figure, and the call once per page, cut to fit above
    the first panel; alone, one panel a page, the call on each."""
    run_s(kelb, home, work, FIT_PANELS)
    pages = pdf_words(os.path.join(work, 'panels.pdf'))
    assert len(pages) == 5, len(pages)
    pw, ph, words = pages[0]
    found = {}
    for line in text_lines(words):
        found[' '.join(w[4] for w in line)] = line
    for k, title in enumerate(FIT_TITLES):
        assert title in found, (title, list(found))
        line = found[title]
        left = (k % 2) * pw / 2
        top = (k // 2) * ph / 2
        assert left <= line[0][0] and line[-1][2] <= left + pw / 2, (title, line)
        assert top <= line[0][1] and line[0][3] <= top + ph / 2, (title, line)
    for k, (pw, ph, words) in enumerate(pages):
        calls = [w for w in words if w[4].startswith('lm(')]
        assert len(calls) == 1, (k, calls)
        limit = pw / 2 if k == 0 else pw
        line = [w for w in words if abs(w[1] - calls[0][1]) < 1]
        assert 0 <= min(w[0] for w in line) and max(w[2] for w in line) <= limit, (k, line)


PAIRS_SIZES = r'''
pdf.graph("@DIR@/pairsize.pdf")
plot(1:10)
pairs(matrix(c(1, 3, 2, 5, 4, 2, 6, 1, 3, 4, 2, 5, 7, 1, 2, 8), 4,
	dimnames = list(NULL, c("alpha", "b", "gamma", "delta"))))
plot(1:10)
dev.off()
'''


def edges(dark, along, across, length):
    """The positions (columns for along = 0) crossed by a straight run of
    at least length dark pixels, runs next to each other taken as one."""
    runs = {}
    for p in dark:
        runs.setdefault(p[along], set()).add(p[across])
    found = []
    for pos, cells in sorted(runs.items()):
        best, run, last = 0, 0, None
        for c in sorted(cells):
            run = run + 1 if last is not None and c == last + 1 else 1
            best, last = max(best, run), c
        if best >= length and not (found and pos - found[-1][-1] <= 2):
            found.append([pos])
        elif best >= length:
            found[-1].append(pos)
    return [sum(f) / len(f) for f in found]


def check_pairs_sizes(kelb, home, work):
    """pairs draws square panels of one size with small gaps, the labels
    filling the diagonal boxes and the tick labels at the size of a plot
    of its own."""
    printed = run_s(kelb, home, work, PAIRS_SIZES)
    assert 'Warning' not in printed, printed
    pdf = os.path.join(work, 'pairsize.pdf')
    run = subprocess.run(['pdftoppm', '-r', '100', '-png', pdf, os.path.join(work, 'pairsize')],
                         capture_output=True, text=True)
    assert run.returncode == 0 and not run.stderr.strip(), run.stderr
    dark, width, height = pixels(os.path.join(work, 'pairsize-2.png'))
    xs = edges(dark, 0, 1, 100)
    ys = edges(dark, 1, 0, 100)
    assert len(xs) == 8 and len(ys) == 8, (xs, ys)
    sides = [xs[k + 1] - xs[k] for k in range(0, 8, 2)] + [ys[k + 1] - ys[k] for k in range(0, 8, 2)]
    gaps = [xs[k + 1] - xs[k] for k in range(1, 7, 2)] + [ys[k + 1] - ys[k] for k in range(1, 7, 2)]
    assert max(sides) - min(sides) <= 3, sides
    assert max(gaps) < 0.1 * min(sides), (gaps, sides)
    # a page of its own, between the plots before and after it
    pages = pdf_words(pdf)
    assert len(pages) == 3, len(pages)
    pw, ph, words = pages[1]
    side = min(sides) * 72 / 100
    for k, name in enumerate(['alpha', 'b', 'gamma', 'delta']):
        label = [w for w in words if w[4] == name]
        assert len(label) == 1, (name, words)
        x0, y0, x1, y1 = label[0][:4]
        assert y1 - y0 >= 0.15 * side, (name, y1 - y0, side)
        box_x, box_y = xs[2 * k] * 72 / 100, ys[2 * k] * 72 / 100
        assert box_x < x0 and x1 < box_x + side and box_y < y0 and y1 < box_y + side, (name, label, box_x, box_y)
    alone = [w[3] - w[1] for w in pages[0][2] + pages[2][2] if w[4] in ('2', '4', '6', '8')]
    ticks = [w[3] - w[1] for w in words if w[4] in ('2', '4', '6', '8')]
    assert ticks and alone and abs(max(ticks) - max(alone)) < 0.5, (ticks, alone)


def check_tree_labels(work):
    pw, ph, words = pdf_words(os.path.join(work, 'trees.pdf'))[1]
    found = {w[4] for w in words}
    assert {'a<15.5', 'a<10.5', '5.8', '20.8', '40.8'} <= found, words
    assert overlapping(words) is None, overlapping(words)
    assert all(0 <= w[0] and w[2] <= pw and 0 <= w[1] and w[3] <= ph for w in words), words


TREE_TEXT = r'''
pdf.graph("@DIR@/treetext.pdf")
d <- data.frame(a = c(1:20), b = c(rep(1, 10), rep(2, 10)),
	r = c(5, 6, 5, 7, 6, 5, 6, 7, 5, 6, 20, 21, 22, 20, 21, 40, 41, 42, 40, 41))
e <- data.frame(u = ((1:80) * 37 %% 101) / 101, v = ((1:80) * 53 %% 97) / 97)
e$w <- ifelse(e$u < 0.5, 1, 3) + ifelse(e$v < 0.3, 0, 2) + sin(1:80) / 3
for(fit in list(tree(r ~ a + b, data = d, mincut = 2, minsize = 4), tree(w ~ u + v, data = e)))
	for(type in c("proportional", "uniform")) {
		plot(fit, type = type)
		plot(fit, type = type)
		text(fit)
	}
dev.off()
'''


def check_tree_text(kelb, home, work):
    """text of a tree writes its split and leaf labels clear of the tree's
    lines and of each other: no pixel of the lines drawn alone lies inside
    a label's box."""
    run_s(kelb, home, work, TREE_TEXT)
    pdf = os.path.join(work, 'treetext.pdf')
    run = subprocess.run(['pdftoppm', '-r', '100', '-png', pdf, os.path.join(work, 'treetext')],
                         capture_output=True, text=True)
    assert run.returncode == 0 and not run.stderr.strip(), run.stderr
    pages = pdf_words(pdf)
    assert len(pages) == 8, len(pages)
    for k in range(0, 8, 2):
        lines, _, _ = pixels(os.path.join(work, 'treetext-%d.png' % (k + 1)))
        words = pages[k + 1][2]
        assert len(words) >= 5 and overlapping(words) is None, (k, overlapping(words))
        for w in words:
            x0, y0, x1, y1 = (v * 100 / 72 for v in w[:4])
            crossed = [q for q in lines if x0 + 1 < q[0] < x1 - 1 and y0 + 1 < q[1] < y1 - 1]
            assert not crossed, (k, w, crossed[:3])


LONG_LEAF = r'''
@DEVICE@
par(mfrow = c(2, 1))
tr <- list(merge = matrix(c(-1, -3, 1, -2, -4, 2), 3), height = c(1, 2, 3), order = c(1, 2, 3, 4))
plclust(tr, labels = c("a", "b", "averyveryverylongleaflabelname", "d"))
plot(1:10, main = "Tbelow")
dev.off()
'''


def check_long_leaf(kelb, home, work):
    pdf = os.path.join(work, 'leaf.pdf')
    run_s(kelb, home, work, LONG_LEAF.replace('@DEVICE@', 'pdf.graph("%s")' % pdf))
    pw, ph, words = pdf_words(pdf)[0]
    label = [w for w in words if w[4] == 'averyveryverylongleaflabelname']
    assert len(label) == 1, words
    # the upper figure is the top half of the page
    assert label[0][3] < ph / 2, (label, ph)
    ps = os.path.join(work, 'leaf.ps')
    run_s(kelb, home, work, LONG_LEAF.replace('@DEVICE@', 'postscript("%s", horizontal = F)' % ps))
    assert 'averyveryverylongleaflabelname' in gs(['-sDEVICE=txtwrite', '-sOutputFile=-'], ps)


def check_persp_box(work):
    plain, _, _ = pixels(os.path.join(work, 'persp1.png'))
    boxed, _, _ = pixels(os.path.join(work, 'persp2.png'))
    # the same net, and the edges of the box besides
    assert len(plain - boxed) < 0.02 * len(plain), (len(plain), len(plain - boxed))
    assert len(boxed - plain) > 100, len(boxed - plain)


ORIENTED = r'''
postscript("@DIR@/land.ps")
plot(1:10, main = "Landscapetitle")
dev.off()
postscript("@DIR@/port.ps", horizontal = F)
plot(1:10, main = "Portraittitle")
dev.off()
'''


def check_orientation(kelb, home, work):
    run_s(kelb, home, work, ORIENTED)
    for name, orientation, wide in (('land', 'Landscape', True), ('port', 'Portrait', False)):
        ps = os.path.join(work, name + '.ps')
        text = open(ps).read()
        head = text.split('%%EndComments')[0]
        assert '%%Orientation: ' + orientation + '\n' in head, head
        assert re.search(r'^%%BoundingBox: \d+ \d+ \d+ \d+$', head, re.M), head
        assert re.search(r'^%%Pages: 1$', text.split('%%Trailer')[1], re.M), text[-200:]
        pdf = os.path.join(work, name + '.pdf')
        run = subprocess.run(['ps2pdf', ps, pdf], capture_output=True, text=True)
        assert run.returncode == 0 and not run.stderr.strip(), run.stderr
        info = subprocess.run(['pdfinfo', pdf], capture_output=True, text=True, check=True).stdout
        size = re.search(r'Page size:\s+([\d.]+) x ([\d.]+)', info)
        rot = int(re.search(r'Page rot:\s+(\d+)', info).group(1))
        w, h = float(size.group(1)), float(size.group(2))
        if rot % 180:
            w, h = h, w
        assert (w > h) == wide, (name, w, h, rot)
        # upright: the title reads across the page as shown, above the plot
        words = pdf_words(pdf)[0][2]
        title = [x for x in words if x[4] == orientation + 'title']
        assert len(title) == 1, words
        t = title[0]
        assert t[2] - t[0] > 3 * (t[3] - t[1]), t
        others = [x for x in words if x is not t]
        assert others and all(t[1] < x[1] for x in others), (t, others[:3])


MATH_PAGES = r'''
postscript("@DIR@/math.ps", horizontal = F)
for(page in 1:@PAGES@) {
	plot(0:1, 0:1, type = "n")
	for(k in 1:200) mathtext(0.5, 0.5, expression(frac(alpha[i]^2 + beta, sqrt(x[j] + y^k))))
}
dev.off()
'''


def peak_kilobytes(kelb, home, work, pages):
    """The peak resident size of one S run drawing the pages."""
    script = os.path.join(work, 'math%d.S' % pages)
    open(script, 'w').write(MATH_PAGES.replace('@DIR@', work).replace('@PAGES@', str(pages)))
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    log = os.path.join(work, 'math.log')
    with open(log, 'w') as out:
        child = subprocess.Popen([kelb, '/BATCH', script], stdout=out, stderr=out, env=env, cwd=work)
        _, status, usage = os.wait4(child.pid, 0)
    printed = open(log).read()
    assert status == 0 and 'Problem' not in printed and 'rror' not in printed, printed
    return usage.ru_maxrss


def sanitized(kelb):
    """True for an engine built with the address sanitizer, whose quarantine
    keeps freed blocks for a while: its peak size says nothing of leaks."""
    linked = subprocess.run(['ldd', kelb], capture_output=True, text=True).stdout
    return 'libasan' in linked


def check_math_memory(kelb, home, work):
    if sanitized(kelb):
        print('memory across pages not measured under the address sanitizer')
        return
    few = peak_kilobytes(kelb, home, work, 2)
    many = peak_kilobytes(kelb, home, work, 12)
    assert many - few < 8 * 1024, (few, many)

FIT_LINES = r'''
d <- data.frame(x = 1:10, y = 2 * (1:10) + 1)
postscript("@DIR@/fitline.ps", horizontal = F)
for(model in list(y ~ x, y ~ x - 1)) {
	plot(d$x, d$y, type = "n", axes = F, xlab = "", ylab = "")
	box()
	cat("usr", par("usr"), "\n")
	abline(lm(model, data = d))
}
dev.off()
'''


def check_fit_lines(kelb, home, work):
    """abline(fit) draws the fitted line: its pixels lie on the least-squares
    line that numpy finds, with and without an intercept."""
    import numpy
    x = numpy.arange(1.0, 11.0)
    y = 2 * x + 1
    slope, intercept = numpy.polyfit(x, y, 1)
    alone = numpy.linalg.lstsq(x[:, None], y, rcond=None)[0][0]
    printed = run_s(kelb, home, work, FIT_LINES)
    usrs = [[float(v) for v in line.split()] for line in re.findall(r'^usr (.*)$', printed, re.M)]
    gs(['-sDEVICE=png16m', '-r100', '-sOutputFile=' + os.path.join(work, 'fitline%d.png')],
       os.path.join(work, 'fitline.ps'))
    for page, (a, b) in enumerate([(intercept, slope), (0.0, alone)]):
        usr = usrs[page]
        dark, width, height = pixels(os.path.join(work, 'fitline%d.png' % (page + 1)))
        left, right = min(p[0] for p in dark), max(p[0] for p in dark)
        top, bottom = min(p[1] for p in dark), max(p[1] for p in dark)
        inside = [p for p in dark if left + 2 < p[0] < right - 2 and top + 2 < p[1] < bottom - 2]
        assert len(inside) > (right - left) / 2, (page, 'no line drawn', len(inside))
        for i, j in inside:
            u = usr[0] + (i - left) / (right - left) * (usr[1] - usr[0])
            row = bottom - (a + b * u - usr[2]) / (usr[3] - usr[2]) * (bottom - top)
            assert abs(j - row) <= 3, (page, 'pixel off the fitted line', i, j, row)


PRINTGRAPH_COPY = r'''
postscript("@DIR@/shown.ps", horizontal = F)
plot(1:10, main = "Tshown")
abline(0, 1)
printgraph(file = "@DIR@/printed.ps", horizontal = F)
cat("current", dev.cur(), "\n")
dev.off()
'''


def check_printgraph_copy(kelb, home, work):
    """printgraph(file =) on a PostScript device writes the same picture
    into the file named, and leaves the device current."""
    printed = run_s(kelb, home, work, PRINTGRAPH_COPY)
    assert 'current 2' in printed, printed
    pages = []
    for name in ('shown', 'printed'):
        gs(['-sDEVICE=png16m', '-r50', '-sOutputFile=' + os.path.join(work, name + '.png')],
           os.path.join(work, name + '.ps'))
        pages.append(pixels(os.path.join(work, name + '.png')))
    assert pages[0][0] and pages[0] == pages[1], 'the printed copy differs from the picture shown'
    assert 'Tshown' in words_of(gs(['-sDEVICE=txtwrite', '-sOutputFile=-'], os.path.join(work, 'printed.ps')))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if not all(shutil.which(tool) for tool in ('gs', 'pdftotext', 'pdftoppm', 'pdfinfo', 'ps2pdf')):
        print('ghostscript or poppler is not installed: skipped')
        return 77
    try:
        import scipy  # noqa: F401
    except ImportError:
        print('scipy is not installed: skipped')
        return 77
    kelb, home = sys.argv[1:]
    work = tempfile.mkdtemp()
    try:
        check_pictures(kelb, home, work)
        check_quantiles(kelb, home, work)
        check_box_names(work)
        check_title_once(work)
        check_fit_panels(kelb, home, work)
        check_pairs_sizes(kelb, home, work)
        check_tree_labels(work)
        check_tree_text(kelb, home, work)
        check_long_leaf(kelb, home, work)
        check_persp_box(work)
        check_orientation(kelb, home, work)
        check_math_memory(kelb, home, work)
        check_fit_lines(kelb, home, work)
        check_printgraph_copy(kelb, home, work)
        # The rendered pages stay in the build tree for a reader to look at.
        shown = os.environ.get('KELB_PICTURES')
        if shown:
            os.makedirs(shown, exist_ok=True)
            pages = [f for f in sorted(os.listdir(work)) if f.endswith('.png')]
            for f in pages:
                shutil.copy(os.path.join(work, f), os.path.join(shown, f))
            print(len(pages), 'pages rendered to PNG in', shown)
    finally:
        if os.environ.get('KEEP_PICTURES'):
            print('pictures kept in', work)
        else:
            shutil.rmtree(work)
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
