#!/usr/bin/env python3
"""Writes library/main/graphics/commands/font_roman.S, the stroked font "roman", from the
Hershey Roman simplex glyphs of Debian's hershey-fonts-data (public domain).

Usage: make_font_roman.py [rowmans.jhf] > library/main/graphics/commands/font_roman.S

A .jhf record is a glyph number (5 columns), a count of coordinate pairs
(3 columns, the extents pair included) and the pairs, each coordinate a
character whose code minus 82 ('R') is its value, y pointing down; " R"
lifts the pen.  Records may run on over several lines.  The font object
wants codes minus 77 ('M'), y up with the base line at 0 and strokes
separated by tabs: x keeps its value, y becomes 9 - y (the simplex base
line lies at Hershey y 9).  The file holds the glyphs of codes 32 to 126 in
order.
"""
import sys

BASE_LINE = 9
GLYPHS = 95


def records(path):
    lines = open(path, encoding='ascii').read().split('\n')
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip():
            continue
        pairs = int(line[5:8])
        data = line[8:]
        while len(data) < 2 * pairs and i < len(lines):
            data += lines[i]
            i += 1
        yield data[:2 * pairs]


def coordinate(value):
    c = chr(value + 77)
    assert 32 < ord(c) < 127 and c != '"', value
    return c


def glyph(data):
    left, right = ord(data[0]) - 82, ord(data[1]) - 82
    strokes, stroke = [], ''
    for k in range(2, len(data), 2):
        pair = data[k:k + 2]
        if pair == ' R':
            strokes.append(stroke)
            stroke = ''
            continue
        x, y = ord(pair[0]) - 82, ord(pair[1]) - 82
        stroke += coordinate(x) + coordinate(BASE_LINE - y)
    strokes.append(stroke)
    return coordinate(left), coordinate(right), '\t'.join(s for s in strokes if s)


def s_string(text):
    return '"' + text.replace('\\', '\\\\').replace('\t', '\\t') + '"'


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/hershey-fonts/rowmans.jhf'
    glyphs = [glyph(r) for r in records(path)][:GLYPHS]
    assert len(glyphs) == GLYPHS, len(glyphs)
    print('# The stroked font "roman" (Hershey Roman simplex, public domain) for vu')
    print('# and the stroked-font text routines; written by scripts/make_font_roman.py')
    print('# from Debian\'s hershey-fonts-data.  Do not edit by hand.')
    print('font.roman <- list(')
    print('\tleft = %s,' % s_string(''.join(g[0] for g in glyphs)))
    print('\tright = %s,' % s_string(''.join(g[1] for g in glyphs)))
    print('\tData = c(')
    print(',\n'.join('\t\t' + s_string(g[2]) for g in glyphs) + '))')


main()
