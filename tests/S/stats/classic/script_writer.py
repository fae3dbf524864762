"""Writes a generated S test script: the generated lines, then the cases
written by hand after the marker line, kept as they are; and the S text
of a vector of numbers (by columns, NaN as NA)."""
import math

MARKER = "# ---- the cases below are written by hand; the generator keeps them ----"


def write_script(path, lines):
    try:
        with open(path) as old:
            text = old.read()
    except FileNotFoundError:
        text = ""
    hand = text[text.index(MARKER):] if MARKER in text else MARKER + "\n"
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n" + hand)


def s_num(v):
    import numpy as np
    return "c(" + ", ".join("NA" if math.isnan(x) else repr(float(x)) for x in np.ravel(v, order="F")) + ")"
