#!/usr/bin/env python3
"""The charts drawn from S, read back by ghostscript and poppler.

Usage: chart_render.py kelb home

Bar plots, box plots, pies, histograms, legends and multiple bar plots
through postscript() and pdf.graph(): their titles, bar and box names,
legend strings and pie labels are found by ghostscript's txtwrite and by
pdftotext.  The ink box of a pie measured by ghostscript is square on a
plot region that is not; an exploded slice widens it by the push of 0.1
radius along its middle direction; bxp with axes false writes no axis
labels.  Exits 77 (skipped) when a reader is absent.
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from plot_render import gs, run_s, words_of  # noqa: E402

CHARTS = r'''
@DEVICE@
m <- matrix(c(1, 2, 3, 1), 2)
barplot(m, names = c("Abar", "Bbar"), legend = c("Lone", "Ltwo"), col = c(2, 3), main = "Tbar")
boxplot(list(g1 = c(1:20, 45), g2 = 5:30), main = "Tbox", names = c("Nfirst", "Nsecond"))
pie(c(1, 2, 3), names = c("Pa", "Pb", "Pc"), rotate = F, main = "Tpie")
hist(c(1.5, 2.5, 2.7, 3.1, 9, 4.4, 5.2), main = "Thist")
plot(1:10)
legend(2, 9, c("Leg1", "Leg2"), lty = 1:2, pch = "xy")
mulbar(matrix(1:4, 2), matrix(4:1, 2), rowlab = c("Rone", "Rtwo"), collab = c("Cone", "Ctwo"),
	main = "Tmul")
dev.off()
'''

WORDS = {'Tbar', 'Abar', 'Bbar', 'Lone', 'Ltwo', 'Tbox', 'Nfirst', 'Nsecond', 'Tpie', 'Pa', 'Pb',
         'Pc', 'Thist', 'Leg1', 'Leg2', 'Rone', 'Rtwo', 'Cone', 'Ctwo', 'Tmul'}

# One pie a page, nothing else drawn: plain, then slice 2 exploded.
PIES = r'''
postscript("@DIR@/pies.ps", horizontal = F)
par(pin = c(6, 3))
cat("pin", par("pin"), "\n")
pie(c(1, 1, 2))
pie(c(1, 1, 2), explode = 2)
pie(c(1, 1, 2), explode = 2, col = c(2, 3, 4))
dev.off()
postscript("@DIR@/axes.ps", horizontal = F)
bxp(boxplot(c(1:20, 45), plot = F), axes = F)
bxp(boxplot(c(1:20, 45), plot = F))
dev.off()
'''


def boxes(path):
    found = re.findall(r'%%HiResBoundingBox: ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)', gs(['-sDEVICE=bbox'], path))
    return [tuple(float(v) for v in b) for b in found]


def check_texts(kelb, home, work):
    ps = os.path.join(work, 'charts.ps')
    run_s(kelb, home, work, CHARTS.replace('@DEVICE@', 'postscript("%s", horizontal = F)' % ps))
    gs(['-sDEVICE=png16m', '-r30', '-sOutputFile=' + os.path.join(work, 'c%d.png')], ps)
    found = words_of(gs(['-sDEVICE=txtwrite', '-sOutputFile=-'], ps))
    assert WORDS <= found, WORDS - found
    pdf = os.path.join(work, 'charts.pdf')
    run_s(kelb, home, work, CHARTS.replace('@DEVICE@', 'pdf.graph("%s")' % pdf))
    text = subprocess.run(['pdftotext', pdf, '-'], capture_output=True, text=True, check=True).stdout
    assert WORDS <= words_of(text), WORDS - words_of(text)


def check_pies(kelb, home, work):
    printed = run_s(kelb, home, work, PIES)
    pin = [float(v) for v in printed.split('pin')[1].split()[:2]]
    assert pin[0] > 1.5 * pin[1], pin
    plain, exploded, filled = boxes(os.path.join(work, 'pies.ps'))
    width, height = plain[2] - plain[0], plain[3] - plain[1]
    # the radius is 0.375 of the smaller side of the plot region (points)
    r = 0.375 * min(pin) * 72
    assert abs(width - height) < 0.02 * width and abs(width - 2 * r) < 0.03 * width, (plain, r)
    # slice 2 (90 to 180 degrees) moves 0.1 r towards 135 degrees: the box
    # grows to the left and upwards by 0.1 r cos 45 each
    push = 0.1 * r * math.cos(math.pi / 4)
    grown = (plain[0] - exploded[0], exploded[3] - plain[3])
    assert all(abs(g - push) < 0.35 * push for g in grown), (grown, push)
    assert abs(exploded[2] - plain[2]) < 1 and abs(exploded[1] - plain[1]) < 1
    assert abs(filled[0] - exploded[0]) < 1.5 and abs(filled[3] - exploded[3]) < 1.5, (filled, exploded)


def check_axes(work):
    path = os.path.join(work, 'axes.ps')
    gs(['-sDEVICE=txtwrite', '-sOutputFile=' + os.path.join(work, 'axes%d.txt')], path)
    without = words_of(open(os.path.join(work, 'axes1.txt')).read())
    with_axes = words_of(open(os.path.join(work, 'axes2.txt')).read())
    assert not any(w.isdigit() for w in without), without
    assert {'10', '20', '30', '40'} <= with_axes, with_axes


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if not all(shutil.which(tool) for tool in ('gs', 'pdftotext')):
        print('ghostscript or pdftotext is not installed: skipped')
        return 77
    kelb, home = sys.argv[1:]
    work = tempfile.mkdtemp()
    try:
        check_texts(kelb, home, work)
        check_pies(kelb, home, work)
        check_axes(work)
    finally:
        shutil.rmtree(work)
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
