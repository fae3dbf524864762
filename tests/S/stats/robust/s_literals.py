"""What the generators of this folder share: numbers written as S literals
and a generated test script written beside them."""
import os

import numpy as np


def s_vector(v, integer=False):
    if integer:
        return "c(" + ", ".join(str(int(e)) for e in np.ravel(v, order="F")) + ")"
    return "c(" + ", ".join(repr(float(e)) for e in np.ravel(v, order="F")) + ")"


def s_matrix(m):
    return "matrix(%s, %d)" % (s_vector(m), m.shape[0])


def write_script(name, lines):
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "w") as f:
        f.write("\n".join(lines) + "\n")
