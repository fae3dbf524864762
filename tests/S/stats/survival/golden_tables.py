# Reads the S assignments of a golden table back into numpy arrays, for
# the generators that build on another table's data; and the Weibull
# log-likelihood terms and ridge objective that the penalised regressions'
# generators share.
import numpy as np

def table(path):
    vals = {}
    for line in open(path):
        name, _, rest = line.partition(" <- c(")
        vals[name] = np.array([float(v.replace("NA", "nan")) for v in rest.rstrip().rstrip(")").split(",")])
    return vals
here = __file__.rpartition("/")[0] or "."

def weibull(y, st, eta, ls):
    # log-time scale: the log-likelihood, its derivative in each eta and in log sigma
    s = np.exp(ls)
    z = (y - eta) / s
    w = np.exp(z)
    ll = np.sum(np.where(st == 1, z - w - ls, -w))
    dz = np.where(st == 1, 1 - w, -w)       # d ll_i / d z
    geta = -dz / s                          # d ll_i / d eta
    gls = np.sum(-dz * z - (st == 1))       # d ll / d log sigma
    return ll, geta, gls

def weibull_ridge(y, st, X, th):
    # the negative penalised log-likelihood, and its gradient, of a Weibull
    # fit whose columns after the first carry theta/2 sum(b^2); v = (b, log sigma)
    k = X.shape[1]
    def f(v):
        b, ls = v[:k], v[k]
        ll, ge, gl = weibull(y, st, X @ b, ls)
        held = np.concatenate([[0], b[1:]])
        pen = th / 2 * np.sum(b[1:] ** 2)
        gb = X.T @ ge - th * held
        return -(ll - pen), -np.append(gb, gl)
    return f
