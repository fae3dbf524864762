# Reference values for the exact partial likelihood of tied events, by
# listing every subset of each risk set (itertools.combinations) and
# Newton's method on the resulting likelihood, score and information: the
# Gehan 6-MP data (published: -1.628, se 0.433) and the (start, stop] set of
# golden_counting.py with its strata and offset.  Run: /usr/bin/python3
# golden_exact.py > golden_exact.txt; the lines are S assignments.
from itertools import combinations
import numpy as np
from golden_counting import counting_data

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.15g" % x for x in np.ravel(v))))

def exact(start, stop, ev, X, st, off, b):
    eta = X @ b + off
    p = X.shape[1]
    L, U, I = 0.0, np.zeros(p), np.zeros((p, p))
    for s in np.unique(st):
        for u in np.unique(stop[(st == s) & (ev == 1)]):
            risk = np.where((st == s) & (start < u) & (stop >= u))[0]
            dead = np.where((st == s) & (stop == u) & (ev == 1))[0]
            d = len(dead)
            w, z = [], []
            for S in combinations(risk, d):
                S = list(S)
                w.append(np.exp(eta[S].sum()))
                z.append(X[S].sum(0))
            w, z = np.array(w), np.array(z)
            tot = w.sum()
            m = (w[:, None] * z).sum(0) / tot
            L += eta[dead].sum() - np.log(tot)
            U += X[dead].sum(0) - m
            I += (w[:, None, None] * np.einsum("ki,kj->kij", z - m, z - m)).sum(0) / tot
    return L, U, I

def fit(*data):
    p = data[3].shape[1]
    b = np.zeros(p)
    L0 = exact(*data, b)[0]
    for _ in range(50):
        L, U, I = exact(*data, b)
        step = np.linalg.solve(I, U)
        b = b + step
        if np.abs(step).max() < 1e-13:
            break
    L, U, I = exact(*data, b)
    return b, np.sqrt(np.diag(np.linalg.inv(I))), L0, L

mp_t = [6,6,6,6,7,9,10,10,11,13,16,17,19,20,22,23,25,32,32,34,35]
mp_s = [1,1,1,0,1,0,1,0,0,1,1,0,0,0,1,1,0,0,0,0,0]
pl_t = [1,1,2,2,3,4,4,5,5,8,8,8,8,11,11,12,12,15,17,22,23]
time = np.array(mp_t + pl_t, float)
status = np.array(mp_s + [1] * 21, float)
treat = np.array([1] * 21 + [0] * 21, float)
b, se, L0, L = fit(np.full(42, -np.inf), time, status, treat[:, None], np.ones(42), np.zeros(42), )
show("ex.gehan.coef", b)
show("ex.gehan.se", se)
show("ex.gehan.loglik", [L0, L])

start, stop, ev, X, st, off = counting_data()
b, se, L0, L = fit(start, stop, ev, X, st, off)
show("ex.ag.coef", b)
show("ex.ag.se", se)
show("ex.ag.loglik", [L0, L])
