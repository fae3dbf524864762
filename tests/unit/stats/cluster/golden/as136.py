"""Hartigan and Wong's k-means (Applied Statistics algorithm AS 136) in
numpy, written out step by step from the published description: the
reference for kmns_ where the algorithm is deterministic.  Coordinate
differences and the transfer thresholds are rounded to single precision,
as the published program's single-precision intermediates are; one-point
clusters take 1e10 for their removal factor."""
import numpy as np

BIG = 1e10


def f32(v):
    return float(np.float32(v))


def dist(x, c, i, l, limit=None):
    t = 0.0
    for j in range(x.shape[1]):
        d = f32(x[i, j] - c[l, j])
        t += d * d
        if limit is not None and t >= limit:
            return t
    return t


def transfer(x, c, size, an1, an2, i, l1, l2):
    a1, a2 = size[l1], size[l2]
    a1n, a2n = a1 - 1, a2 + 1
    c[l1] = (c[l1] * a1 - x[i]) / a1n
    c[l2] = (c[l2] * a2 + x[i]) / a2n
    size[l1], size[l2] = a1n, a2n
    an2[l1] = a1n / a1
    an1[l1] = a1n / (a1n - 1) if a1n > 1 else BIG
    an1[l2] = a2n / a2
    an2[l2] = a2n / (a2n + 1)


def kmeans_as136(x, centres, maxiter):
    """Labels (from 1), centres, sums of squares and the fault code."""
    x = np.asarray(x, float)
    c = np.array(centres, float)
    m, k = len(x), len(c)
    if k <= 1 or k >= m:
        return None, None, None, 3
    ic1, ic2 = np.zeros(m, int), np.zeros(m, int)
    for i in range(m):
        ic1[i], ic2[i] = 0, 1
        t1, t2 = dist(x, c, i, 0), dist(x, c, i, 1)
        if t1 > t2:
            t1, t2 = t2, f32(t1)
            ic1[i], ic2[i] = 1, 0
        for l in range(2, k):
            t = dist(x, c, i, l, t2)
            if t >= t2:
                continue
            if t < t1:
                t2, t1 = t1, t
                ic2[i], ic1[i] = ic1[i], l
            else:
                t2, ic2[i] = t, l
    size = np.bincount(ic1, minlength=k).astype(float)
    if (size == 0).any():
        return None, None, None, 1
    c = np.array([x[ic1 == l].mean(axis=0) for l in range(k)])
    an2 = size / (size + 1)
    an1 = np.where(size > 1, size / np.maximum(size - 1, 1), BIG)
    itran = np.ones(k, int)
    ncp = -np.ones(k, int)
    d = np.zeros(m)
    live = np.zeros(k, int)
    state = {"indx": 0}

    def optra():
        for l in range(k):
            if itran[l] == 1:
                live[l] = m + 1
        for i in range(m):
            state["indx"] += 1
            step = i + 1
            l1 = ic1[i]
            if size[l1] != 1:
                if ncp[l1] != 0:
                    d[i] = an1[l1] * dist(x, c, i, l1)
                l2 = ll = ic2[i]
                r2 = f32(an2[l2] * dist(x, c, i, l2))
                for l in range(k):
                    if (step >= live[l1] and step >= live[l]) or l == l1 or l == ll:
                        continue
                    rr = f32(r2 / an2[l])
                    dc = dist(x, c, i, l, rr)
                    if dc >= rr:
                        continue
                    r2, l2 = f32(dc * an2[l]), l
                if r2 >= d[i]:
                    ic2[i] = l2
                else:
                    state["indx"] = 0
                    live[l1] = live[l2] = m + step
                    ncp[l1] = ncp[l2] = step
                    transfer(x, c, size, an1, an2, i, l1, l2)
                    ic1[i], ic2[i] = l2, l1
            if state["indx"] == m:
                return
        itran[:] = 0
        live[:] -= m

    def qtran():
        icoun = istep = 0
        while True:
            for i in range(m):
                icoun += 1
                istep += 1
                l1, l2 = ic1[i], ic2[i]
                if size[l1] != 1:
                    if istep <= ncp[l1]:
                        d[i] = an1[l1] * dist(x, c, i, l1)
                    if istep < ncp[l1] or istep < ncp[l2]:
                        r2 = f32(d[i] / an2[l2])
                        if dist(x, c, i, l2, r2) < r2:
                            icoun = 0
                            state["indx"] = 0
                            itran[l1] = itran[l2] = 1
                            ncp[l1] = ncp[l2] = istep + m
                            transfer(x, c, size, an1, an2, i, l1, l2)
                            ic1[i], ic2[i] = l2, l1
                if icoun == m:
                    return

    fault = 2
    for _ in range(maxiter):
        optra()
        if state["indx"] == m:
            fault = 0
            break
        qtran()
        if k == 2:
            fault = 0
            break
        ncp[:] = 0
    c = np.array([x[ic1 == l].mean(axis=0) for l in range(k)])
    wss = np.array([sum(dist(x, c, i, l) for i in range(m) if ic1[i] == l) for l in range(k)])
    return ic1 + 1, c, wss, fault
