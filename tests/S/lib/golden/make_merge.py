#!/usr/bin/python3
# Reference results of the merge table in merge.S, by pandas.merge on the
# same frames.  pandas' result is put in the shape S users expect before it
# is written: the key columns first (under x's names; a key column of y
# named otherwise is folded into x's), then the other columns of x, then
# those of y; the rows ordered by the keys, ties by x's row and then y's
# (rows of y alone after them).  Prints the S frames, the cases and the
# expected columns that merge.S holds.
import math

import pandas as pd

# Strings become factors in S frames; numbers with a decimal point doubles.
frames = {
    "x": {"k": [3, 1, 2, 1, 5], "a": ["p", "q", "r", "s", "t"], "v": [1.5, 2.5, 3.5, 4.5, 5.5]},
    "y": {"k": [1, 3, 4, 1, 6], "b": [10, 30, 40, 11, 60], "v": [0.1, 0.3, 0.4, 0.01, 0.6]},
    "z": {"key": [2, 1, 7], "c": [200.5, 100.5, 700.5]},
    "p": {"k1": [1, 1, 2, 2], "k2": ["u", "w", "u", "w"], "val": [1.25, 2.25, 3.25, 4.25]},
    "q": {"k1": [2, 1, 2, 3], "k2": ["u", "w", "w", "u"], "other": [7, 8, 9, 10]},
    "d1": {"g": [1, 1, 2], "left": [1.5, 2.5, 3.5]},
    "d2": {"g": [1, 2, 1, 1], "right": [10, 20, 30, 40]},
    "far": {"k": [100, 200], "f": [0.5, 0.25]},
    "f1": {"name": ["b", "a", "c", "b"], "n1": [1, 2, 3, 4]},
    "f2": {"name": ["c", "d", "a"], "n2": [30, 40, 10]},
}

# name, x, y, keys of x, keys of y, how, suffixes, the S call's arguments
cases = [
    ("one.key", "x", "y", ["k"], ["k"], "inner", None, 'by = "k"'),
    ("two.keys", "p", "q", ["k1", "k2"], ["k1", "k2"], "inner", None, 'by = c("k1", "k2")'),
    ("by.x.by.y", "x", "z", ["k"], ["key"], "inner", None, 'by.x = "k", by.y = "key"'),
    ("all", "x", "y", ["k"], ["k"], "outer", None, 'by = "k", all = T'),
    ("all.x", "x", "y", ["k"], ["k"], "left", None, 'by = "k", all.x = T'),
    ("all.y", "x", "z", ["k"], ["key"], "right", None, 'by.x = "k", by.y = "key", all.y = T'),
    ("two.keys.all", "p", "q", ["k1", "k2"], ["k1", "k2"], "outer", None, 'all = T'),
    ("duplicates.default.by", "d1", "d2", ["g"], ["g"], "inner", None, ""),
    ("no.common", "x", "far", ["k"], ["k"], "inner", None, 'by = "k"'),
    ("no.common.all", "x", "far", ["k"], ["k"], "outer", None, 'by = "k", all = T'),
    ("factor.key", "f1", "f2", ["name"], ["name"], "inner", None, 'by = "name"'),
    ("factor.key.all", "f1", "f2", ["name"], ["name"], "outer", None, 'by = "name", all = T'),
    ("suffixes", "x", "y", ["k"], ["k"], "inner", ("_l", "_r"), 'by = "k", suffixes = c("_l", "_r")'),
]


def s_literal(v):
    if isinstance(v, str):
        return '"' + v + '"'
    if v is None or (isinstance(v, float) and math.isnan(v)):
        return "NA"
    return repr(v)


def s_frame(name, cols):
    parts = ", ".join(f"{c} = c({', '.join(s_literal(v) for v in vals)})" for c, vals in cols.items())
    return f"{name} <- data.frame({parts})"


def s_column(values, text):
    if not values:
        return "character(0)" if text else "numeric(0)"
    return "c(" + ", ".join(s_literal(v) for v in values) + ")"


def expected(x, y, kx, ky, how, suffixes):
    left = pd.DataFrame(frames[x]).assign(_xi=lambda d: range(len(d)))
    right = pd.DataFrame(frames[y]).assign(_yi=lambda d: range(len(d)))
    sfx = suffixes or (".x", ".y")
    m = pd.merge(left, right, how=how, left_on=kx, right_on=ky, sort=True, suffixes=sfx)
    # A key of y under another name: its values where x had none.
    for a, b in zip(kx, ky):
        if a != b:
            m[a] = m[a].where(m[a].notna(), m[b])
            m = m.drop(columns=b)
    m = m.sort_values(kx + ["_xi", "_yi"], kind="stable", na_position="last")
    rest_x = [c for c in frames[x] if c not in kx]
    rest_y = [c for c in frames[y] if c not in ky]
    both = set(rest_x) & set(rest_y)
    # (result name, column it comes from)
    named = [(c, c) for c in kx] + [(c + sfx[0] if c in both else c, c) for c in rest_x] + \
        [(c + sfx[1] if c in both else c, c) for c in rest_y]
    source = {**frames[y], **frames[x]}
    names, cols = [], []
    for n, c in named:
        text = isinstance(source[c][0], str)
        vals = [None if (isinstance(v, float) and math.isnan(v)) else v for v in m[n].tolist()]
        names.append(n)
        cols.append(s_column(vals, text))
    return names, cols


for name, cols in frames.items():
    print(s_frame(name, cols))
print("cases <- list(")
print(",\n".join(f"\t{n} = expression(merge({x}, {y}{', ' + args if args else ''}))"
                 for n, x, y, _, _, _, _, args in cases) + ")")
print("want <- list(")
out = []
for n, x, y, kx, ky, how, sfx, _ in cases:
    names, cols = expected(x, y, kx, ky, how, sfx)
    out.append(f"\t{n} = list(names = c({', '.join(s_literal(c) for c in names)}),\n"
               f"\t\tvalues = list({', '.join(cols)}))")
print(",\n".join(out) + ")")
