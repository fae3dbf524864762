#!/usr/bin/python3
"""Writes fisher.txt: two-sided p-values of Fisher's exact test for r x c
tables, by enumerating every table with the observed margins in exact
rational arithmetic (2 x 2 ones also checked against
scipy.stats.fisher_exact).  A table whose probability is within the test's
tie tolerance of the observed one, but not equal to it, would make the
reference ambiguous; such tables are left out.  One line per table: nrow,
ncol, the counts by columns, the p-value.

  /usr/bin/python3 make_fisher.py > fisher.txt
"""
from fractions import Fraction
from math import factorial, lgamma, log, prod

from scipy import stats


def tables(rows, cols):
    """Every table (as a list of columns) with the given margins."""
    if len(cols) == 1:
        yield [list(rows)]
        return

    def column(i, left, rest):
        if i == len(rows) - 1:
            if left <= rest[i]:
                yield [left]
            return
        for v in range(min(left, rest[i]), -1, -1):
            for tail in column(i + 1, left - v, rest):
                yield [v] + tail

    for first in column(0, cols[0], rows):
        remaining = [r - v for r, v in zip(rows, first)]
        for others in tables(remaining, cols[1:]):
            yield [first] + others


def weight(table):
    return Fraction(1, prod(factorial(v) for col in table for v in col))


def pvalue(nrow, ncol, cells):
    cols = [cells[j * nrow:(j + 1) * nrow] for j in range(ncol)]
    rows = [sum(col[i] for col in cols) for i in range(nrow)]
    csum = [sum(col) for col in cols]
    N = sum(rows)
    obs = weight(cols)
    lobs = sum(lgamma(c + 1) for c in csum) - sum(lgamma(v + 1) for col in cols for v in col)
    total = Fraction(0)
    hit = Fraction(0)
    for t in tables(rows, csum):
        w = weight(t)
        total += w
        if w <= obs:
            hit += w
        else:
            # ambiguous: above the observed but inside the tie tolerance
            lt = sum(lgamma(c + 1) for c in csum) - sum(lgamma(v + 1) for col in t for v in col)
            if lt <= lobs * 1.0000100135803223 + 1e-9:
                return None
    return float(hit / total)


cases = [
    (2, 2, [3, 1, 1, 3]), (2, 2, [10, 2, 3, 15]), (2, 2, [0, 5, 5, 0]), (2, 2, [1, 0, 0, 1]),
    (2, 2, [12, 5, 7, 20]),
    (3, 4, [1, 2, 0, 2, 0, 3, 0, 4, 1, 3, 1, 2]),
    (3, 4, [3, 1, 0, 1, 4, 2, 0, 2, 5, 2, 1, 1]),
    (3, 3, [2, 0, 1, 0, 3, 1, 1, 1, 2]),
    (2, 5, [2, 1, 0, 3, 1, 2, 4, 0, 1, 1]),
    (4, 3, [1, 0, 2, 1, 0, 3, 1, 0, 2, 1, 0, 3]),
    (3, 2, [6, 1, 2, 0, 3, 5]),
    (5, 2, [1, 2, 3, 0, 1, 0, 1, 2, 4, 2]),
    (4, 4, [2, 0, 1, 0, 0, 2, 0, 1, 1, 0, 2, 0, 0, 1, 0, 2]),
    (3, 5, [1, 1, 0, 0, 2, 1, 3, 0, 1, 0, 1, 2, 1, 0, 2]),
]
for nrow, ncol, cells in cases:
    p = pvalue(nrow, ncol, cells)
    if p is None:
        continue
    if nrow == 2 and ncol == 2:
        q = stats.fisher_exact([[cells[0], cells[2]], [cells[1], cells[3]]]).pvalue
        assert abs(q - p) <= 1e-12 * p, (cells, p, q)
    print(nrow, ncol, " ".join(map(str, cells)), repr(p))
