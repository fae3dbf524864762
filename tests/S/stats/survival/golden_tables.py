# Reads the S assignments of a golden table back into numpy arrays, for
# the generators that build on another table's data.
import numpy as np

def table(path):
    vals = {}
    for line in open(path):
        name, _, rest = line.partition(" <- c(")
        vals[name] = np.array([float(v.replace("NA", "nan")) for v in rest.rstrip().rstrip(")").split(",")])
    return vals
here = __file__.rpartition("/")[0] or "."
